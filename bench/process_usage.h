// What a benchmarked process has used so far, read from /proc, and the
// reading of its terminal's output, for the benchmarks that run the station
// (or dialog) in a child on a pseudo-terminal.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testoria::bench {

struct Usage {
    double cpuSeconds = 0;
    long voluntarySwitches = 0;  // of every thread, the audio thread too
    long residentKb = 0;
};

// The number after `name` on its line of a /proc status file; 0 without it.
inline long statusField(const std::filesystem::path& status, const std::string& name) {
    std::ifstream in(status);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return 0;
}

inline Usage usageOf(pid_t pid) {
    namespace fs = std::filesystem;
    Usage u;
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc / "stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close = all.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(all.substr(close + 2));
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        // Fields 14 and 15 of stat (utime, stime) are the 12th and 13th
        // after the command name.
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        if (f.size() > 12) u.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;
    }
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec))
        u.voluntarySwitches += statusField(task.path() / "status", "voluntary_ctxt_switches:");
    u.residentKb = statusField(proc / "status", "VmRSS:");
    return u;
}

// Appends to `output` what the terminal's `master` side has to read, waiting
// at most `ms` for the first of it.
inline void drainTerminal(int master, std::string& output, int ms) {
    pollfd p{master, POLLIN, 0};
    char buf[4096];
    while (poll(&p, 1, ms) > 0) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        output.append(buf, static_cast<std::size_t>(n));
        ms = 0;
    }
}

}  // namespace testoria::bench

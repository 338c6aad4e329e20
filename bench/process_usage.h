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
#include <map>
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

// The processes whose parent is `pid` (the station's sound process).
inline std::vector<pid_t> childrenOf(pid_t pid) {
    namespace fs = std::filesystem;
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        auto close = all.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(all.substr(close + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (parent == pid) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// What `pid`'s children have used so far, added up.
inline Usage usageOfChildren(pid_t pid) {
    Usage all;
    for (pid_t child : childrenOf(pid)) {
        Usage u = usageOf(child);
        all.cpuSeconds += u.cpuSeconds;
        all.voluntarySwitches += u.voluntarySwitches;
        all.residentKb += u.residentKb;
    }
    return all;
}

// The voluntary context switches of processes over a window, counted thread
// by thread and looked at again and again: a thread that ends takes its
// count out of /proc (the audio device's thread, which lives for a tone),
// so each is taken while it lives. A thread born in the window counts from
// zero; one that ends counts up to its last look.
class SwitchTally {
public:
    // Looks at every thread of `pid` (and of its children, with `children`).
    void look(pid_t pid, bool children) {
        std::vector<pid_t> pids = {pid};
        if (children) pids = childrenOf(pid);
        for (pid_t p : pids) {
            std::error_code ec;
            const std::filesystem::path tasks = "/proc/" + std::to_string(p) + "/task";
            for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
                const long now = statusField(task.path() / "status", "voluntary_ctxt_switches:");
                const std::string id = std::to_string(p) + "/" + task.path().filename().string();
                if (!first_.count(id)) first_[id] = looked_ ? 0 : now;
                last_[id] = now;
            }
        }
        looked_ = true;
    }
    long total() const {
        long sum = 0;
        for (const auto& [id, last] : last_) sum += last - first_.at(id);
        return sum;
    }

private:
    bool looked_ = false;
    std::map<std::string, long> first_, last_;
};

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

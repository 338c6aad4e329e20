// One run of a program as a teacher runs it, timed from outside: its wall
// time, its peak resident set and its exit status, with its output thrown
// away. For the benchmarks that set a tool beside `cat` on the same file.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace testoria::bench {

struct TimedRun {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

inline TimedRun timedRun(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    TimedRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakKb = usage.ru_maxrss;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

// The fastest of `times` runs (the file in the page cache after the first),
// with the largest peak.
inline TimedRun bestOf(int times, const std::vector<std::string>& argv) {
    TimedRun best;
    for (int i = 0; i < times; ++i) {
        TimedRun r = timedRun(argv);
        if (i == 0 || r.seconds < best.seconds) {
            const long peak = std::max(best.peakKb, r.peakKb);
            best = r;
            best.peakKb = peak;
        }
        best.peakKb = std::max(best.peakKb, r.peakKb);
    }
    return best;
}

}  // namespace testoria::bench

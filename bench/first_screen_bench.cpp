// The station's binary beside `dialog --msgbox`, both started on an 80x25
// pseudo-terminal of a machine without sound (no sound server for the child:
// an empty XDG_RUNTIME_DIR, no SDL_AUDIODRIVER):
//   firstScreen  exec to the complete first screen, medians of
//                TESTORIA_STARTS (12 unless set) alternating starts; aim:
//                station / dialog at most 1.0
//   titleMemory  resident memory on the first screen; aim: at most 2 times
//                dialog's
//   titleWakeups voluntary context switches of all threads and CPU time over
//                TESTORIA_IDLE_SECONDS (60 unless set) left alone on the first
//                screen; aim: at most 1 a second, CPU under 0.02% of a core
//   dialogKeyResponse  dialog's reply to a pointer move in a menu (time to its
//                last byte, bytes), for answer_latency_bench's pointerMove
// The station binary is the one built beside the benchmark, or
// TESTORIA_STATION when set (to compare with an older build). dialog counts
// are 0 where dialog is not installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process_usage.h"
#include "pseudo_terminal.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double envNumber(const char* name, double fallback) {
    const char* s = std::getenv(name);
    double v = s ? std::atof(s) : 0;
    return v > 0 ? v : fallback;
}

std::string stationBinary() {
    const char* s = std::getenv("TESTORIA_STATION");
    return s && *s ? s : TESTORIA_BINARY;
}

std::string dialogBinary() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string p = std::string(dir) + "/dialog";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

// A first screen is complete when its output holds both texts (`last`
// after `first` where ordered).
struct ScreenEnd {
    std::string first, last;
    bool ordered;
};

// The station's first screen is complete with its lower window's hint and
// the frame below it; dialog's with its text and OK button (drawn in either
// order, the O highlighted apart).
const ScreenEnd stationScreen{"НАЖМИТЕ <ENTER>", "╝", true};
const ScreenEnd dialogScreen{"benchmark", "K  ", false};

// A program under measurement on its own pseudo-terminal, its standard
// error going nowhere.
class Program {
public:
    Program(std::vector<std::string> argv, const fs::path& runtimeDir) {
        start_ = Clock::now();
        pid_ = bench::forkOnPseudoTerminal(master_, [&] {
            unsetenv("SDL_AUDIODRIVER");
            unsetenv("PULSE_SERVER");
            setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
            int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, STDERR_FILENO);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
        });
    }
    ~Program() {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i) drain(10);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Milliseconds from the start until the screen is complete, or a
    // negative value after 10 s.
    double msUntil(const ScreenEnd& screen) {
        auto end = start_ + std::chrono::seconds(10);
        while (Clock::now() < end) {
            auto a = output_.find(screen.first);
            auto b = output_.find(screen.last, screen.ordered && a != std::string::npos ? a : 0);
            if (a != std::string::npos && b != std::string::npos)
                return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
            drain(2);
        }
        return -1;
    }
    // Writes `keys` and reads the reply until the terminal has been quiet
    // for 5 ms: the reply's bytes, and the milliseconds to its last byte.
    std::pair<std::size_t, double> reply(const std::string& keys) {
        auto sent = Clock::now();
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return {0, -1};
        std::size_t before = output_.size();
        auto last = sent;
        pollfd p{master_, POLLIN, 0};
        char buf[4096];
        while (poll(&p, 1, output_.size() == before ? 1000 : 5) > 0) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            output_.append(buf, static_cast<std::size_t>(n));
            last = Clock::now();
        }
        return {output_.size() - before, std::chrono::duration<double, std::milli>(last - sent).count()};
    }
    void leaveAlone(double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) drain(100);
    }
    pid_t pid() const { return pid_; }

private:
    void drain(int ms) { bench::drainTerminal(master_, output_, ms); }

    Clock::time_point start_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
};

// The content and runtime folders of the station's starts.
struct Setup {
    fs::path base, runtime;
    std::vector<std::string> station, dialog;
    Setup() {
        base = fs::temp_directory_path() / ("testoria-first-screen-" + std::to_string(getpid()));
        runtime = base / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        station = {stationBinary(), "--dir", std::string(TESTORIA_SOURCE_DIR) + "/examples"};
        if (auto d = dialogBinary(); !d.empty())
            dialog = {d, "--msgbox", "Dialog box of the benchmark", "10", "40"};
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void firstScreen(benchmark::State& state) {
    Setup setup;
    const int starts = static_cast<int>(envNumber("TESTORIA_STARTS", 12));
    std::vector<double> station, dialog;
    for (auto _ : state) {
        for (int i = 0; i < starts; ++i) {
            {
                Program p(setup.station, setup.runtime);
                double ms = p.msUntil(stationScreen);
                if (ms < 0) {
                    state.SkipWithError("the station's first screen did not come");
                    return;
                }
                station.push_back(ms);
            }
            if (!setup.dialog.empty()) {
                Program p(setup.dialog, setup.runtime);
                double ms = p.msUntil(dialogScreen);
                if (ms > 0) dialog.push_back(ms);
            }
        }
    }
    state.counters["station_ms"] = median(station);
    state.counters["dialog_ms"] = median(dialog);
    if (!dialog.empty()) state.counters["ratio"] = median(station) / median(dialog);
}

void titleMemory(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        long stationKb = 0, dialogKb = 0;
        {
            Program p(setup.station, setup.runtime);
            if (p.msUntil(stationScreen) < 0) {
                state.SkipWithError("the station's first screen did not come");
                return;
            }
            p.leaveAlone(1.0);  // what loads after the first screen counts too
            stationKb = bench::usageOf(p.pid()).residentKb;
        }
        if (!setup.dialog.empty()) {
            Program p(setup.dialog, setup.runtime);
            p.msUntil(dialogScreen);
            p.leaveAlone(1.0);
            dialogKb = bench::usageOf(p.pid()).residentKb;
        }
        state.counters["station_kb"] = static_cast<double>(stationKb);
        state.counters["dialog_kb"] = static_cast<double>(dialogKb);
        if (dialogKb > 0)
            state.counters["ratio"] = static_cast<double>(stationKb) / static_cast<double>(dialogKb);
    }
}

void idleOn(benchmark::State& state, const std::vector<std::string>& argv, const Setup& setup,
            const ScreenEnd& screen, const char* name) {
    Program p(argv, setup.runtime);
    if (p.msUntil(screen) < 0) return;
    p.leaveAlone(1.0);
    const double seconds = envNumber("TESTORIA_IDLE_SECONDS", 60);
    bench::Usage before = bench::usageOf(p.pid());
    auto start = Clock::now();
    p.leaveAlone(seconds);
    bench::Usage after = bench::usageOf(p.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters[std::string(name) + "_wakeups_per_s"] =
        static_cast<double>(after.voluntarySwitches - before.voluntarySwitches) / wall;
    state.counters[std::string(name) + "_cpu_percent"] =
        100.0 * (after.cpuSeconds - before.cpuSeconds) / wall;
}

void titleWakeups(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        idleOn(state, setup.station, setup, stationScreen, "station");
        if (!setup.dialog.empty()) idleOn(state, setup.dialog, setup, dialogScreen, "dialog");
    }
}

// dialog's answer to a pointer move, the Down and Up keys in a menu of seven
// items, beside the station's own in answer_latency_bench (pointerMove).
void dialogKeyResponse(benchmark::State& state) {
    Setup setup;
    if (setup.dialog.empty()) {
        state.SkipWithError("dialog is not installed");
        return;
    }
    std::vector<std::string> menu = {setup.dialog[0], "--menu", "Menu of the benchmark", "16", "50", "7"};
    for (int i = 1; i <= 7; ++i) {
        menu.push_back(std::to_string(i));
        menu.push_back("item " + std::to_string(i));
    }
    Program p(menu, setup.runtime);
    if (p.msUntil({"benchmark", "item 7", false}) < 0) {
        state.SkipWithError("dialog's menu did not come");
        return;
    }
    p.leaveAlone(0.3);
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto [n, t] = p.reply(i % 2 ? "\x1bOA" : "\x1bOB");  // keypad mode
            bytes += n;
            if (t >= 0) ms.push_back(t);
        }
    }
    state.counters["dialog_ms"] = median(ms);
    state.counters["dialog_bytes"] =
        ms.empty() ? 0 : static_cast<double>(bytes) / static_cast<double>(ms.size());
}

BENCHMARK(firstScreen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(titleMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(titleWakeups)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(dialogKeyResponse)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace testoria

BENCHMARK_MAIN();

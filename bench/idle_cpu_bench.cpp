// What an idle station costs: the real station (terminal backend, main
// cycle) runs on a pseudo-terminal in a child process and is left alone,
// first on the title screen, then in the answer entry of a question, each
// for TESTORIA_IDLE_SECONDS (30 unless set). The child's CPU time over that
// window is read from /proc/PID/stat (user and system time). Aim in both
// places: at most one wake-up a second, under 0.02% of one core.
//
// The counters: cpu_percent (CPU time over wall time, in percent of one
// core), cpu_ms (CPU time used in the window) and wakeups_per_s (voluntary
// context switches a second of all its threads, the sleeps it wakes from)
// of the station; sound_wakeups_per_s and sound_cpu_ms of its sound process,
// where the audio device's thread runs.
//
// The audio driver is SDL's "dummy" unless SDL_AUDIODRIVER says otherwise,
// so the cost of an audio device (opened at the start, closed while quiet)
// is counted too, in the sound process's figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/terminal/terminal_platform.h"
#include "main/run_station.h"
#include "process_usage.h"
#include "pseudo_terminal.h"
#include "text/cp866.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int screenTimeoutMs = 20000;

double idleSeconds() {
    const char* s = std::getenv("TESTORIA_IDLE_SECONDS");
    double v = s ? std::atof(s) : 0;
    return v > 0 ? v : 30;
}

// A content directory of one block, one topic and one question, and a
// working folder; both removed at the end.
struct Content {
    fs::path dir, work;
    Content() {
        auto base = fs::temp_directory_path() / ("testoria-idle-" + std::to_string(getpid()));
        dir = base / "content";
        work = base / "work";
        fs::create_directories(dir);
        write("CONFIG.QZ", "1\r\n1\r\n1\r\n30\r\nABC\r\n0\r\n");
        write("CATALOG.QZ", "1 Физика\r\n#\r\n1 Кинематика\r\n#\r\n");
        write("11.QZ",
              "1\r\nКинематика\r\nвступление\r\n*1\r\nКакие величины векторные?\r\n$скорость\r\n"
              "$сила\r\n?масса\r\n?время\r\n?путь\r\n?объём\r\n?работа\r\n*\r\n");
    }
    ~Content() {
        std::error_code ec;
        fs::remove_all(dir.parent_path(), ec);
    }
    void write(const char* name, std::string_view utf8) {
        std::ofstream(dir / name, std::ios::binary) << utf8ToCp866(utf8);
    }
};

// The child: the whole station on the pseudo-terminal.
[[noreturn]] void runWholeStation(const Content& content) {
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int status = 0;
    try {
        TerminalPlatform platform;
        Console console(platform, content.dir, content.work);
        Station st(console);
        try {
            runStation(st);
        } catch (...) {
            stopStation(st);
            throw;
        }
    } catch (const std::exception&) {
        // TerminationRequested: the measurement is over.
    } catch (...) {
        status = 1;
    }
    _exit(status);
}

class StationProcess {
public:
    explicit StationProcess(const Content& content) {
        child_ = bench::forkOnPseudoTerminal(master_, [&] { runWholeStation(content); });
    }
    ~StationProcess() {
        kill(child_, SIGTERM);
        for (int i = 0; i < 200 && waitpid(child_, nullptr, WNOHANG) != child_; ++i) drain(10);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        close(master_);
    }
    pid_t pid() const { return child_; }

    // Reads the station's output until `text` (UTF-8) has come since the
    // last wait, then until the terminal is quiet.
    bool waitFor(const std::string& text) {
        auto end = Clock::now() + std::chrono::milliseconds(screenTimeoutMs);
        while (Clock::now() < end) {
            auto at = output_.find(text, searchFrom_);
            if (at != std::string::npos) {
                searchFrom_ = at + text.size();
                drain(50);
                return true;
            }
            drain(20);
        }
        return false;
    }
    void type(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("the station's terminal took no keys");
    }
    // Reads whatever comes for `seconds`.
    void leaveAlone(double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) drain(100);
    }

private:
    void drain(int ms) { bench::drainTerminal(master_, output_, ms); }

    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
    std::size_t searchFrom_ = 0;
};

void measureIdle(benchmark::State& state, StationProcess& station) {
    const double seconds = idleSeconds();
    for (auto _ : state) {
        bench::Usage before = bench::usageOf(station.pid());
        bench::Usage soundBefore = bench::usageOfChildren(station.pid());
        bench::SwitchTally own, sound;
        own.look(station.pid(), false);
        sound.look(station.pid(), true);
        auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        // Looked at about every 0.1 s, the device's short-lived thread too.
        while (Clock::now() < end) {
            station.leaveAlone(0.05);
            own.look(station.pid(), false);
            sound.look(station.pid(), true);
        }
        bench::Usage after = bench::usageOf(station.pid());
        bench::Usage soundAfter = bench::usageOfChildren(station.pid());
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        double cpu = after.cpuSeconds - before.cpuSeconds;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["cpu_ms"] = cpu * 1000.0;
        state.counters["wakeups_per_s"] = static_cast<double>(own.total()) / wall;
        state.counters["sound_wakeups_per_s"] = static_cast<double>(sound.total()) / wall;
        state.counters["sound_cpu_ms"] = (soundAfter.cpuSeconds - soundBefore.cpuSeconds) * 1000.0;
    }
}

void titleScreen(benchmark::State& state) {
    Content content;
    StationProcess station(content);
    if (!station.waitFor("пользователь")) {
        state.SkipWithError("the title screen did not come");
        return;
    }
    measureIdle(state, station);
}

void answerEntry(benchmark::State& state) {
    Content content;
    StationProcess station(content);
    // Title, rules, registration (on a Latin keyboard), block and topic.
    const std::pair<const char*, const char*> steps[] = {
        {"пользователь", "\r"}, {"ПОЯСНЕНИЙ", "\r"}, {"фамилия", "bdfyjd\r"}, {"группы", "101\r"},
        {"Факультет", "abp\r"}, {"БЛОКА", "1\r"},    {"ТЕМЫ", "1\r"},
    };
    for (auto [screen, keys] : steps) {
        if (!station.waitFor(screen)) {
            state.SkipWithError((std::string("no screen with ") + screen).c_str());
            return;
        }
        station.type(keys);
    }
    // The question's hint lines; the entry begins a second later and lasts
    // 80 seconds (seven answers).
    if (!station.waitFor("расстановки")) {
        state.SkipWithError("the question did not come");
        return;
    }
    station.leaveAlone(1.5);
    measureIdle(state, station);
}

BENCHMARK(titleScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(answerEntry)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace testoria

BENCHMARK_MAIN();

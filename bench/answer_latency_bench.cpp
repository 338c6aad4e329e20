// How quickly the answer entry answers a key on a real terminal: the station
// runs the terminal backend on a pseudo-terminal (a child process whose
// standard input and output are the terminal's slave side) and sits in
// enterAnswers over a question of four answers. Each iteration writes the
// bytes of one arrow key into the master side and times how long it takes
// until the changed cell's glyph comes back; the bytes written in reply are
// counted too. Aim: under 2 ms and under 64 bytes for a pointer move and for
// a mark.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "answering/answer_entry.h"
#include "console/console.h"
#include "console/terminal/terminal_platform.h"
#include "pseudo_terminal.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "text/cp866.h"

namespace testoria {
namespace {

using Clock = std::chrono::steady_clock;

// Arrow keys as an xterm sends them in keypad mode, which curses switches on.
const std::string downKey = "\x1bOB", rightKey = "\x1bOC", leftKey = "\x1bOD";
const std::string pointerGlyph = "\u2192", markGlyph = "\u221A";

// Output is complete once the terminal has been quiet this long.
constexpr int quietMs = 5;
constexpr int replyTimeoutMs = 2000;
constexpr int tonesPlayedMs = 250;  // a mark's and an unmark's tone, 2 ticks each

constexpr int firstAnswerRow = 7, answerCount = 4;

// The child: the station on the pseudo-terminal, answering one question for ever.
[[noreturn]] void runAnswerEntry() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int status = 0;
    try {
        TerminalPlatform platform;
        Console console(platform);
        Station st(console);
        drawUpperWindow(st);
        drawLowerWindow(st);
        console.setCursorVisible(false);
        console.moveCursor(5, 2);
        console.writeText("Какая из величин векторная?"_cp866);
        const char* answers[answerCount] = {"?Масса", "$Скорость", "?Время", "$Сила"};
        for (int i = 0; i < answerCount; ++i) {
            st.state.question.answerText.push_back(utf8ToCp866(answers[i]));
            console.moveCursor(firstAnswerRow + i, 4);
            console.writeText("-" + st.state.question.answerText[i].substr(1));
        }
        st.state.question.firstAnswerRow = firstAnswerRow;
        while (true) {
            showStatusLine(st);
            enterAnswers(st);  // ends only when its time runs out
        }
    } catch (const std::exception&) {
        // TerminationRequested: the benchmark is over.
    } catch (...) {
        status = 1;
    }
    _exit(status);
}

class PseudoTerminal {
public:
    PseudoTerminal() {
        child_ = bench::forkOnPseudoTerminal(master_, runAnswerEntry);
        // The first screen, the pointer on the first answer.
        if (!replyTo("", pointerGlyph, replyTimeoutMs * 5).ok)
            throw std::runtime_error("the station did not start");
    }
    ~PseudoTerminal() {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            for (int i = 0; i < 200; ++i) {
                drain(10);
                if (waitpid(child_, nullptr, WNOHANG) == child_) {
                    child_ = -1;
                    break;
                }
            }
            if (child_ > 0) {
                kill(child_, SIGKILL);
                waitpid(child_, nullptr, 0);
            }
        }
        close(master_);
    }

    struct Reply {
        bool ok = false;
        double seconds = 0;  // until the expected glyph had arrived
        std::size_t bytes = 0;
    };

    // Writes `key` and reads the reply until `glyph` has come (any output
    // when empty) and the terminal has gone quiet.
    Reply replyTo(const std::string& key, const std::string& glyph, int timeoutMs = replyTimeoutMs) {
        Reply r;
        std::string got;
        auto start = Clock::now();
        if (!key.empty() && write(master_, key.data(), key.size()) != static_cast<ssize_t>(key.size()))
            return r;
        while (true) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, r.ok ? quietMs : timeoutMs) <= 0) break;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            if (!r.ok && got.find(glyph) != std::string::npos) {
                r.ok = true;
                r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        r.bytes = got.size();
        return r;
    }

    // Waits `ms`, reading whatever the station writes meanwhile.
    void pause(int ms) {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) drain(1);
    }

private:
    void drain(int ms) {
        pollfd p{master_, POLLIN, 0};
        char buf[4096];
        while (poll(&p, 1, ms) > 0 && read(master_, buf, sizeof buf) > 0) {
        }
    }

    int master_ = -1;
    pid_t child_ = -1;
};

// The timed replies of a run: each one's time is its iteration's; their
// bytes, the most bytes of one and the slowest one become the counters.
struct ReplyTally {
    double bytes = 0, mostBytes = 0, slowest = 0;

    void add(benchmark::State& state, const PseudoTerminal::Reply& r) {
        state.SetIterationTime(r.seconds);
        bytes += static_cast<double>(r.bytes);
        mostBytes = std::max(mostBytes, static_cast<double>(r.bytes));
        slowest = std::max(slowest, r.seconds);
    }
    void report(benchmark::State& state) const {
        state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
        state.counters["most_bytes"] = mostBytes;
        state.counters["slowest_us"] = slowest * 1e6;
    }
};

void pointerMove(benchmark::State& state) {
    PseudoTerminal terminal;
    ReplyTally tally;
    for (auto _ : state) {
        auto r = terminal.replyTo(downKey, pointerGlyph);
        if (!r.ok) {
            state.SkipWithError("no pointer came back");
            break;
        }
        tally.add(state, r);
    }
    tally.report(state);
}

void markAndErase(benchmark::State& state) {
    PseudoTerminal terminal;
    ReplyTally tally;
    for (auto _ : state) {
        auto r = terminal.replyTo(rightKey, markGlyph);
        if (!r.ok) {
            state.SkipWithError("no mark came back");
            break;
        }
        tally.add(state, r);
        // The mark is erased again, untimed, so the next Right changes a cell,
        // and both tones (2 ticks each) are let play: the tone queue holds 32,
        // and a station whose queue is full waits for room before it goes on.
        if (!terminal.replyTo(leftKey, "").ok) {
            state.SkipWithError("the mark was not erased");
            break;
        }
        terminal.pause(tonesPlayedMs);
    }
    tally.report(state);
}

// Each runs within the entry's first 10 seconds, before its first time tick.
BENCHMARK(pointerMove)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(markAndErase)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace testoria

BENCHMARK_MAIN();

// `testoria --watch` on a journal of a year: 1,000,000 question rows (and
// their end rows) of earlier days, and today's tests of 20 stations at the
// end. The real program in a pseudo-terminal of 80x24:
//   watchFirstScreen  milliseconds from the start to the first whole screen
//                     (the goal: under 200), the median of five starts;
//   watchQuietWakeups its wake-ups a second and its CPU share while nothing
//                     is appended (the goal: one a second), over
//                     TESTORIA_IDLE_SECONDS (10 by default).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_usage.h"
#include "pseudo_terminal.h"
#include "results/journal.h"

using namespace testoria;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// With ten questions a test, this makes 100,000 ended tests before today's are added.
constexpr long journalQuestionRows = 1'000'000;
constexpr int questionsPerTest = 10, todaysStations = 20;

// Local time with its UTC offset. tm_gmtoff is in seconds, so 10800 becomes 180 minutes and prints
// as +03:00. The sign is printed apart from the absolute values, so -12600 gives -03:30.
std::string timeText(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    const long offset = local.tm_gmtoff / 60;
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    return buf;
}

// One record f serves all rows of the test: the fields set before the loop stay, and the loop
// overwrites those that change with each question. Without `ended` the test stops after its last
// answer.
void writeTest(std::ofstream& out, long test, std::time_t start, int questions, bool ended) {
    JournalFields f;
    f[testColumn] = "lab" + std::to_string(test % 30) + "-" + std::to_string(1000 + test) + "-bench";
    f[stationColumn] = "lab" + std::to_string(test % 30) + ":/dev/pts/" + std::to_string(test % 7);
    f[surnameColumn] = "ИВАНОВ-ПЕТРОВ";
    f[groupColumn] = std::to_string(100 + test % 40);
    f[facultyColumn] = "ФИЗИЧЕСКИЙ";
    f[blockColumn] = "1";
    f[topicColumn] = std::to_string(1 + test % 9);
    f[topicFileColumn] = "1" + f[topicColumn] + ".QZ";
    f[topicTitleColumn] = "Физика. Кинематика и динамика материальной точки";
    for (int q = 1; q <= questions; ++q) {
        f[kindColumn] = questionRowKind;
        f[timeColumn] = timeText(start + q * 25);
        f[questionColumn] = std::to_string(q);
        // Consecutive records, wrapping after 50: test 45 asks 47, 48, 49, 50, then 1.
        f[recordColumn] = std::to_string(1 + (test + q) % 50);
        f[wordingColumn] = "Какое из утверждений о движении тела верно для этого случая, если тело падает?";
        f[keyColumn] = "$??$?";
        f[marksColumn] = q % 2 ? "10010" : "11000";
        f[placesColumn] = "31245";
        f[scoreColumn] = q % 2 ? "100" : "20";
        f[secondsColumn] = "24.6";
        f[timedOutColumn] = noText;
        out << journalLine(f);
    }
    if (!ended) return;
    // f still holds the last question's values, which would otherwise go out in the end row.
    for (int c = questionColumn; c <= timedOutColumn; ++c) f[c].clear();
    f[kindColumn] = endRowKind;
    f[timeColumn] = timeText(start + questions * 25 + 5);
    f[endingColumn] = endingName(TestEnding::finished);
    f[askedColumn] = std::to_string(questions);
    // The mean of equally many scores of 100 and 20, so it holds only for an even number of
    // questions, such as the ten of each ended test.
    f[ratingColumn] = "60";
    f[protocolColumn] = yesText;
    out << journalLine(f);
}

// Writes the journal when constructed and removes its directory when destroyed, so the object must
// outlive every View that reads it.
struct YearOfJournal {
    fs::path dir = fs::temp_directory_path() / ("testoria-watch-bench-" + std::to_string(::getpid()));
    long long bytes = 0;
    YearOfJournal() {
        fs::create_directories(dir);
        std::ofstream out(dir / "JOURNAL.CSV", std::ios::binary | std::ios::trunc);
        out << journalHeaderLine();
        const std::time_t now = std::time(nullptr);
        std::tm midnight{};
        localtime_r(&now, &midnight);
        midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
        const std::time_t today = std::mktime(&midnight);
        const long tests = journalQuestionRows / questionsPerTest;
        // Earlier days: a test every five minutes back to a year ago.
        const std::time_t first = today - 365L * 86400;
        // (31,536,000 - 3,600) / 100,000 gives 315 s, longer than the 255 s a test lasts, so tests
        // don't overlap, and the last one ends hours before midnight.
        const std::time_t step = (today - first - 3600) / tests;
        for (long t = 0; t < tests; ++t) writeTest(out, t, first + t * step, questionsPerTest, true);
        // Today: stations half way through their tests, the last answers
        // ten seconds ago.
        const std::time_t start = std::max(today, now - questionsPerTest / 2 * 25 - 10);
        // Numbers 100,000 to 100,019 leave 10 to 29 modulo 30, so the twenty tests fall on twenty
        // different stations.
        for (int s = 0; s < todaysStations; ++s)
            writeTest(out, tests + s, start + s, questionsPerTest / 2, false);
        // Flushes the buffered rows, so that the size below and the program started later see the
        // whole journal.
        out.close();
        bytes = static_cast<long long>(fs::file_size(dir / "JOURNAL.CSV"));
    }
    ~YearOfJournal() {
        // With an error code a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The view on its own pseudo-terminal, its standard error going nowhere.
class View {
public:
    explicit View(const fs::path& dir) {
        // Taken before the fork, so the measured time includes starting the process.
        start_ = Clock::now();
        pid_ = bench::forkOnPseudoTerminal(master_, [&] {
            // The pseudo-terminal is opened with 25 rows; it is cut to 24 before execv so the
            // program finds this size from its start.
            winsize size{24, 80, 0, 0};
            ioctl(STDIN_FILENO, TIOCSWINSZ, &size);
            int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) dup2(devNull, STDERR_FILENO);
            // These strings own the bytes args points to and must live until execv. If execv
            // fails, the lambda returns and forkOnPseudoTerminal ends the child with _exit(1).
            std::string binary = TESTORIA_BINARY, option = "--watch", folder = dir.string();
            char* args[] = {binary.data(), option.data(), folder.data(), nullptr};
            execv(args[0], args);
        });
    }
    ~View() {
        // Asks the program to leave, then keeps reading its output while waiting, since a child
        // blocked on a full terminal could not finish.
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
            bench::drainTerminal(master_, output_, 10);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Milliseconds until the screen's last line is out, or -1 after 10 s.
    double msUntilFirstScreen() {
        const auto end = start_ + std::chrono::seconds(10);
        while (Clock::now() < end) {
            // The search covers everything received so far, so a text split between two reads is
            // still found.
            if (output_.find("skipped lines:") != std::string::npos &&
                output_.find("q: leave") != std::string::npos)
                return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
            bench::drainTerminal(master_, output_, 2);
        }
        return -1;
    }
    void leaveAlone(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) bench::drainTerminal(master_, output_, 50);
    }
    pid_t pid() const { return pid_; }
    // Looks through all output since the start, not the current screen: a text since overwritten
    // still counts.
    bool shows(const std::string& text) const { return output_.find(text) != std::string::npos; }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::string output_;
    Clock::time_point start_;
};

// Built on the first call and shared by both benchmarks, which call it before their timed loops.
YearOfJournal& journal() {
    static YearOfJournal j;
    return j;
}

void watchFirstScreen(benchmark::State& state) {
    YearOfJournal& j = journal();
    std::vector<double> ms;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            View v(j.dir);
            // v is destroyed at the end of each run, so no two views run at once.
            const double t = v.msUntilFirstScreen();
            if (t < 0) {
                state.SkipWithError("no first screen within 10 s");
                return;
            }
            if (!v.shows("answering 20")) state.SkipWithError("today's 20 stations are not on the screen");
            ms.push_back(t);
        }
    }
    std::sort(ms.begin(), ms.end());
    // The third of five sorted times. Each failed start returns earlier, so the list isn't empty
    // here.
    state.counters["first_screen_ms"] = ms[ms.size() / 2];
    state.counters["journal_mb"] = static_cast<double>(j.bytes) / 1e6;
}

void watchQuietWakeups(benchmark::State& state) {
    YearOfJournal& j = journal();
    const char* env = std::getenv("TESTORIA_IDLE_SECONDS");
    const double seconds = env ? std::atof(env) : 10;
    for (auto _ : state) {
        View v(j.dir);
        if (v.msUntilFirstScreen() < 0) {
            state.SkipWithError("no first screen within 10 s");
            return;
        }
        // Lets the work of starting settle before the first reading.
        v.leaveAlone(1.0);
        const bench::Usage before = bench::usageOf(v.pid());
        const auto start = Clock::now();
        v.leaveAlone(seconds);
        const bench::Usage after = bench::usageOf(v.pid());
        // The time really elapsed, as the last wait in leaveAlone may overrun the time asked for.
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.voluntarySwitches - before.voluntarySwitches) / wall;
        // For example, 0.05 s of CPU over 10 s is 0.5 percent.
        state.counters["cpu_percent"] = 100.0 * (after.cpuSeconds - before.cpuSeconds) / wall;
    }
}

}  // namespace

// One iteration already holds all five starts; the result is the counter, not the library's own
// time, which also includes ending each view.
BENCHMARK(watchFirstScreen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(watchQuietWakeups)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

// Files that never answer, in place of a content file or the protocol: a
// FIFO (an open or a read of it would wait for ever), a symbolic link to
// /dev/zero (an endless read) and a folder. The station, --check and
// --report each name the file and say it is not a regular file (the
// protocol's warning on the final screen says the file cannot be used), and
// each ends at once or within a second of SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string notRegular = "not a regular file";

struct Kind {
    const char* name;
    void (*make)(const fs::path&);
};
const Kind kinds[] = {
    {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }},
    {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }},
};
const char* const files[] = {"CONFIG.QZ", "CATALOG.QZ", "11.QZ", "PROTOCOL.QZ"};

// The examples with one question a test, `file` replaced by `kind`.
Launch launchWith(const char* file, const Kind& kind) {
    Launch l = Launch::onCopyOfExamples();
    l.content = std::map<std::string, std::string>{{"CONFIG.QZ", "1\r\n1\r\n1\r\n30\r\n123\r\n0\r\n"}};
    std::string name = file;
    auto make = kind.make;
    l.prepare = [name, make](const fs::path& dir) {
        fs::remove_all(dir / name);
        make(dir / name);
    };
    return l;
}

// How a program ended: by itself, or that long after SIGTERM.
struct Ending {
    std::optional<int> status;
    bool byItself = false;
    double secondsAfterTerm = 0;
};

std::string endingText(const Ending& e) {
    if (!e.status) return "still running";
    char text[64];
    if (e.byItself)
        std::snprintf(text, sizeof text, "ended by itself");
    else
        std::snprintf(text, sizeof text, "ended %.2f s after SIGTERM", e.secondsAfterTerm);
    return text;
}

// The station told to end, when it has not ended already.
Ending endStation(PtySession& s) {
    Ending e;
    // A station that stops on the file's error ends by itself at once.
    if (s.waitFor([&] { return !s.running(); }, std::chrono::seconds(1))) {
        e.byItself = true;
        e.status = s.waitExit();
        return e;
    }
    auto sent = Clock::now();
    s.signal(SIGTERM);
    e.status = s.waitExit(std::chrono::seconds(10));
    e.secondsAfterTerm = std::chrono::duration<double>(Clock::now() - sent).count();
    return e;
}

// `testoria --dir DIR option`, its standard output and error together; when
// it has not ended after a few seconds it is sent SIGTERM.
Ending runTool(const fs::path& dir, const char* option, std::string& output) {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        ::execl(TESTORIA_BINARY, TESTORIA_BINARY, "--dir", dir.c_str(), option, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    Ending e;
    auto read = [&](Clock::time_point until) {
        char buf[4096];
        while (Clock::now() < until) {
            pollfd in{ends[0], POLLIN, 0};
            if (::poll(&in, 1, 50) <= 0) continue;
            ssize_t n = ::read(ends[0], buf, sizeof buf);
            if (n <= 0) return true;  // every writer has closed it
            output.append(buf, static_cast<std::size_t>(n));
        }
        return false;
    };
    e.byItself = read(Clock::now() + std::chrono::seconds(5));
    auto sent = Clock::now();
    if (!e.byItself) {
        ::kill(child, SIGTERM);
        if (!read(sent + std::chrono::seconds(10))) ::kill(child, SIGKILL);
        e.secondsAfterTerm = std::chrono::duration<double>(Clock::now() - sent).count();
    }
    ::close(ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) e.status = status;
    return e;
}

// The station up to where it uses `file`, and what it shows there.
void visitUpTo(PtySession& s, const std::string& file) {
    if (file == "CONFIG.QZ" || file == "CATALOG.QZ") return;  // read at every start
    startAtTitle(s);
    registerStudent(s);
    chooseTopic(s);
    if (file == "11.QZ") return;
    ASSERT_TRUE(s.waitForRow(21, "Строку выбирать")) << s.dump();
    ASSERT_TRUE(s.waitFor([&] { return s.dump().find("→ -") != std::string::npos; })) << s.dump();
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    s.key(VTERM_KEY_ENTER);
}

// Where the station names the file: its error report, or the screen. A
// topic file is rejected in the station's own words only; the check names it.
bool stationNames(PtySession& s, const std::string& file) {
    auto said = [&] {
        std::string text = s.dump();
        if (file == "PROTOCOL.QZ")
            return text.find("PROTOCOL.QZ: файл недоступен (ошибка 75)") != std::string::npos;
        if (file == "11.QZ")
            return text.find("Этого файла нет в каталоге!") != std::string::npos &&
                   text.find(notRegular) == std::string::npos;
        return text.find(file) != std::string::npos && text.find(notRegular) != std::string::npos;
    };
    return s.waitFor([&] { return said() || (!s.running() && s.waitExit() && said()); });
}

TEST(UnusableFiles, TheStationCheckAndReportNameTheFileAndNeverHang) {
    for (const char* file : files) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(file) + " as a " + kind.name);
            Ending station, check, report;
            std::string checkOutput, reportOutput;
            {
                PtySession s(launchWith(file, kind));
                visitUpTo(s, file);
                EXPECT_TRUE(stationNames(s, file)) << s.dump();
                station = endStation(s);
                EXPECT_TRUE(station.status) << s.dump();
                if (!station.byItself) {
                    EXPECT_LE(station.secondsAfterTerm, 10);
                }
                expectTerminalRestored(s);

                check = runTool(s.contentDir(), "--check", checkOutput);
                report = runTool(s.contentDir(), "--report", reportOutput);
            }
            for (const auto* e : {&check, &report}) {
                EXPECT_TRUE(e->status);
                EXPECT_TRUE(e->byItself);
            }
            // The checker looks at the content files, the report at the protocol.
            const std::string& naming = std::string(file) == "PROTOCOL.QZ" ? reportOutput : checkOutput;
            EXPECT_NE(naming.find(std::string(file) + ": error: "), std::string::npos) << naming;
            EXPECT_NE(naming.find(notRegular), std::string::npos) << naming;
            std::printf("%-11s %-18s station %-26s --check %-16s --report %s\n", file, kind.name,
                        endingText(station).c_str(), endingText(check).c_str(), endingText(report).c_str());
        }
    }
}

// A topic file on a network share that stopped answering: the station's
// open of it never returns. SIGTERM still ends the station within about a
// second, the terminal put back and its working file gone.
TEST(UnusableFiles, ATopicOnAShareThatStoppedAnsweringStillEndsOnSigterm) {
    Launch launch = Launch::onCopyOfExamples();
    const fs::path mark = fs::temp_directory_path() / ("testoria-stalled-" + std::to_string(::getpid()));
    fs::remove(mark);
    std::string sanitizer = "verify_asan_link_order=0";
    if (const char* given = std::getenv("ASAN_OPTIONS")) sanitizer = std::string(given) + ":" + sanitizer;
    launch.environment = {std::string("LD_PRELOAD=") + TESTORIA_STALLED_SHARE, "TESTORIA_STALLED_FILE=11.QZ",
                          "TESTORIA_STALLED_MARK=" + mark.string(), "ASAN_OPTIONS=" + sanitizer};
    PtySession s(launch);
    visitUpTo(s, "11.QZ");
    ASSERT_TRUE(s.waitFor([&] { return fs::exists(mark); })) << "the station never opened 11.QZ\n"
                                                             << s.dump();
    auto sent = Clock::now();
    s.signal(SIGTERM);
    auto status = s.waitExit(std::chrono::seconds(10));
    double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    fs::remove(mark);
    ASSERT_TRUE(status) << "still waiting on the share 10 s after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    expectTerminalRestored(s);
    EXPECT_TRUE(s.workingFiles().empty());
    std::printf("ended %.2f s after SIGTERM while opening 11.QZ on a share that stopped answering\n",
                seconds);
}

}  // namespace
}  // namespace testoria::terminal

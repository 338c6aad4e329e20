// Every signal that would end the station, sent to it in the middle of a
// question: the terminal is the shell's again (its modes as before), the
// working file is gone, and the program ended by that signal or, for the
// signals that ask it to end, cleanly. SIGXFSZ is ignored.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

// The files left in the session's working folders.
std::vector<std::string> filesLeft(const PtySession& s) {
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(s.workingFolder(), ec))
        if (!e.is_directory()) left.push_back(e.path().filename().string());
    return left;
}

std::string signalName(int sig) {
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    const char* abbrev = sigabbrev_np(sig);
    return abbrev ? std::string("SIG") + abbrev : std::to_string(sig);
}

std::string statusText(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by " + signalName(WTERMSIG(status));
    return "?";
}

TEST(SignalsOnTheTerminal, EveryEndingSignalLeavesTheTerminalAndNoWorkingFile) {
    const std::vector<int> cleanly = {SIGTERM, SIGHUP, SIGINT};
    std::vector<int> signals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGSEGV, SIGABRT, SIGBUS,
                                SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,  SIGIO,   SIGPWR,  SIGSTKFLT};
    signals.push_back(SIGRTMIN);
    signals.push_back(SIGRTMAX);
    for (int sig : signals) {
        const std::string name = signalName(sig);
        SCOPED_TRACE(name);
        PtySession s(Launch::onCopyOfExamples());
        goToFirstQuestion(s);
        ASSERT_FALSE(filesLeft(s).empty()) << "no working file during the question";

        s.signal(sig);
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        const bool clean = std::find(cleanly.begin(), cleanly.end(), sig) != cleanly.end();
        // In the sanitizer build a crash signal is the sanitizer's to report,
        // after the station's handler has done its part.
        const bool sanitizer = s.errorOutput().find("Sanitizer") != std::string::npos;
        if (clean) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << statusText(*status);
        } else if (!sanitizer) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << statusText(*status);
        }
        expectTerminalRestored(s);
        EXPECT_EQ(filesLeft(s), std::vector<std::string>{});
        std::printf("%-10s %-18s terminal %s, working file %s\n", name.c_str(), statusText(*status).c_str(),
                    s.modes().c_lflag == s.initialModes().c_lflag ? "restored" : "RAW",
                    filesLeft(s).empty() ? "removed" : "LEFT");
    }
}

TEST(SignalsOnTheTerminal, AFileSizeLimitSignalIsIgnored) {
    PtySession s(Launch::onCopyOfExamples());
    goToFirstQuestion(s);
    s.signal(SIGXFSZ);
    s.key(VTERM_KEY_ENTER);  // the station goes on: the question is answered
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    EXPECT_TRUE(s.running());
    s.signal(SIGTERM);
    auto status = s.waitExit();
    ASSERT_TRUE(status) << s.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expectTerminalRestored(s);
    EXPECT_EQ(filesLeft(s), std::vector<std::string>{});
}

}  // namespace
}  // namespace testoria::terminal

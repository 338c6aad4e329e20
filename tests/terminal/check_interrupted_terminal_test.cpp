// `testoria --check` ended by Ctrl-C, SIGTERM or SIGHUP in the middle of its
// work leaves no scratch folder behind (one holds a copy of CONFIG.QZ with
// the supervisor's code), and neither does one that runs to its end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the real program's check in a child process on generated content, then looks at what
// remains in a temporary folder given to that child alone. Folders builds both directories,
// startCheck points TMPDIR at the temporary one, and waitEnd reaps the child. The order matters:
// the signal is sent once left() shows work under way, and the folder is inspected after the child
// has ended.
struct Folders {
    fs::path root = fs::temp_directory_path() / ("testoria-interrupted-" + std::to_string(::getpid()));
    fs::path content = root / "content", temp = root / "tmp";
    Folders() {
        fs::remove_all(root);
        fs::create_directories(content);
        fs::create_directories(temp);
        std::ofstream(content / "CONFIG.QZ", std::ios::binary) << "1\r\n5\r\n1\r\n30\r\nK7q\r\n0\r\n";
        std::string catalog = "1 Block\r\n#\r\n";
        for (int t = 1; t <= 9; ++t) catalog += std::to_string(t) + " Topic\r\n";
        std::ofstream(content / "CATALOG.QZ", std::ios::binary) << catalog << "#\r\n";
        // Topics large enough for the check to take a while.
        std::string topic = "3000\r\nTopic\r\nintro\r\n";
        for (int q = 1; q <= 3000; ++q)
            topic += "*" + std::to_string(q) + "\r\nQuestion " + std::to_string(q) + "\r\n$yes\r\n?no\r\n";
        topic += "*\r\n";
        // Nine files, 11.QZ to 19.QZ, share this text, so one check reads 27000 questions.
        for (int t = 1; t <= 9; ++t)
            std::ofstream(content / ("1" + std::to_string(t) + ".QZ"), std::ios::binary) << topic;
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Everything under the check's temporary folder.
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(temp, ec)) names.push_back(e.path().string());
        return names;
    }
};

pid_t startCheck(const Folders& f) {
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", f.temp.c_str(), 1);
        // Exit code 126 means the redirection failed and 127 that the program could not be
        // started.
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::execl(TESTORIA_BINARY, TESTORIA_BINARY, "--check", f.content.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// Returns the raw wait status, to be read with WIFEXITED or WIFSIGNALED. A child still running at
// the timeout is killed and reaped, so none outlives the call, and the result is empty.
std::optional<int> waitEnd(pid_t child, std::chrono::seconds timeout) {
    auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return std::nullopt;
}

TEST(InterruptedCheck, EndedBySignalItLeavesNoScratchFolder) {
    // Each signal gets fresh Folders, so leftovers of one round cannot count against the next.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Folders f;
        pid_t child = startCheck(f);
        // The check's own scratch folder, inside the private one, means it is at work.
        auto working = [&] {
            // True only when the prefix occurs twice in one path: with a single occurrence find
            // and rfind give the same position, and with none both give npos.
            for (const auto& name : f.left())
                if (name.find("testoria-check-") != name.rfind("testoria-check-")) return true;
            return false;
        };
        auto until = Clock::now() + std::chrono::seconds(20);
        while (!working() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(working());
        ::kill(child, sig);
        auto status = waitEnd(child, std::chrono::seconds(20));
        ASSERT_TRUE(status);
        // The check must die of the signal itself; catching it and exiting with a code such as 130
        // would fail here.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
        EXPECT_EQ(f.left(), std::vector<std::string>{});
    }
}

TEST(InterruptedCheck, RunToItsEndItLeavesNoScratchFolder) {
    Folders f;
    // Any exit code passes, since only a normal end and an empty folder matter here.
    auto status = waitEnd(startCheck(f), std::chrono::seconds(300));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(f.left(), std::vector<std::string>{});
}

}  // namespace
}  // namespace testoria::terminal

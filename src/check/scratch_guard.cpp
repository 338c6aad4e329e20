/*
 * Runs a check in a child process with a temporary folder of its own, while the parent waits,
 * removes the folder and ends the way the child did. Signals reach the child through a handler
 * that reads its process id from a global. Without a folder or a child, the check runs in this
 * process with an empty path.
 */
#include "check/scratch_guard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "text/exit_status.h"

namespace testoria {

namespace {

constexpr std::array passedOn{SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t checkProcess = 0;

extern "C" void passOn(int sig) {
    if (checkProcess > 0) ::kill(checkProcess, sig);
}

}  // namespace

int runRemovingScratch(const std::function<int(const std::filesystem::path& scratch)>& check) {
    std::string folder = (std::filesystem::temp_directory_path() / "testoria-check-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return check({});  // no private folder: the check's own
    // Output still in the buffers at the fork would be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Held until each side has its handling in place.
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : passedOn) sigaddset(&held, sig);
    ::sigprocmask(SIG_BLOCK, &held, &before);
    pid_t child = ::fork();
    if (child < 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        std::filesystem::remove_all(folder);
        return check({});
    }
    if (child == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        int status = check(folder);
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    // Set before the handlers go in and the signals are let through, so one held since the fork is
    // passed on.
    checkProcess = child;
    struct sigaction pass {};
    pass.sa_handler = passOn;
    sigemptyset(&pass.sa_mask);
    for (int sig : passedOn) ::sigaction(sig, &pass, nullptr);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = 0;
    // A signal passed on interrupts the wait, which then starts again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (WIFSIGNALED(status)) {
        // With the default action back, the parent dies of the same signal, and its caller sees
        // that instead of an exit status.
        std::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : exitUnreadable;
}

}  // namespace testoria

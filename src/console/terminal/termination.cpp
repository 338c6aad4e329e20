#include "console/terminal/termination.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace testoria {

namespace {

constexpr std::array endingSignals{SIGTERM, SIGHUP, SIGINT};
constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile sig_atomic_t arrivedSignal = 0;

// Read by the crash handler: plain storage, filled before the handlers are
// needed and never freed.
char resetBytes[256];
volatile sig_atomic_t resetLength = 0;
termios savedModes;
bool haveSavedModes = false;
struct sigaction previousCrashAction[crashSignals.size()];

sigset_t sleepMask;
bool installed = false;

extern "C" void onEndingSignal(int sig) {
    arrivedSignal = sig;
}

extern "C" void onCrashSignal(int sig) {
    int saved = errno;
    if (resetLength > 0) {
        // Best effort: a short write leaves the rest of the reset undone.
        ssize_t ignored = write(STDOUT_FILENO, resetBytes, static_cast<size_t>(resetLength));
        (void)ignored;
    }
    if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    // Hand the signal to whoever had it before us (the default action, or a
    // sanitizer's report), so it ends the program as it would have.
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        if (crashSignals[i] == sig) sigaction(sig, &previousCrashAction[i], nullptr);
    errno = saved;
    raise(sig);
}

}  // namespace

TerminationRequested::TerminationRequested(int sig)
    : std::runtime_error(std::string("ended by signal ") + strsignal(sig)), signal(sig) {}

void installTerminationHandlers() {
    if (installed) return;
    installed = true;

    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedModes) == 0) haveSavedModes = true;

    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (int sig : endingSignals) sigaction(sig, &ending, nullptr);

    struct sigaction crash {};
    crash.sa_handler = onCrashSignal;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_NODEFER | SA_RESETHAND;
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        sigaction(crashSignals[i], &crash, &previousCrashAction[i]);

    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : endingSignals) sigaddset(&blocked, sig);
    sigaddset(&blocked, SIGWINCH);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    sleepMask = before;
    for (int sig : endingSignals) sigdelset(&sleepMask, sig);
    sigdelset(&sleepMask, SIGWINCH);
}

const sigset_t& sleepingSignalMask() {
    return sleepMask;
}

void checkTermination() {
    if (int sig = arrivedSignal) {
        arrivedSignal = 0;  // taken: the waits of the cleanup that follows can run
        throw TerminationRequested(sig);
    }
}

void setTerminalResetSequence(const std::string& bytes) {
    resetLength = 0;
    std::size_t n = std::min(bytes.size(), sizeof resetBytes);
    std::memcpy(resetBytes, bytes.data(), n);
    resetLength = static_cast<sig_atomic_t>(n);
}

}  // namespace testoria

#include "console/terminal/termination.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include "console/file_opening.h"
#include "console/group_access.h"

namespace testoria {

namespace {

constexpr std::array endingSignals{SIGTERM, SIGHUP, SIGINT};
// The signals besides those whose usual course ends the program; the
// real-time signals from SIGRTMIN to SIGRTMAX join them.
constexpr std::array fatalSignals{SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                                  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

volatile sig_atomic_t arrivedSignal = 0;

// Read by the fatal-signal handler: plain storage, filled before the
// handlers are needed and never freed.
char resetBytes[256];
volatile sig_atomic_t resetLength = 0;
char removeOnCrash[4096];
volatile sig_atomic_t haveRemoveOnCrash = 0;
// Installed set-group-ID, the working file lives in the group's folder,
// which only the group may change: the group is taken back for its removal.
bool removeWithGroup = false;
gid_t removalGroup = 0;
termios savedModes;
bool haveSavedModes = false;
struct sigaction previousAction[NSIG];

sigset_t sleepMask;
bool installed = false;

extern "C" void onEndingSignal(int sig) {
    arrivedSignal = sig;
}

// Removes the working file. Under set-group-ID this thread alone takes the
// group back for the unlink, through the system call itself: the C
// library's setresgid stops every thread to change them all, which a
// signal handler must not do. Not dumpable afterwards, as always.
void removeWorkingFile() {
    if (!haveRemoveOnCrash) return;
    if (!removeWithGroup) {
        unlink(removeOnCrash);
        return;
    }
    const gid_t unchanged = static_cast<gid_t>(-1);
    syscall(SYS_setresgid, unchanged, removalGroup, unchanged);
    unlink(removeOnCrash);
    syscall(SYS_setresgid, unchanged, getgid(), unchanged);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

// The terminal put back and the working file removed, with only
// async-signal-safe calls: write, tcsetattr, system calls, unlink.
void restoreForTheEnd() {
    if (resetLength > 0) {
        // Best effort: a short write leaves the rest of the reset undone.
        ssize_t ignored = write(STDOUT_FILENO, resetBytes, static_cast<size_t>(resetLength));
        (void)ignored;
    }
    if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    removeWorkingFile();
}

// Only async-signal-safe calls: those of restoreForTheEnd, sigaction, raise.
extern "C" void onFatalSignal(int sig) {
    int saved = errno;
    restoreForTheEnd();
    // Hand the signal to whoever had it before us (the default action, or a
    // sanitizer's report), so it ends the program as it would have.
    sigaction(sig, &previousAction[sig], nullptr);
    errno = saved;
    raise(sig);
}

void catchFatal(int sig) {
    struct sigaction fatal {};
    fatal.sa_handler = onFatalSignal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_NODEFER | SA_RESETHAND;
    if (sigaction(sig, nullptr, &previousAction[sig]) != 0) return;
    // A signal ignored by whoever started the program stays ignored.
    if (previousAction[sig].sa_handler == SIG_IGN) return;
    sigaction(sig, &fatal, nullptr);
}

// A station waiting on a file that does not answer (a network share gone
// away) never reaches the sleep where the ending signals are let through.
// While such a wait lasts, a watcher thread takes them instead: a wait that
// ends within fileWaitGrace hands the signal back to the station's own clean
// ending; a longer one ends the program here, the terminal put back and the
// working file removed, by the signal's default action.
constexpr auto fileWaitGrace = std::chrono::milliseconds(500);

// Never destroyed: the watcher waits on them until the program ends.
std::mutex& fileWaitMutex = *new std::mutex;
std::condition_variable& fileWaitChanged = *new std::condition_variable;
int fileWaits = 0;
std::chrono::steady_clock::time_point fileWaitBegan;

void beginFileWait() {
    std::lock_guard lock(fileWaitMutex);
    if (fileWaits++ == 0) fileWaitBegan = std::chrono::steady_clock::now();
    fileWaitChanged.notify_all();
}

void endFileWait() {
    std::lock_guard lock(fileWaitMutex);
    --fileWaits;
    fileWaitChanged.notify_all();
}

[[noreturn]] void endDuringFileWait(int sig) {
    restoreForTheEnd();
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action of an ending signal ends the program
}

void watchFileWaitsForEndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : endingSignals) sigaddset(&ending, sig);
    std::unique_lock lock(fileWaitMutex);
    while (true) {
        fileWaitChanged.wait(lock, [] { return fileWaits > 0; });
        lock.unlock();
        const timespec slice{0, 100'000'000};
        int sig = sigtimedwait(&ending, nullptr, &slice);
        lock.lock();
        if (sig <= 0) continue;
        fileWaitChanged.wait_until(lock, fileWaitBegan + fileWaitGrace, [] { return fileWaits == 0; });
        if (fileWaits > 0) endDuringFileWait(sig);
        kill(getpid(), sig);  // over in time: the station's sleep takes it as usual
    }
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

    for (int sig : fatalSignals) catchFatal(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) catchFatal(sig);
    std::signal(SIGXFSZ, SIG_IGN);

    sigset_t blocked;
    sigemptyset(&blocked);
    for (int sig : endingSignals) sigaddset(&blocked, sig);
    sigaddset(&blocked, SIGWINCH);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &blocked, &before);
    sleepMask = before;
    for (int sig : endingSignals) sigdelset(&sleepMask, sig);
    sigdelset(&sleepMask, SIGWINCH);

    // Started with the ending signals blocked, as every later thread is.
    std::thread(watchFileWaitsForEndingSignals).detach();
    watchFileWaits({beginFileWait, endFileWait});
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

void setFileToRemoveOnCrash(const std::string& path) {
    haveRemoveOnCrash = 0;
    if (path.empty() || path.size() >= sizeof removeOnCrash) return;
    std::memcpy(removeOnCrash, path.c_str(), path.size() + 1);
    removeWithGroup = groupAccessActive();
    removalGroup = stationGroup();
    haveRemoveOnCrash = 1;
}

}  // namespace testoria

// Ending the program from outside without leaving a broken terminal behind.
// SIGTERM, SIGHUP and SIGINT only set a flag: they are blocked except while
// the platform sleeps in ppoll, which notices the flag and throws
// TerminationRequested for main to catch. Every other signal whose usual
// course ends the program (SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, the crashes
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, the real-time signals, ...)
// writes the saved reset sequence, puts back the saved terminal modes,
// removes the station's working file and then takes that course. SIGXFSZ is
// ignored: a write beyond a file-size limit fails like one on a full disk.
// While the station waits on a file for longer than half a second (a network
// share that stopped answering), an ending signal ends it there, the terminal
// put back and the working file removed, by the signal's default action.
#pragma once

#include <signal.h>

#include <stdexcept>
#include <string>

namespace testoria {

struct TerminationRequested : std::runtime_error {
    explicit TerminationRequested(int signal);
    int signal;
};

// Installs the handlers, blocks the ending signals (and SIGWINCH) outside the
// platform's sleep, and keeps the terminal modes of standard input as they
// are now. Idempotent. Call before any thread is started, so that every
// thread inherits the blocked mask.
void installTerminationHandlers();

// The signal mask to sleep with: the ending signals and SIGWINCH let through.
const sigset_t& sleepingSignalMask();

// Throws TerminationRequested when an ending signal has arrived, once for
// each arrival.
void checkTermination();

// The bytes that put the terminal back (leave the alternate screen, show the
// cursor, plain attributes); written by the crash handlers. Cut at 255 bytes.
void setTerminalResetSequence(const std::string& bytes);

// The file the crash handlers remove (the station's working file, which
// must not outlive it); empty for none. A longer path than the handlers
// keep room for is not removed by them. Installed set-group-ID, they take
// the station's group back for the removal alone.
void setFileToRemoveOnCrash(const std::string& path);

}  // namespace testoria

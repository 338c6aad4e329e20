// Ending the program from outside without leaving a broken terminal behind.
// SIGTERM, SIGHUP and SIGINT only set a flag: they are blocked except while
// the platform sleeps in ppoll, which notices the flag and throws
// TerminationRequested for main to catch. SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT write the saved reset sequence, put back the saved terminal modes
// and then take their usual course.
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

}  // namespace testoria

// A pseudo-terminal of the station's 80x25 size for the benchmarks that run
// the real terminal backend in a child process.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "console/screen_buffer.h"

namespace testoria::bench {

struct PseudoTerminalEnds {
    int master = -1;
    int slave = -1;
};

inline PseudoTerminalEnds openPseudoTerminal() {
    PseudoTerminalEnds ends;
    ends.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (ends.master < 0 || grantpt(ends.master) != 0 || unlockpt(ends.master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    winsize size{};
    size.ws_row = screenRows;
    size.ws_col = screenColumns;
    ioctl(ends.master, TIOCSWINSZ, &size);
    ends.slave = open(ptsname(ends.master), O_RDWR | O_NOCTTY);
    if (ends.slave < 0) throw std::runtime_error("cannot open the pseudo-terminal's slave side");
    return ends;
}

// Starts a child process on a new pseudo-terminal: the slave side becomes
// its controlling terminal and its standard input and output, TERM is
// xterm-256color and LANG C.UTF-8, and `child` runs there (it ends with
// _exit). Returns the child's pid; `master` is the parent's side.
template <typename Child>
pid_t forkOnPseudoTerminal(int& master, Child&& child) {
    auto [masterSide, slave] = openPseudoTerminal();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start the station");
    if (pid == 0) {
        close(masterSide);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        if (slave > STDOUT_FILENO) close(slave);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        child();
        _exit(1);
    }
    close(slave);
    master = masterSide;
    return pid;
}

}  // namespace testoria::bench

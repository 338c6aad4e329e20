// A pseudo-terminal of the station's 80x25 size for the benchmarks that run
// the real terminal backend in a child process.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

}  // namespace testoria::bench

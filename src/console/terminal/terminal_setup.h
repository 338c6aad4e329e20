// What the station's platform and the full-screen view both need to set up
// a curses terminal: a UTF-8 character type, terminfo strings, and the
// system's date and time.
#pragma once

#include <string>

#include "console/clock.h"
#include "console/terminal/cell_look.h"

namespace testoria {

// Curses draws every box and Cyrillic cell blank unless the locale's codeset
// is UTF-8, so a C or Latin-1 environment falls back to C.UTF-8. Only the
// character type is taken from the environment: it is all curses needs, and
// the other categories would be loaded for nothing before the first screen.
// Numbers keep the C conventions (a decimal point, never a comma).
void setUtf8Locale();

// Takes over the terminal on standard input and output in the modes the
// station and the lab's view share: the ending signals handled
// (termination.h), a UTF-8 character type, raw keys without echo, key codes
// for the function keys, reads that never wait, a short Esc delay, the
// cursor hidden, and the colour pairs for the depth it returns. Throws
// std::runtime_error when they are not a terminal, or one that curses cannot
// run or that cannot move the cursor. One at a time.
ColourDepth startCursesTerminal();
// Ends curses and frees its screen; also at exit, should the program end
// without it.
void endCursesTerminal();

// The terminfo string capability `name` of the terminal curses runs on;
// empty when it has none.
std::string capability(const char* name);

// The date and time of day from the system clock, in local time.
WallClock systemWallClock();

}  // namespace testoria

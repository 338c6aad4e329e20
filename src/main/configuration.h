// The station's settings (state/configuration.h) from CONFIG.QZ, read at
// every start and restart.
// Six lines, of which only the first characters count (the rest may be a
// comment): line 2 (3 characters) questions per test, line 4 (3) seconds a
// result stays on screen, line 5 (3) the supervisor's code, blanks included;
// lines 1, 3 and 6 are reserved but must be there.
//
// A missing or short file, a test length outside 1 to 999 or a negative
// result wait is a StationError naming the file and the line; it stops the
// station at start-up, before a student sits down.
#pragma once

#include "console/console.h"
#include "state/configuration.h"
#include "state/file_numbers.h"

namespace testoria {

inline constexpr const char* configName = "CONFIG.QZ";
// The supervisor's code: the characters of line 5 kept, and typed after Esc.
inline constexpr int supervisorCodeLength = 3;

Configuration readConfiguration(Console& c);

}  // namespace testoria

// The status line on row 19: the time bar of the current question and, from
// the second question on, the running rating. Also fixes the question's time
// budget in timeLeft (4 to 8 ten-second steps).
#pragma once

#include "state/station.h"

namespace testoria {

inline constexpr int statusRow = 19;
inline constexpr int timeBarColumn = 22;  // first block of the bar

void showStatusLine(Station& st);

}  // namespace testoria

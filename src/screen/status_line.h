// The status line on row 19: the time bar of the current question and, from
// the second question on, the running rating. Also puts the question's time
// budget (screen/time_budget.h) in timeLeft.
#pragma once

#include "screen/layout.h"
#include "state/station.h"

namespace testoria {

inline constexpr int timeBarColumn = 22;  // first block of the bar

void showStatusLine(Station& st);

}  // namespace testoria

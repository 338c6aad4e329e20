// The time a question gets for its answer: one ten-second step for each row
// its text and its answers take from the top of the work area, 4 steps at the
// least and 8 at the most. The status line shows it as the time bar and puts
// it in timeLeft, which the answer time (answering/answer_time.h) counts down.
#pragma once

#include <algorithm>

#include "screen/layout.h"

namespace testoria {

inline constexpr int fewestTimeSteps = 4, mostTimeSteps = 8;

inline int timeBudgetSteps(int firstAnswerRow, int answerCount) {
    return std::clamp(firstAnswerRow + answerCount - workAreaTop, fewestTimeSteps, mostTimeSteps);
}

}  // namespace testoria

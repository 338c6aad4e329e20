// The answer time limit: answerTimeTick runs every 10 seconds of an answer
// entry: it chirps, takes one block off the time bar on row 19 and ends the
// entry when the time (screen/time_budget.h) is used up.
#pragma once

#include "state/station.h"

namespace testoria {

void answerTimeTick(Station& st);

}  // namespace testoria

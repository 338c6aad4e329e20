// The answer time limit and the result prompt's timeout. answerTimeTick runs
// every 10 seconds of an answer entry: it chirps, takes one block off the time
// bar on row 19 and ends the entry when the time is used up. resultTimeout
// lets the result prompt go on by itself as if W had been pressed.
#pragma once

#include "state/station.h"

namespace testoria {

void answerTimeTick(Station& st);
void resultTimeout(Station& st);

}  // namespace testoria

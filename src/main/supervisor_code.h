// The supervisor's code after Esc, on the final screen and on a result
// prompt, held against a student who pastes or tries every combination,
// and easy on a supervisor who mistypes.
//
// The code is the three characters that follow the Esc, the keys that came
// in one piece with it included (a password tool, or ssh over a slow line,
// delivers them so). Keys that are not characters of a code (Enter, an
// arrow, Backspace) end the try at no cost, and an Esc starts it afresh: a
// student's stray keys at a result prompt spend nothing. A wrong code
// spends from the machine's budget (main/code_budget.h): the first few are
// free, past them the station is deaf for a wait that doubles (1 s, 2 s,
// 4 s, ... at most 60 s), ringing the error beep for every key it ignores
// meanwhile, so the supervisor knows to wait. The rest of a paste is dropped
// with a wrong code, so a paste is one try. A right code typed after the
// wait always opens, and forgives every wrong one.
#pragma once

#include "state/station.h"

namespace testoria {

inline constexpr double firstWrongCodeWaitSeconds = 1;
inline constexpr double longestWrongCodeWaitSeconds = 60;

// The deaf wait for the `n`th wrong code past the free ones (1 for the first).
double wrongCodeWaitSeconds(int n);

// Called when an Esc has been read: reads the code into keyInput and tells
// whether it is supervisorCode; a wrong code waits its wait before it
// returns, as does a try while a wait earned before is not over.
bool supervisorCodeTyped(Station& st);

}  // namespace testoria

// The supervisor's code after Esc, on the final screen and on a result
// prompt, held against a student who pastes every combination at once.
// Keys that arrived with the Esc or before it was read never count as the
// code: they are dropped when it is read. A wrong code leaves the station
// deaf, without a sign, for a wait that doubles with every wrong try of the
// visit (1 s, 2 s, 4 s, ... at most 60 s) on the station's tick clock; keys
// typed meanwhile are dropped. A right code typed after the wait always
// opens, and clears the count of wrong tries.
#pragma once

#include "state/station.h"

namespace testoria {

inline constexpr double firstWrongCodeWaitSeconds = 1;
inline constexpr double longestWrongCodeWaitSeconds = 60;

// The deaf wait after the `wrongTries`th wrong code (1 for the first).
double wrongCodeWaitSeconds(int wrongTries);

// Called when an Esc has been read: drops the keys waiting, reads three
// characters into keyInput and tells whether they are supervisorCode; a
// wrong code waits its wait before it returns.
bool supervisorCodeTyped(Station& st);

}  // namespace testoria

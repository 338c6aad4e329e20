// The station from its start: the title screen and its wait for a key, then
// the rules screen and its wait for one key.
#pragma once

#include "state/station.h"

namespace testoria {

void runStation(Station& st);

// What main does when the program is told to end from outside (SIGTERM,
// SIGHUP) in the middle of a visit, before the terminal is put back: every
// file closed, every event off, nothing of the visit left behind.
void stopStation(Station& st);

}  // namespace testoria

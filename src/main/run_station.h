// The station from its start to its end: the main cycle, visit after visit,
// until the supervisor ends the program at the exit prompt.
#pragma once

#include "results/journal_columns.h"
#include "state/station.h"

namespace testoria {

void runStation(Station& st);

// What main does when the program is told to end from outside (SIGTERM,
// SIGHUP) in the middle of a visit, before the terminal is put back: every
// file closed (appended records written out), every event off, the working
// file deleted.
// The test under way, if any, gets its end row in the results journal, as
// interrupted `why`.
void stopStation(Station& st, TestEnding why = TestEnding::terminated);

}  // namespace testoria

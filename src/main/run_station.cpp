#include "main/run_station.h"

#include "content/working_file.h"
#include "main/main_cycle.h"
#include "results/journal.h"
#include "text/station_error.h"

namespace testoria {

void runStation(Station& st) {
    mainCycle(st);
}

void stopStation(Station& st, TestEnding why) {
    st.console.reset();
    appendJournalEnd(st, why, false);  // a test cut off has no protocol record
    // The drawn questions must not outlive the visit. A working folder that
    // cannot be looked at holds nothing of ours; the program ends anyway.
    try {
        deleteWorkingFile(st);
    } catch (const StationError&) {
    }
}

}  // namespace testoria

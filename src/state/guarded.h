// The error trap. While it is armed (by openTopic, until the restart) an error
// inside `body` sets abortFlag to 1, beeps and makes the procedure return to
// its caller, which goes on with its next step. While it is not armed the
// error travels up to main, which reports it and ends the program.
#pragma once

#include "state/station.h"
#include "text/station_error.h"

namespace testoria {

template <typename Body>
void guarded(Station& st, Body&& body) {
    try {
        body();
    } catch (const StationError&) {
        if (!st.state.trapArmed) throw;  // the trap may have been armed inside body
        st.state.abortFlag = 1;
        st.console.beep();
    }
}

}  // namespace testoria

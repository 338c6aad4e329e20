// The error trap. While it is armed (by openTopic, until the restart) an error
// inside `body` sets abortFlag to 1, beeps and makes the procedure return to
// its caller, which goes on with its next step. While it is not armed the
// error travels up to main, which reports it and ends the program.
//
// Only the procedures after which the station goes on run their body through
// it: the preparation of a topic and its copy, the cut topic list, the
// question, its wording, the answer entry and its key handlers, the checking,
// the question loop, the protocol record and the deletion of the working
// file. Elsewhere the trap would change nothing: the screens before a test
// run while it is disarmed, drawing at fixed places cannot fail, and the
// topic choice takes its own errors.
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

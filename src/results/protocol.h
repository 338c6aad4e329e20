// The results protocol: one line per finished test appended to PROTOCOL.QZ,
// "MM-DD-YYYYHH:MM:SS/surname/groupfaculty rating/" and CR LF, on disk
// before the final screen. A record that cannot be written beeps through the
// error trap and leaves its reason in protocolProblem, which the final screen
// shows so the supervisor can note the result by hand.
#pragma once

#include "state/file_numbers.h"
#include "state/station.h"

namespace testoria {

inline constexpr const char* protocolFileName = "PROTOCOL.QZ";

void appendProtocolRecord(Station& st);

// The warning that the last record was not written, on the rows of the work
// area the final screen leaves empty; nothing when it was written.
void showProtocolWarning(Station& st);

}  // namespace testoria

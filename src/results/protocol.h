// The results protocol: one line per finished test appended to PROTOCOL.QZ,
// "MM-DD-YYYYHH:MM:SS/surname/groupfaculty rating/" and CR LF, on disk
// before the final screen. A record that cannot be written beeps through the
// error trap and leaves its reason in protocolProblem, which the final screen
// shows so the supervisor can note the result by hand. A record that could
// not have the file's lock in time (another station held it) is kept in the
// working folder and appended later; the final screen says it is not yet
// written, and nothing more is asked of the supervisor.
#pragma once

#include <string>
#include <string_view>

#include "state/file_numbers.h"
#include "state/station.h"

namespace testoria {

inline constexpr const char* protocolFileName = "PROTOCOL.QZ";

// The record of `student` with `rating`, without its line end;
// `dateAndTime` "MM-DD-YYYYHH:MM:SS".
std::string protocolRecord(std::string_view dateAndTime, const StudentRegistration& student,
                           const Rating& rating);
void appendProtocolRecord(Station& st);

// The warning that the last record was not written, or not yet, on the rows
// of the work area the final screen leaves empty; nothing when it was written.
void showProtocolWarning(Station& st);

// Appends what earlier appends kept for later, to PROTOCOL.QZ and to the
// journal, when their files are free at once (the station's start). Never
// fails: what cannot be appended stays kept.
void appendKeptRecords(Station& st);

}  // namespace testoria

// Errors of the content readers: the first character a reader branches on
// (an empty line has none), numbers that must fit 16 bits, and the note of
// why a topic file was rejected.
#pragma once

#include <string>

#include "console/console.h"
#include "state/guarded.h"
#include "state/station.h"
#include "text/station_error.h"

namespace testoria {

// The first character of a line just read from file `fileNumber`. An empty
// line has none: an error naming the file and the line.
inline char testedFirstCharacter(Console& c, int fileNumber, const std::string& line) {
    if (line.empty())
        throw StationError(errors::illegalFunctionCall, "Empty line", c.files().name(fileNumber),
                           c.files().lineNumber(fileNumber));
    return line[0];
}

// Runs `body`; an error that names no file is given the file and line that
// file `fileNumber` has reached, so the report says where the bad value stood.
template <typename Body>
auto locatedIn(Console& c, int fileNumber, Body&& body) {
    try {
        return body();
    } catch (const StationError& e) {
        if (!e.file().empty()) throw;
        throw StationError(e.number(), e.description(), c.files().name(fileNumber),
                           c.files().lineNumber(fileNumber));
    }
}

// guarded, noting the first error of a topic's preparation in topicProblem
// before the trap takes it.
template <typename Body>
void guardedTopic(Station& st, Body&& body) {
    guarded(st, [&] {
        try {
            body();
        } catch (const StationError& e) {
            if (st.state.trapArmed && st.state.topicProblem.empty()) st.state.topicProblem = e.what();
            throw;
        }
    });
}

}  // namespace testoria

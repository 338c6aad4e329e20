// Errors of the content readers: the first character a reader branches on
// (an empty line has none) and the note of why a topic file was rejected;
// locatedIn (console/located_error.h) gives an error its file and line.
#pragma once

#include <string>

#include "console/console.h"
#include "console/located_error.h"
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

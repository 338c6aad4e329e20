// An error given the place it stood: the file and line that a numbered text
// file has reached, for an error raised by code that knows neither.
#pragma once

#include "console/console.h"
#include "text/station_error.h"

namespace testoria {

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

}  // namespace testoria

/*
 * Builds the what() text once, at construction, leaving out the file when empty and the line when
 * not positive.
 */
#include "text/station_error.h"

namespace testoria {

static std::string composeMessage(int number, const std::string& description, const std::string& file,
                                  long line) {
    std::string m = description;
    if (!file.empty()) {
        m += " (" + file;
        if (line > 0) m += ", line " + std::to_string(line);
        m += ")";
    }
    m += ", error " + std::to_string(number);
    return m;
}

// The base is initialised first, so composeMessage reads description and file before the members
// move them away.
StationError::StationError(int number, std::string description, std::string file, long line)
    : std::runtime_error(composeMessage(number, description, file, line)),
      number_(number),
      description_(std::move(description)),
      file_(std::move(file)),
      line_(line) {}

}  // namespace testoria

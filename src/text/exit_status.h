// The program's exit statuses, for the station and every tool alike.
#pragma once

namespace testoria {

inline constexpr int exitSuccess = 0;     // done, and nothing wrong found
inline constexpr int exitError = 1;       // an error, or errors found in what was read
inline constexpr int exitUsage = 2;       // a wrong command line
inline constexpr int exitUnreadable = 2;  // what the tool was to read cannot be read at all

}  // namespace testoria

// A station error as the teacher tools word it in a message.
#pragma once

#include <string>

#include "text/station_error.h"

namespace testoria {

// The station's description of the error as UTF-8, first letter in lower
// case, in the teacher's language where the catalog has it.
std::string describe(const StationError& e);

}  // namespace testoria

// `testoria --help`: the synopsis, then every option with what it does in the
// teacher's language, wrapped to 79 columns. The manual page testoria(1)
// describes every option named here.
#pragma once

#include <string>

namespace testoria {

std::string helpText();

}  // namespace testoria

// The command line of the teachers' and supervisors' tools:
//
//   testoria --check [DIR]    check the content files in DIR (default: the current directory)
//   testoria --report [DIR]   DIR/PROTOCOL.QZ as UTF-8 CSV on standard output
//   testoria --help | --version
//
// `--dir DIR` and `--soft-blink` alone are the station's own command line and
// are left to it.
#pragma once

#include <iosfwd>
#include <optional>

namespace testoria {

inline constexpr const char* testoriaVersion = "1.0.0";

// Runs the tool the command line asks for and returns its exit status (2 for
// an unknown option or a wrong use of one, with one line on `err`); nothing
// when the command line starts the station.
std::optional<int> runCommandLineTool(int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err);

}  // namespace testoria

// An unnamed file in the temporary folder (TMPDIR, else /tmp) for what a
// tool holds on disk rather than in memory: readable and writable by its
// owner alone, with no name anyone could open or replace, and gone with
// the last descriptor, however the program ends.
#pragma once

#include <string>

namespace testoria {

struct ScratchFile {
    int fd = -1;         // -1 when it cannot be made
    std::string folder;  // where it is (or was to be) made
    std::string problem;
};

// A new scratch file; the caller closes its descriptor.
ScratchFile openScratchFile();

}  // namespace testoria

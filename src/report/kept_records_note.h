// What --report and --stats say of the records a station could not append in
// time (another station held the file's lock) and kept in a working folder
// to append later: how many wait for the file, so the teacher knows the file
// is not yet complete.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace testoria {

// The records kept for `file` in the working folders its stations use: the
// group's, inside the file's folder, under a set-group-ID install, and the
// user's own.
int keptRecordCount(const std::filesystem::path& file);

// One line on `err` when records wait for `file`; nothing when none do.
void noteKeptRecords(const std::filesystem::path& file, std::ostream& err);

}  // namespace testoria

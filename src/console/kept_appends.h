// Appends kept for later: what a station could not append to a shared file
// (PROTOCOL.QZ, JOURNAL.CSV) because another station held the file's lock
// for longer than the station waits. Each is one file of the working
// folder, out of the student's reach like the working files, named so that
// the oldest sorts first: KEPT-<time>-<process>-<letters>.QZ. It names the
// file it is meant for, the header that file starts with when it is empty,
// and the bytes to append. The next station to append to that file, or to
// start, appends the kept ones first, oldest first, whole, and removes them.
//
// An entry is made under a temporary name and renamed when it is complete,
// so a reader never sees half of one. The file an entry is meant for is only
// ever compared with the file being appended to, never opened by its name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testoria {

struct KeptAppend {
    std::filesystem::path entry;  // the entry's own file
    std::string header;           // written first when the file is empty
    std::string bytes;            // what is appended
};

// How a file is named in the entries: its folder as it really is, and its name.
std::filesystem::path keptAppendTarget(const std::filesystem::path& file);

// Keeps `bytes` for `target` (a keptAppendTarget) in `folder`; a
// StationError when the entry cannot be made.
void keepAppend(const std::filesystem::path& folder, const std::filesystem::path& target,
                std::string_view header, std::string_view bytes);

// The entries of `folder` kept for `target`, oldest first. Entries that
// cannot be read, or are not whole, are passed over.
std::vector<KeptAppend> keptAppends(const std::filesystem::path& folder, const std::filesystem::path& target);

// How many there are, without reading more than their first lines.
int keptAppendCount(const std::filesystem::path& folder, const std::filesystem::path& target);

// Removes an entry once it has been appended.
void forgetKeptAppend(const KeptAppend& kept);

}  // namespace testoria

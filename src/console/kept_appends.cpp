/*
 * Stores appends that have to wait as single files in a folder and finds them again by target.
 * keepAppend() writes the text under a temporary name, syncs it and renames it to a name that
 * begins with the time; keptAppends() lists the folder, sorts by name and keeps what parseEntry()
 * accepts for the target. Targets are compared as text, so both sides should name theirs through
 * keptAppendTarget(). The functions that touch entries hold the station's group and a FileWait
 * until they return or throw.
 */
#include "console/kept_appends.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "console/file_opening.h"
#include "console/group_access.h"
#include "text/station_error.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view entryPrefix = "KEPT-";
constexpr std::string_view entrySuffix = ".QZ";
// The leading dot keeps an unfinished file from passing isEntryName(), so a listing skips it.
constexpr std::string_view madeName = ".KEPT-XXXXXX";
constexpr std::string_view firstLine = "testoria kept append\n";

// Nanoseconds of the wall clock, never the same twice in one process, so a
// process's own entries sort in the order it made them.
unsigned long long entryTime() {
    static unsigned long long last = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long t = static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL +
                           static_cast<unsigned long long>(now.tv_nsec);
    // When the clock stands still or is set back, the last value plus one is used: after 1000, a
    // reading of 990 gives 1001.
    last = std::max(t, last + 1);
    return last;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the text; the loop goes on with the rest. On failure errno
        // is left for the caller.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

[[noreturn]] void cannotKeep(int err, const fs::path& where) {
    throw StationError(errors::pathAccessError,
                       std::string("Cannot keep a record for later: ") + std::strerror(err), where.string());
}

// An entry's text: the target, the header's and the bytes' sizes, then both.
// Nothing when the text is not one whole entry.
std::optional<KeptAppend> parseEntry(const std::string& text, const fs::path& target) {
    if (!std::string_view(text).starts_with(firstLine)) return std::nullopt;
    std::size_t pos = firstLine.size();
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos || text.compare(pos, nl - pos, target.string()) != 0) return std::nullopt;
    pos = nl + 1;
    nl = text.find('\n', pos);
    if (nl == std::string::npos) return std::nullopt;
    unsigned long long headerSize = 0, bytesSize = 0;
    char extra = 0;
    // The %c catches anything after the second number: "3 10" converts two items and passes, "3
    // 10x" converts three and is refused.
    if (std::sscanf(text.substr(pos, nl - pos).c_str(), "%llu %llu%c", &headerSize, &bytesSize, &extra) != 2)
        return std::nullopt;
    pos = nl + 1;
    // The sizes must account for the whole remainder: "3 10" needs exactly 13 bytes after its
    // line, so a file cut short is refused.
    if (text.size() - pos != headerSize + bytesSize) return std::nullopt;
    KeptAppend kept;
    kept.header = text.substr(pos, headerSize);
    kept.bytes = text.substr(pos + headerSize);
    return kept;
}

bool isEntryName(std::string_view name) {
    // Strictly longer than both parts together, so "KEPT-.QZ", with nothing between them, is no
    // entry.
    return name.size() > entryPrefix.size() + entrySuffix.size() && name.starts_with(entryPrefix) &&
           name.ends_with(entrySuffix);
}

}  // namespace

fs::path keptAppendTarget(const fs::path& file) {
    std::error_code ec;
    // Only the folder is resolved, so two routes to it through links give the same text; the
    // file's own name stays as given. The folder need not exist yet.
    fs::path folder = fs::weakly_canonical(fs::absolute(file, ec).parent_path(), ec);
    return folder / file.filename();
}

void keepAppend(const fs::path& folder, const fs::path& target, std::string_view header,
                std::string_view bytes) {
    GroupRaised raised;
    FileWait wait;
    // Made in the same folder, so the rename stays within one file system. mkostemp() replaces the
    // X's in this string itself.
    std::string made = (folder / madeName).string();
    int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) cannotKeep(errno, folder);
    // Read by the other students' stations, which append it; the folder is
    // closed to the students themselves.
    if (groupAccessActive()) ::fchmod(fd, 0640);
    std::string text(firstLine);
    text +=
        target.string() + "\n" + std::to_string(header.size()) + " " + std::to_string(bytes.size()) + "\n";
    text += header;
    text += bytes;
    char name[96];
    // Twenty digits with leading zeros hold the largest value, so sorting the names as text sorts
    // the times as numbers. The six letters from mkostemp() help to keep names apart when time and
    // process number agree.
    std::snprintf(name, sizeof name, "%.*s%020llu-%ld-%s%.*s", static_cast<int>(entryPrefix.size()),
                  entryPrefix.data(), entryTime(), static_cast<long>(::getpid()),
                  made.c_str() + made.size() - 6, static_cast<int>(entrySuffix.size()), entrySuffix.data());
    const fs::path final = folder / name;
    int err = 0;
    // Synced before the rename, so the final name does not appear ahead of its contents. The error
    // is saved at once because close() and unlink() may change errno.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) err = errno;
    ::close(fd);
    if (!err && ::rename(made.c_str(), final.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(made.c_str());
        cannotKeep(err, folder);
    }
    // The rename on disk too, so a power cut does not take the entry back.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::vector<KeptAppend> keptAppends(const fs::path& folder, const fs::path& target) {
    GroupRaised raised;
    FileWait wait;
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (isEntryName(entry->d_name)) names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    // readdir() promises no order.
    std::sort(names.begin(), names.end());
    std::vector<KeptAppend> found;
    for (const auto& name : names) {
        const fs::path path = folder / name;
        try {
            if (auto kept = parseEntry(readRegularFile(path, name), target)) {
                // Set here because parseEntry() sees only the text; forgetKeptAppend() removes the
                // file by this path.
                kept->entry = path;
                found.push_back(std::move(*kept));
            }
        } catch (const StationError&) {
            // Gone meanwhile (appended by another station), or not ours to read.
        }
    }
    return found;
}

int keptAppendCount(const fs::path& folder, const fs::path& target) {
    // Counts what keptAppends() returns, so damaged entries and those for other targets are left
    // out.
    return static_cast<int>(keptAppends(folder, target).size());
}

// To be called only after the bytes are appended: removing the entry first would lose them if the
// append failed. An entry already gone is no error.
void forgetKeptAppend(const KeptAppend& kept) {
    GroupRaised raised;
    FileWait wait;
    ::unlink(kept.entry.c_str());
}

}  // namespace testoria

// Opening a file of the content directory without trusting what stands under
// its name. Nothing waits on it (O_NONBLOCK: a FIFO or a device opens at once
// and is then refused), nothing is written through a symbolic link
// (O_NOFOLLOW: a dangling one creates nothing), and only a regular file is
// taken (fstat): anything else is a StationError naming the file, "not a
// regular file". A file to read that is larger than maxReadBytes is refused
// as well, so no content file can hold the station in an endless read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testoria {

inline constexpr std::int64_t maxReadBytes = 64LL * 1024 * 1024;

enum class FileAccess {
    read,    // an existing file
    create,  // created or emptied, for writing
    append,  // created when missing, written at its end, readable (the last byte)
};

// The open descriptor (close-on-exec); `name` is the file as the caller
// knows it, for the error.
int openRegularFile(const std::filesystem::path& path, FileAccess access, const std::string& name);

// The whole of a regular file, opened for reading as above.
std::string readRegularFile(const std::filesystem::path& path, const std::string& name);

// The StationError for a failed file call's errno.
[[noreturn]] void throwFileError(int err, const std::string& name, bool reading);

// A call on a file (opening, looking up, reading, writing, syncing) can wait
// as long as the disk under it does: a network share that stops answering
// holds it for good. FileWait marks such a call for its length; the terminal
// backend sets, through watchFileWaits, what is told at its begin and end, so
// that the station can still be ended from outside while it waits.
struct FileWaitWatch {
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
};
void watchFileWaits(FileWaitWatch watch);

class FileWait {
public:
    FileWait();
    ~FileWait();
    FileWait(const FileWait&) = delete;
    FileWait& operator=(const FileWait&) = delete;
};

}  // namespace testoria

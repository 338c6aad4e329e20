// A large content file read into room of its size at once, in parts on
// threads. What a large read costs is mostly the first touch of each page
// of fresh memory the bytes go to (for the largest topic, 10.7 MB, 7-10 ms
// on one thread, 4 on four); each thread reads its part with pread and so
// touches its own pages, at the same time as the others. The bytes
// are those one read of the file gives: should the file shrink or grow
// meanwhile, it is read again from its start, as readRegularFile reads it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

#include "check/check_support.h"
#include "console/file_opening.h"

namespace testoria::check {

namespace {

// Closes the descriptor however the read ends.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

// Reads `size` bytes at `offset` into `to`: 0 when all came, else errno, or
// -1 when the file ended first.
int readPart(int fd, char* to, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return -1;
        to += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

}  // namespace

SharedText readWholeFile(const std::filesystem::path& path, const std::string& name,
                         const WorkSharing& sharing) {
    {
        const OpenFile file{openRegularFile(path, FileAccess::read, name)};
        FileWait wait;
        struct stat info {};
        const std::size_t size =
            ::fstat(file.fd, &info) == 0 && info.st_size > 0 && info.st_size <= maxReadBytes
                ? static_cast<std::size_t>(info.st_size)
                : 0;
        // Beyond four at once, the threads mostly wait on each other for the
        // kernel's lists of pages.
        constexpr std::size_t mostParts = 4;
        const std::size_t parts = std::min(sharing.parts(size, sharing.leastBytes), mostParts);
        if (parts >= 2) {
            auto room = std::make_unique_for_overwrite<char[]>(size);
            std::atomic<int> failed{0};
            onThreads(parts, [&](std::size_t k) {
                const std::size_t from = size / parts * k,
                                  to = k + 1 == parts ? size : size / parts * (k + 1);
                if (const int err = readPart(file.fd, room.get() + from, to - from, static_cast<off_t>(from)))
                    failed = err;
            });
            const int err = failed;
            if (err > 0) throwFileError(err, name, true);
            char more = 0;
            if (err == 0 && ::pread(file.fd, &more, 1, static_cast<off_t>(size)) == 0) {
                const char* bytes = room.get();
                return SharedText(std::shared_ptr<const char[]>(std::move(room)), bytes, size);
            }
        }
    }
    // A small file, or one that changed while it was read.
    return SharedText(readRegularFile(path, name));
}

}  // namespace testoria::check

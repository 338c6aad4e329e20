#include "console/file_opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/group_access.h"
#include "text/station_error.h"

namespace testoria {

namespace {

[[noreturn]] void notRegular(const std::string& name) {
    throw StationError(errors::pathAccessError, "Path/File access error: not a regular file", name);
}

}  // namespace

void throwFileError(int err, const std::string& name, bool reading) {
    switch (err) {
        case ENOENT:
            if (reading) throw StationError(errors::fileNotFound, "File not found", name);
            throw StationError(errors::pathNotFound, "Path not found", name);
        case EACCES:
        case EPERM:
        case EROFS:
            throw StationError(errors::permissionDenied, "Permission denied", name);
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            throw StationError(errors::diskFull, "Disk full", name);
        case ELOOP:   // a symbolic link where none may be followed
        case EISDIR:  // a folder
        case ENXIO:   // a FIFO without a reader, a socket, a device without its driver
            notRegular(name);
        default:
            throw StationError(errors::pathAccessError, "Path/File access error", name);
    }
}

namespace {

FileWaitWatch fileWaitWatch;

}  // namespace

void watchFileWaits(FileWaitWatch watch) {
    fileWaitWatch = watch;
}

FileWait::FileWait() {
    if (fileWaitWatch.begin) fileWaitWatch.begin();
}

FileWait::~FileWait() {
    if (fileWaitWatch.end) fileWaitWatch.end();
}

int openRegularFile(const std::filesystem::path& path, FileAccess access, const std::string& name) {
    FileWait wait;
    int flags = O_NONBLOCK | O_CLOEXEC;
    switch (access) {
        case FileAccess::read:
            flags |= O_RDONLY;
            break;
        case FileAccess::create:
            flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
            break;
        case FileAccess::append:
            flags |= O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW;
            break;
    }
    // Installed set-group-ID, every student's station appends to the same
    // protocol through the station's group.
    const mode_t mode = groupAccessActive() ? 0660 : 0644;
    int fd = ::open(path.c_str(), flags, mode);
    // A file the station may write but not read is still appended to; only
    // its last byte goes unchecked.
    if (fd < 0 && errno == EACCES && access == FileAccess::append)
        fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY, mode);
    if (fd < 0) throwFileError(errno, name, access == FileAccess::read);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        notRegular(name);
    }
    if (access == FileAccess::read && info.st_size > maxReadBytes) {
        ::close(fd);
        throw StationError(errors::pathAccessError, "Path/File access error: larger than 64 MB", name);
    }
    return fd;
}

std::string readRegularFile(const std::filesystem::path& path, const std::string& name) {
    int fd = openRegularFile(path, FileAccess::read, name);
    FileWait wait;
    std::string bytes;
    // Room for the size the file has now (it may still grow or shrink).
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= maxReadBytes)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throwFileError(err, name, true);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::int64_t>(bytes.size()) > maxReadBytes) {
            ::close(fd);
            throw StationError(errors::pathAccessError, "Path/File access error: larger than 64 MB", name);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace testoria

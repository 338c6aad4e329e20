/*
 * Reads and writes files in pieces and keeps a failure as text in problem_, where later calls find
 * it and refuse to go on. Input comes from a stream, from standard input or from a regular file,
 * and a running total holds it to the size bound. Scratch bytes are written first and then
 * replayed from the start. An output file is collected under a temporary name until commit() puts
 * it in place; if commit() is not reached, the destructor removes it.
 */
#include "banks/bank_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/file_opening.h"
#include "messages/error_text.h"
#include "messages/translate.h"
#include "text/station_error.h"

namespace testoria {

namespace fs = std::filesystem;

// A given stream wins over the path, even over "-". own_ is set just for a descriptor opened here,
// so the destructor leaves standard input open.
bool InputFile::open(const fs::path& path, std::istream* stream) {
    if (stream) {
        stream_ = stream;
        return true;
    }
    if (path == standardStream) {
        fd_ = STDIN_FILENO;
        return true;
    }
    try {
        fd_ = openRegularFile(path, FileAccess::read, path.string());
    } catch (const StationError& e) {
        problem_ = describe(e);
        return false;
    }
    own_ = true;
    return true;
}

InputFile::~InputFile() {
    if (own_ && fd_ >= 0) ::close(fd_);
}

long InputFile::read(char* buffer, std::size_t size) {
    // Once problem_ is set, a stream reader falls through to the check on fd_ below, which is
    // still -1, and so keeps answering -1.
    if (stream_ && problem_.empty()) {
        stream_->read(buffer, static_cast<std::streamsize>(size));
        auto n = static_cast<long>(stream_->gcount());
        if (n == 0 && stream_->bad()) problem_ = tr("the standard input cannot be read");
        total_ += n;
        if (total_ > maxReadBytes) problem_ = trf("larger than {1} MiB", maxReadBytes / (1024 * 1024));
        return problem_.empty() ? n : -1;
    }
    if (fd_ < 0 || !problem_.empty()) return -1;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem_ = std::strerror(errno);
            return -1;
        }
        total_ += n;
        // The piece that crosses the bound is not handed on: the caller gets -1 in its place,
        // although the bytes are already in its buffer.
        if (total_ > maxReadBytes) {
            problem_ = trf("larger than {1} MiB", maxReadBytes / (1024 * 1024));
            return -1;
        }
        return static_cast<long>(n);
    }
}

ScratchBytes::ScratchBytes() : file_(std::tmpfile()) {
    if (!file_) fail();
}

void ScratchBytes::fail() {
    // The first problem is kept. The callers set errno to 0 before their calls, so an old error is
    // not reported; if a call fails without setting it, EIO stands in.
    if (problem_.empty()) problem_ = std::strerror(errno != 0 ? errno : EIO);
}

ScratchBytes::~ScratchBytes() {
    if (file_) std::fclose(file_);
}

bool ScratchBytes::write(std::string_view bytes) {
    if (!ok()) return false;
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
    return ok();
}

bool ScratchBytes::replay(const std::function<bool(std::string_view)>& piece) {
    if (!ok()) return false;
    errno = 0;
    // The stream switches from writing to reading here, which C allows only after a flush or a
    // seek; the seek also goes back to the first byte.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        fail();
        return false;
    }
    char buffer[65536];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, file_);
        // A refusal by `piece` ends the replay with false but sets no problem, so ok() tells it
        // from a read error.
        if (n > 0 && !piece(std::string_view(buffer, n))) return false;
        if (n < sizeof buffer) {
            if (std::ferror(file_) != 0) fail();
            return ok();
        }
    }
}

PendingFile::PendingFile(fs::path target) : target_(std::move(target)) {
    temporary_ = target_;
    // For "bank.txt" and process 4711 this gives "bank.txt.new-4711" in the same directory, as a
    // rename cannot cross file systems. O_EXCL makes the open fail if the name is taken, and with
    // fd_ at -1 the destructor does not unlink that other file.
    temporary_ += ".new-" + std::to_string(::getpid());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) problem_ = std::strerror(errno);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
    }
}

bool PendingFile::write(std::string_view bytes) {
    // A write may take fewer bytes than asked, so the loop goes on with the rest; a result of 0 is
    // reported as a full disk instead of being tried for ever.
    while (fd_ >= 0 && problem_.empty() && !bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem_ = std::strerror(n < 0 ? errno : ENOSPC);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return fd_ >= 0 && problem_.empty();
}

bool PendingFile::commit(bool replace) {
    if (fd_ < 0 || !problem_.empty()) return false;
    // The content reaches the disk before the name points to it. On failure fd_ stays set, so the
    // destructor closes and removes the temporary file.
    if (::fsync(fd_) != 0) {
        problem_ = std::strerror(errno);
        return false;
    }
    int fd = fd_;
    // From here the destructor does nothing, so it cannot close the descriptor twice; the failing
    // paths below unlink the temporary file themselves.
    fd_ = -1;
    if (::close(fd) != 0) {
        problem_ = std::strerror(errno);
        ::unlink(temporary_.c_str());
        return false;
    }
    // Without --force the file is put in place only where nothing stands.
    int done = replace
                   ? ::rename(temporary_.c_str(), target_.c_str())
                   : ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE);
    if (done != 0 && !replace && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without that rename: a hard link refuses an existing name as well.
        done = ::link(temporary_.c_str(), target_.c_str());
        if (done == 0) ::unlink(temporary_.c_str());
    }
    if (done != 0) {
        // The message is taken before the unlink, which may change errno.
        problem_ = errno == EEXIST ? tr("the file exists (--force replaces it)") : std::strerror(errno);
        ::unlink(temporary_.c_str());
        return false;
    }
    return true;
}

bool standsThere(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileSizeLimitAsError::FileSizeLimitAsError() : previous_(std::signal(SIGXFSZ, SIG_IGN)) {}

FileSizeLimitAsError::~FileSizeLimitAsError() {
    // SIG_ERR means the earlier call failed and gave no handler to put back, so the default action
    // is set.
    std::signal(SIGXFSZ, previous_ == SIG_ERR ? SIG_DFL : previous_);
}

}  // namespace testoria

#include "watch/journal_follower.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace testoria {

namespace {

// How far each step back reaches, and how much of the file before the read
// end is kept to see that it was not changed under the follower: the last
// line read, up to this length.
constexpr long long stepBack = 64 * 1024;
constexpr long long tailLength = 4096;

class Descriptor {
public:
    explicit Descriptor(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string readAt(int fd, long long offset, long long length) {
    std::string bytes(static_cast<std::size_t>(std::max(0LL, length)), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, bytes.size() - got, offset + static_cast<long long>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// The time of the first row among the whole lines of `block`, and where its
// line starts; nothing when the block holds no whole row.
bool firstRowTime(std::string& block, std::size_t from, std::string& time, std::size_t& lineStart) {
    JournalRow row;
    std::vector<std::string_view> scratch;
    std::string why;
    std::size_t p = from;
    while (true) {
        const std::size_t nl = block.find('\n', p);
        if (nl == std::string::npos) return false;
        std::size_t end = nl;
        if (end > p && block[end - 1] == '\r') --end;
        if (parseJournalLine(block.data() + p, block.data() + end, row, scratch, why) == LineVerdict::row) {
            time = row[timeColumn];
            lineStart = p;
            return true;
        }
        p = nl + 1;
    }
}

}  // namespace

JournalFollower::JournalFollower(std::filesystem::path file, std::string since)
    : file_(std::move(file)), since_(std::move(since)) {}

long long JournalFollower::startingPoint(int fd, long long size) {
    if (since_.empty()) return 0;
    long long end = size;
    while (end > 0) {
        const long long begin = std::max(0LL, end - stepBack);
        std::string block = readAt(fd, begin, std::min(size, end + stepBack) - begin);
        bytesRead_ += static_cast<long long>(block.size());
        // A block that starts inside a line begins its rows after it.
        std::size_t from = 0;
        if (begin > 0) {
            const std::size_t nl = block.find('\n');
            if (nl == std::string::npos) {
                end = begin;
                continue;
            }
            from = nl + 1;
        }
        std::string time;
        std::size_t lineStart = 0;
        if (firstRowTime(block, from, time, lineStart) && time.substr(0, since_.size()) < since_)
            return begin + static_cast<long long>(lineStart);
        end = begin;
    }
    return 0;
}

bool JournalFollower::sameTail(int fd) const {
    const long long length = static_cast<long long>(tail_.size());
    return readAt(fd, offset_ - length, length) == tail_;
}

void JournalFollower::keepTail(int fd) {
    const long long length = std::min(offset_, tailLength);
    tail_ = readAt(fd, offset_ - length, length);
    // From the start of the last line: its test and time tell it from
    // another row of the same length.
    if (tail_.size() < 2) return;
    const std::size_t lineStart = tail_.rfind('\n', tail_.size() - 2);
    if (lineStart != std::string::npos) tail_.erase(0, lineStart + 1);
}

FollowedRows JournalFollower::follow(const std::function<void(const JournalRow&)>& onRow,
                                     const std::function<void()>& onRestart) {
    FollowedRows result;
    Descriptor fd(file_);
    const int openError = errno;
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.missing = true;
        if (fd.get() < 0 && openError != ENOENT && openError != ENOTDIR)
            result.problem = std::strerror(openError);
        else if (fd.get() >= 0)
            result.problem = "not a regular file";
        result.restarted = following_;
        following_ = false;
        if (result.restarted) onRestart();
        return result;
    }
    const long long size = info.st_size;
    if (!following_ || info.st_dev != device_ || info.st_ino != inode_ || size < offset_ ||
        !sameTail(fd.get())) {
        result.restarted = following_;
        if (result.restarted) onRestart();
        following_ = true;
        device_ = info.st_dev;
        inode_ = info.st_ino;
        offset_ = startingPoint(fd.get(), size);
        tail_.clear();
    }
    if (size == offset_) return result;
    JournalReadOptions options;
    options.startOffset = offset_;
    options.wholeLinesOnly = true;
    options.byteLimit = size - offset_;
    auto reading = readJournal(file_, options, [&](const JournalRow& row) {
        if (row[timeColumn].substr(0, since_.size()) < since_) return;  // of the rows before the start
        ++result.rows;
        onRow(row);
    });
    if (!reading) return result;
    bytesRead_ += reading->bytes;
    result.leftOut = reading->leftOut;
    offset_ = reading->endOffset;
    keepTail(fd.get());
    return result;
}

}  // namespace testoria

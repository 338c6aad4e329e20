/*
 * Packs finished tests into a buffer per topic, moves full buffers to one shared file, and later
 * replays a topic's bytes as tests. Each thread adds through its own Part without a lock; what the
 * threads share is the file, its atomic end, the failure flag, and the mutex over the list of
 * parts and the problem text. putTest and PieceReader must agree byte for byte on the layout.
 * Adding must be finished before records or forEachTest runs, since neither waits for a writer.
 */
#include "stats/test_table_spill.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace testoria {

namespace {

// A test as it lies in the file: the surname, group, faculty and time,
// each as its length (4 bytes) and its bytes; the ending and the rating + 100
// (a byte each); the number of questions (4 bytes) and, for each in the
// order asked, record * 256 + score + 100 (4 bytes: a record is below 2^20).

void putNumber(std::string& to, std::uint32_t n) {
    // Copied in the machine's own byte order, which PieceReader::number relies on when it copies
    // the bytes back.
    char bytes[sizeof n];
    std::memcpy(bytes, &n, sizeof n);
    to.append(bytes, sizeof n);
}

void putText(std::string& to, std::string_view text) {
    putNumber(to, static_cast<std::uint32_t>(text.size()));
    to += text;
}

void putTest(std::string& to, const FinishedTest& t) {
    putText(to, t.surname);
    putText(to, t.test.group);
    putText(to, t.faculty);
    putText(to, t.test.time);
    to += static_cast<char>(t.ending);
    to += static_cast<char>(t.rating - lowestRating);
    putNumber(to, static_cast<std::uint32_t>(t.test.questions.size()));
    // Record 7 with score -100 packs to 1792 and with score 100 to 1992: the shifted score, 0 to
    // 200, stays within the low byte.
    for (const HeldQuestion& q : t.test.questions)
        putNumber(to, static_cast<std::uint32_t>(q.record) << 8 | static_cast<std::uint32_t>(q.score + 100));
}

// Reads tests back from a piece; false when it ends inside one.
class PieceReader {
public:
    explicit PieceReader(std::string_view piece) : rest_(piece) {}
    bool atEnd() const { return rest_.empty(); }
    bool test(TestScores& t) {
        std::uint32_t questions = 0;
        if (!text(t.surname) || !text(t.group) || !text(t.faculty) || !text(t.time) || rest_.size() < 2)
            return false;
        t.ending = static_cast<TestEnding>(static_cast<unsigned char>(rest_[0]));
        // Through unsigned char, since a plain char may be signed: a rating of 50 is stored as
        // 150, which would otherwise come back as -106.
        t.rating = static_cast<unsigned char>(rest_[1]) + lowestRating;
        rest_.remove_prefix(2);
        // The count is checked against the bytes left before the resize, so a damaged one cannot
        // ask for a huge vector, and number(packed) below cannot run short.
        if (!number(questions) || rest_.size() / 4 < questions) return false;
        t.scores.resize(questions);
        for (auto& [record, score] : t.scores) {
            std::uint32_t packed = 0;
            number(packed);
            record = static_cast<int>(packed >> 8);
            score = static_cast<int>(packed & 0xFF) - 100;
        }
        return true;
    }

private:
    bool number(std::uint32_t& n) {
        if (rest_.size() < sizeof n) return false;
        std::memcpy(&n, rest_.data(), sizeof n);
        rest_.remove_prefix(sizeof n);
        return true;
    }
    bool text(std::string& to) {
        std::uint32_t length = 0;
        if (!number(length) || rest_.size() < length) return false;
        to.assign(rest_.data(), length);
        rest_.remove_prefix(length);
        return true;
    }
    std::string_view rest_;
};

}  // namespace

TestTableSpill::TestTableSpill(int fd, std::size_t pieceBytes, std::size_t heldBytes)
    : fd_(fd), pieceBytes_(pieceBytes), heldBytes_(heldBytes) {}

TestTableSpill::~TestTableSpill() {
    if (fd_ >= 0) ::close(fd_);
}

TestTableSpill::Part& TestTableSpill::part() {
    std::lock_guard lock(mutex_);
    // A deque leaves references to earlier parts valid as it grows. The Part is made here because
    // its constructor is private, closed to the container.
    return parts_.emplace_back(Part(*this));
}

// Always false, for the caller to return.
bool TestTableSpill::failed(int error) {
    // Takes the mutex, so no caller may already hold it. The first reason is kept; later failures
    // don't replace it.
    std::lock_guard lock(mutex_);
    if (problem_.empty()) problem_ = std::strerror(error != 0 ? error : EIO);
    failed_ = true;
    return false;
}

std::string TestTableSpill::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void TestTableSpill::Part::writeOut(Topic& topic, bool release) {
    const std::size_t size = topic.held.size();
    // Reserves a range of its own for this piece: with the end at 1000, pieces of 300 and 200
    // bytes get 1000 and 1300. pwrite then needs no shared file position.
    const off_t at = spill_.end_.fetch_add(static_cast<off_t>(size));
    for (std::size_t done = 0; done < size;) {
        const ssize_t n =
            ::pwrite(spill_.fd_, topic.held.data() + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing would take nothing again: the disk is full.
        if (n <= 0) {
            spill_.failed(n == 0 ? ENOSPC : errno);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Listed even after a failed write, but failed_ then stops forEachTest before it looks at any
    // piece.
    topic.pieces.emplace_back(at, size);
    held_ -= size;
    if (release)
        topic.held = std::string();
    else
        topic.held.clear();
}

void TestTableSpill::Part::add(const std::string& topicFile, const FinishedTest& test) {
    if (spill_.failed_) return;
    for (const HeldQuestion& q : test.test.questions) {
        const auto record = static_cast<std::size_t>(q.record);
        if (record >= asked_.size()) asked_.resize(record + 1);
        asked_[record] = true;
    }
    auto it = topics_.find(topicFile);
    if (it == topics_.end()) it = topics_.emplace(topicFile, Topic{}).first;
    Topic& topic = it->second;
    const std::size_t before = topic.held.size();
    putTest(topic.held, test);
    held_ += topic.held.size() - before;
    // Checked only after a whole test is appended, so no test is split between pieces. With the
    // usual sizes each buffer is then below 64 KiB, so passing the 4 MiB bound below takes at
    // least 65 topics.
    if (topic.held.size() >= spill_.pieceBytes_) writeOut(topic, false);
    if (held_ > spill_.heldBytes_)
        for (auto& [file, other] : topics_)
            if (!other.held.empty()) writeOut(other, true);
}

std::vector<int> TestTableSpill::records() const {
    std::lock_guard lock(mutex_);
    std::vector<bool> asked;
    for (const Part& p : parts_) {
        if (p.asked_.size() > asked.size()) asked.resize(p.asked_.size());
        for (std::size_t r = 0; r < p.asked_.size(); ++r)
            if (p.asked_[r]) asked[r] = true;
    }
    // Walking the merged flags by index gives ascending order and each record once.
    std::vector<int> records;
    for (std::size_t r = 0; r < asked.size(); ++r)
        if (asked[r]) records.push_back(static_cast<int>(r));
    return records;
}

bool TestTableSpill::readPiece(off_t offset, std::size_t size, std::string& piece) {
    piece.resize(size);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd_, piece.data() + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means the file ends before the piece does.
        if (n <= 0) return failed(n == 0 ? EIO : errno);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TestTableSpill::forEachTest(const std::string& topicFile,
                                 const std::function<bool(const TestScores&)>& each) {
    if (failed_) return false;
    const Part::Topic* topic = nullptr;
    {
        // Released before the replay, because failed() locks the same mutex and would deadlock.
        std::lock_guard lock(mutex_);
        for (const Part& p : parts_)
            if (auto it = p.topics_.find(topicFile); it != p.topics_.end()) topic = &it->second;
    }
    if (!topic) return true;
    // One object is refilled for every test, so `each` must copy whatever it wants to keep.
    TestScores test;
    bool going = true;
    auto replay = [&](std::string_view piece) {
        PieceReader reader(piece);
        while (going && !reader.atEnd()) {
            if (!reader.test(test)) return failed(EIO);
            going = each(test);
        }
        return true;
    };
    std::string piece;
    for (const auto& [offset, size] : topic->pieces) {
        if (!going) return true;
        if (!readPiece(offset, size, piece) || !replay(piece)) return false;
    }
    // What is still in the buffer is newer than every piece, so it comes last; if `each` has
    // stopped, this returns true without reading.
    return replay(topic->held);
}

}  // namespace testoria

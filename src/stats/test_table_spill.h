// The table of each test (--grades) while the journal is read: every rated
// test chosen, with its scores, held in a scratch file rather than in
// memory, and read back topic by topic, each topic's tests in the order
// they came. A topic's tests gather in a buffer of their own, written to the
// file as one piece when it fills (or, when the buffers of one thread's
// topics together reach a bound, every one of them), so a topic's tests lie
// in the file as pieces in order: the memory is that of the buffers,
// whatever the journal's length; the file takes 22 bytes a test besides
// its texts, and 4 bytes a question.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "stats/held_tests.h"
#include "stats/journal_statistics.h"

namespace testoria {

class TestTableSpill {
public:
    static constexpr std::size_t usualPieceBytes = 64 * 1024;
    static constexpr std::size_t usualHeldBytes = 4 * 1024 * 1024;

    // The tests of one analysing thread, which it alone adds to: a topic's
    // tests all come to the same part.
    class Part {
    public:
        // A rated test of `topicFile`, who sat it and its scores (the surname
        // and faculty taken from its end row), after the topic's earlier ones.
        void add(const std::string& topicFile, const FinishedTest& test);

    private:
        friend class TestTableSpill;
        struct Topic {
            std::string held;                                   // not yet in the file
            std::vector<std::pair<off_t, std::size_t>> pieces;  // in the file, in order
        };
        explicit Part(TestTableSpill& spill) : spill_(spill) {}
        void writeOut(Topic& topic, bool release);

        TestTableSpill& spill_;
        std::map<std::string, Topic, std::less<>> topics_;
        std::vector<bool> asked_;  // by record
        std::size_t held_ = 0;
    };

    // On the open file `fd` (a scratch file), which it takes and closes;
    // pieces of `pieceBytes` at least, `heldBytes` held by a part at most
    // (smaller ones for tests).
    explicit TestTableSpill(int fd, std::size_t pieceBytes = usualPieceBytes,
                            std::size_t heldBytes = usualHeldBytes);
    ~TestTableSpill();
    TestTableSpill(const TestTableSpill&) = delete;
    TestTableSpill& operator=(const TestTableSpill&) = delete;

    // A new part, for one thread; it lives as long as the spill.
    Part& part();

    // Once every test is in: the records that the tests asked, in ascending
    // order; `each` for every test of the topic, in the order they came,
    // until it returns false. False when the file cannot be read back.
    std::vector<int> records() const;
    bool forEachTest(const std::string& topicFile, const std::function<bool(const TestScores&)>& each);

    // False once a piece could not be written or read: the table is not
    // whole, for the reason given.
    bool ok() const { return !failed_; }
    std::string problem() const;

private:
    bool failed(int error);
    bool readPiece(off_t offset, std::size_t size, std::string& piece);

    int fd_;
    std::size_t pieceBytes_, heldBytes_;
    std::atomic<off_t> end_{0};  // where the next piece goes
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;  // for the parts and the problem
    std::deque<Part> parts_;
    std::string problem_;
};

}  // namespace testoria

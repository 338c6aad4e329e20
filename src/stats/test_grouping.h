// A journal's rows grouped into tests, most of the work where each block is
// read. Rows of a test follow one another with other stations' rows between
// them, and a test's rows may run over many blocks, so a block's rows are
// grouped into pieces (BlockTests, on the block's reading thread) and the
// pieces joined into whole tests in file order (TestJoiner, on one thread),
// with no more work there than a look-up or two for each piece.
//
// What the joining keeps to, as a reader of the rows one by one would: a
// test's rows are held from its first question row until its end row, or
// until the same station process begins its next test (a process runs one
// test at a time, so the earlier one will never end); an end row with no
// rows held ends a test of no questions; rows of a test id after its end row
// begin a new test. A test without an end row is handed on when it is cut
// off, or, at the journal's end, in the order the tests began.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stats/held_tests.h"

namespace testoria {

// The station process that wrote a test, from its id ("host-pid-start-count-
// random", as the station makes them): the part before the start time.
// Empty for an id of another shape.
std::string_view processOf(std::string_view id);

// The rows of one test in a block that follow one another up to its end
// row, the block's end, or the first row of another test of the same
// process (which may cut the test off: the joining decides). Its views
// point into the block's rows, valid until the joining has taken the block.
struct TestPiece {
    std::string_view id;
    std::size_t processLength = 0;  // of processOf(id)
    std::vector<HeldQuestion> questions;
    // The labels of its question rows, as if the piece began its test.
    struct Labels {
        std::string_view topicFile, topicTitle, group, time;
    } labels;
    // A row after the first named a topic file other than the row before.
    bool relabelled = false;
    bool open = true;  // while the block is grouped: more of its rows may follow
    // Its end row, if the piece has it.
    bool ended = false;
    TestLabels endLabels;
    TestEnding ending = TestEnding::finished;
    int rating = 0;
    std::string student, surname, faculty;
    // The piece began its test and ends it: the joining need not hold it.
    bool whole = false;
};

// What happens where, in the block's order: a piece's first question row
// (which may begin its test) or its end row.
struct PieceEvent {
    std::uint32_t piece;
    bool isEnd;
};

class BlockTests {
public:
    // What is taken from each end row besides what every test needs.
    struct EndRowParts {
        bool student = false;  // for the first attempts
        bool names = false;    // the surname and faculty, for the table of each test
    };
    // The rows of a block; the texts they show are kept in `texts`.
    void group(const std::vector<JournalRow>& rows, TextStore& texts, EndRowParts parts);

    std::vector<TestPiece> pieces;
    std::vector<PieceEvent> events;

private:
    std::uint32_t newPiece(std::string_view id);
    std::uint32_t beginPiece(const JournalRow& r);
    void endRow(const JournalRow& r, EndRowParts parts);
    void questionRow(const JournalRow& r, TextStore& texts);

    // The open pieces by test id, and each process's latest piece (a
    // process has one open piece at most: its next test's first row ends
    // it); the views point into the block's rows.
    std::unordered_map<std::string_view, std::uint32_t> open_;
    std::unordered_map<std::string_view, std::uint32_t> byProcess_;
    // The piece of the row before, while it is open: a test's rows often
    // come one after another.
    std::string_view lastId_;
    std::uint32_t last_ = 0;
    TextStore::Known known_;
};

class TestJoiner {
public:
    using OnTest = std::function<void(FinishedTest&&)>;
    explicit TestJoiner(OnTest onTest) : onTest_(std::move(onTest)) {}

    // The next block's pieces, in file order; they are taken.
    void block(BlockTests& block);
    // The tests that never got an end row, in the order they began.
    void finish();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct OpenTest {
        long sequence = 0;
        HeldTest test;
    };
    void begin(TestPiece& piece);
    void end(TestPiece& piece);
    void handOn(HeldTest&& test);

    OnTest onTest_;
    std::unordered_map<std::string, OpenTest, Hash, std::equal_to<>> open_;
    // The latest test each process began (it may have ended since): one
    // entry a station process, however many tests it ran.
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> byProcess_;
    long sequence_ = 0;
};

}  // namespace testoria

// Reading JOURNAL.CSV, however long it has grown: a block at a time, so the
// memory it takes stays the same, on one thread or on several. Each well-formed row goes to the caller in
// file order; a line that is torn or malformed is named on the error stream
// with its line number and left out. Header lines are passed over: the first
// one, and one that a second station wrote while the file was new.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/journal_columns.h"

namespace testoria {

struct JournalRow {
    bool isEnd = false;
    // As read, UTF-8, unquoted, without the mark in front of a formula.
    std::array<std::string_view, journalColumnCount> field;
    // A question row.
    int question = 0, record = 0, score = 0, answerCount = 0;
    unsigned keyBits = 0, markBits = 0;  // bit i - 1: answer i correct, marked
    double seconds = 0;
    bool timedOut = false;
    // Digests of the wording and of the answers' texts (0 when the row has
    // none), made where the line is judged, so that a reader of many rows
    // need keep a text only when it sees a new one.
    std::uint64_t wordingDigest = 0, textsDigest = 0;
    // An end row.
    TestEnding ending = TestEnding::finished;
    int asked = 0, rating = 0;
    bool protocolWritten = false;

    std::string_view operator[](JournalColumn c) const { return field[c]; }
};

// Splits and judges one line (without its line end); the views point into
// the line, which is changed where quotes are undone. Nothing for a header
// line. False for a malformed line, with the reason in `why`.
enum class LineVerdict { row, header, malformed };
LineVerdict parseJournalLine(char* begin, char* end, JournalRow& row, std::vector<std::string_view>& scratch,
                             std::string& why);

struct JournalReading {
    long lines = 0;       // lines in the file
    long rows = 0;        // rows handed on
    long leftOut = 0;     // malformed lines
    long long bytes = 0;  // bytes read
    // Where the next reading would begin: after the last line read, or after
    // the last whole line with wholeLinesOnly.
    long long endOffset = 0;
};

struct JournalReadOptions {
    bool endRowsOnly = false;        // pass over question rows unread (a quick first pass)
    std::ostream* errors = nullptr;  // where malformed lines are named; nowhere when null
    std::string displayName{};       // the file's name in those messages
    long long byteLimit = -1;        // read no further than this (a journal that grows meanwhile)
    long long startOffset = 0;       // begin here (the start of a line), as a follower goes on
    // Leave a last line without its line end for the next reading: a station
    // may be writing it now.
    bool wholeLinesOnly = false;
    // With more than one thread, blocks of the file are read, split and
    // judged on that many threads at once, the rows and messages still
    // handed on in file order on the calling thread; the file is read up to
    // the size it had when the reading began (or byteLimit). `blockBytes`
    // sets the size of a block (0: a MiB), for tests of the seams.
    unsigned threads = 1;
    std::size_t blockBytes = 0;
};

// Reads the journal at `path`; nothing when it cannot be opened (the reason in `why`).
std::optional<JournalReading> readJournal(const std::filesystem::path& path,
                                          const JournalReadOptions& options,
                                          const std::function<void(const JournalRow&)>& onRow,
                                          std::string* why = nullptr);

}  // namespace testoria

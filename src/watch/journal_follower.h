// Following JOURNAL.CSV as stations append to it. Each look stats the file
// and reads only what has come since the last look, whole lines only (a
// station may be writing the last one), through the journal reader. The
// first look, and every look after the journal was rotated, truncated or
// replaced (another file in its place, a shorter one, or other bytes where
// the last line read ended), starts from the first row of `since`, found by
// stepping back from the end a block at a time, so a journal of years is not
// read whole; only rows of `since` on are handed on. A missing journal is an empty one that may come.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "stats/journal_reader.h"

namespace testoria {

struct FollowedRows {
    bool restarted = false;      // what was seen before no longer counts
    bool missing = false;        // there is no journal (or no regular file) now
    std::string problem;         // why a journal that is there cannot be read
    long rows = 0, leftOut = 0;  // rows of `since` on handed on; lines that are no rows
};

class JournalFollower {
public:
    // `since`: a time in the journal's form or the start of one
    // ("2026-12-25"); empty for the whole journal.
    JournalFollower(std::filesystem::path file, std::string since);

    // Looks at the journal again: `onRestart` when what was seen before no
    // longer counts (before the rows of the journal in its place), then
    // `onRow` for each row added.
    FollowedRows follow(const std::function<void(const JournalRow&)>& onRow,
                        const std::function<void()>& onRestart);

    // Bytes read so far, for the benchmark and the tests.
    long long bytesRead() const { return bytesRead_; }

private:
    // The offset of a line at or before the first row of `since`.
    long long startingPoint(int fd, long long size);
    // The bytes just before offset_ are still those read.
    bool sameTail(int fd) const;
    void keepTail(int fd);

    std::filesystem::path file_;
    std::string since_;
    bool following_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    long long offset_ = 0;
    std::string tail_;  // the last bytes before offset_
    long long bytesRead_ = 0;
};

}  // namespace testoria

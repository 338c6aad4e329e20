/*
 * Tests the journal follower on a file on disk: where the first look starts, how an unfinished
 * line is held back, and when a look starts again or finds no journal. The fixture appends raw
 * bytes, and its follow gathers test ids and counts restarts through the callbacks. Both add up
 * over all looks of a test, while the returned result describes one look.
 */
#include "watch/journal_follower.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/content_test_dir.h"
#include "support/journal_rows.h"

namespace testoria {
namespace {

struct FollowerTest : ::testing::Test {
    ContentDir dir;
    JournalTestRows rows;
    std::vector<std::string> seen;  // test ids of the rows handed on
    int restarts = 0;
    std::filesystem::path file() const { return dir.path() / "JOURNAL.CSV"; }
    // Binary mode keeps line ends as given, and the stream closes on return, so the next look
    // finds the bytes in the file.
    void append(const std::string& bytes) const {
        std::ofstream out(file(), std::ios::binary | std::ios::app);
        out << bytes;
    }
    FollowedRows follow(JournalFollower& f) {
        return f.follow([&](const JournalRow& r) { seen.emplace_back(r[testColumn]); }, [&] { ++restarts; });
    }
};

TEST_F(FollowerTest, StartsFromTheDaysRowsWithoutReadingTheWholeJournal) {
    std::string journal = journalHeaderLine();
    rows.time = "2026-12-23T15:00:00+03:00";
    for (int i = 0; i < 20000; ++i)
        journal += rows.question("old" + std::to_string(i), 1, 1, "$?", "10", 100);
    rows.time = "2026-12-24T09:00:00+03:00";
    journal += rows.question("today1", 1, 1, "$?", "10", 100) + rows.end("today1", 1, 100);
    append(journal);
    JournalFollower follower(file(), "2026-12-24");
    const FollowedRows read = follow(follower);
    EXPECT_EQ(read.rows, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"today1", "today1"}));
    // One step back reads the last 64 KB, whose first whole row is of the day before, and reading
    // then runs from that row to the end: some 128 KB in all. The older rows in that stretch are
    // dropped by their time, which leaves the two of the day.
    EXPECT_LT(follower.bytesRead(), 256 * 1024) << "of " << journal.size();
    EXPECT_GT(journal.size(), 3'000'000u);
}

TEST_F(FollowerTest, WholeLinesOnlyAndEachOnce) {
    append(journalHeaderLine() + rows.question("A", 1, 1, "$?", "10", 100));
    JournalFollower follower(file(), "");
    EXPECT_EQ(follow(follower).rows, 1);
    const std::string next = rows.question("B", 1, 1, "$?", "10", 100);
    // A piece without its line end must not be handed on, and the follower's place must stay
    // before it so that the rest completes the row.
    append(next.substr(0, 30));
    EXPECT_EQ(follow(follower).rows, 0);
    append(next.substr(30) + "a torn line\r\n");
    const FollowedRows read = follow(follower);
    EXPECT_EQ(read.rows, 1);
    EXPECT_EQ(read.leftOut, 1);
    EXPECT_EQ(follow(follower).rows, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(restarts, 0);
}

TEST_F(FollowerTest, AJournalRewrittenInPlaceLongerThanBeforeStartsAgain) {
    append(journalHeaderLine() + rows.question("A", 1, 1, "$?", "10", 100));
    JournalFollower follower(file(), "");
    follow(follower);
    // The same file, emptied and written again by another hand, now longer.
    std::filesystem::resize_file(file(), 0);
    // The file is the same and longer, so only the kept last line reveals the change: other bytes
    // now stand where the row of A was.
    append(journalHeaderLine() + rows.question("C", 1, 1, "$?", "10", 100) +
           rows.question("D", 1, 1, "$?", "10", 0));
    const FollowedRows read = follow(follower);
    EXPECT_TRUE(read.restarted);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "C", "D"}));
}

TEST_F(FollowerTest, AMissingJournalIsWaitedFor) {
    JournalFollower follower(file(), "");
    FollowedRows read = follow(follower);
    EXPECT_TRUE(read.missing);
    EXPECT_TRUE(read.problem.empty());
    EXPECT_FALSE(read.restarted);
    append(journalHeaderLine() + rows.question("A", 1, 1, "$?", "10", 100));
    read = follow(follower);
    EXPECT_FALSE(read.missing);
    EXPECT_EQ(read.rows, 1);
    std::filesystem::remove(file());
    // A directory can be opened but is no regular file, so the look gives a problem text, which a
    // plainly absent file does not.
    std::filesystem::create_directory(file());  // no regular file in its place
    read = follow(follower);
    EXPECT_TRUE(read.missing);
    EXPECT_TRUE(read.restarted);
    EXPECT_FALSE(read.problem.empty());
}

}  // namespace
}  // namespace testoria

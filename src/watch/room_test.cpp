/*
 * Feeds journal text through the real line parser into a Room and checks what comes out: the state
 * of a station, its latest test and rating, the filters and the summary. RoomFeed stands in for
 * the reader, so a test builds rows with JournalTestRows, passes them as text and then looks at
 * the room. The clock is passed in as a number and no test waits. The last test checks the time
 * conversions that the others rely on.
 */
#include "watch/room.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/journal_rows.h"
#include "watch/row_time.h"

namespace testoria {
namespace {

// Rows as the reader hands them on, from lines a station would write.
struct RoomFeed {
    Room room;
    explicit RoomFeed(RoomRules rules = {"2026-12-24", ""}) : room(std::move(rules)) {}
    // Parses a copy, because the parser gets writable pointers. Every line, the last one too, must
    // end in a newline, since its position is used without a check.
    void lines(const std::string& text) {
        std::string copy = text;
        std::vector<std::string_view> scratch;
        std::string why;
        std::size_t p = 0;
        while (p < copy.size()) {
            std::size_t nl = copy.find('\n', p);
            // The comparison counts as 0 or 1 and so drops a '\r' before the newline:
            // "question,torn\r\n" has its newline at 14 and ends at 13. The test nl > p keeps an
            // empty line from looking at the byte before it.
            std::size_t end = nl - (nl > p && copy[nl - 1] == '\r');
            JournalRow row;
            const auto verdict = parseJournalLine(copy.data() + p, copy.data() + end, row, scratch, why);
            if (verdict == LineVerdict::row) room.take(row);
            if (verdict == LineVerdict::malformed) room.skip(1);
            p = nl + 1;
        }
    }
};

// The cases add their seconds to this instant, so the default time of JournalTestRows has to be
// the same one.
const std::int64_t tenOClock = *rowTimeSeconds("2026-12-24T10:00:00+03:00");
constexpr int silentAfter = 130;

TEST(StationStates, FollowTheLastRowAndTheClock) {
    struct Case {
        const char* what;
        std::optional<TestEnding> ending;  // the end row, if any
        int secondsLater;                  // the clock after the last row
        StationState state;
    };
    // The limit itself still counts as answering: 130 seconds pass, 131 are silent. An ending
    // outweighs silence, which the two cases at 1300 seconds show.
    const Case cases[] = {
        {"a question just answered", std::nullopt, 5, StationState::answering},
        {"a question's whole time and its result screen", std::nullopt, silentAfter, StationState::answering},
        {"longer than those allow", std::nullopt, silentAfter + 1, StationState::silent},
        {"gone through", TestEnding::finished, 5, StationState::finished},
        {"gone through long ago, never silent", TestEnding::finished, 10 * silentAfter,
         StationState::finished},
        {"the supervisor's code", TestEnding::endedBySupervisor, 5, StationState::supervisor},
        {"a hang-up", TestEnding::hangUp, 5, StationState::interrupted},
        {"SIGTERM", TestEnding::terminated, 5, StationState::interrupted},
        {"SIGINT", TestEnding::interrupted, 10 * silentAfter, StationState::interrupted},
    };
    JournalTestRows rows;
    for (const Case& c : cases) {
        // A new room for each case, or the ending of one would carry over into the next.
        RoomFeed feed;
        feed.lines(rows.question("A", 1, 3, "$?", "10", 100));
        if (c.ending) feed.lines(rows.end("A", 1, 100, *c.ending));
        // ASSERT, not EXPECT: the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(feed.room.stations().size(), 1u) << c.what;
        EXPECT_EQ(stateOf(feed.room.stations()[0], tenOClock + c.secondsLater, silentAfter), c.state)
            << c.what;
    }
}

TEST(Room, OneRowPerStationHoldingItsLatestTest) {
    JournalTestRows first, second;
    // Only the topic differs; station and time stay at the same defaults, so B has to replace A
    // without a later time.
    second.topicFile = "12.QZ";
    RoomFeed feed;
    feed.lines(first.question("A", 1, 3, "$?", "10", 100) + first.question("A", 2, 4, "$?", "11", 0) +
               first.end("A", 2, 50) + second.question("B", 1, 5, "$?", "01", -100));
    ASSERT_EQ(feed.room.stations().size(), 1u);
    const StationTest& t = feed.room.stations()[0];
    EXPECT_EQ(t.test, "B");
    EXPECT_EQ(t.topicFile, "12.QZ");
    EXPECT_FALSE(t.ending);
    EXPECT_EQ(t.question(), 1);
    EXPECT_EQ(t.rating(), -100);
}

TEST(Room, ARowOfAnEarlierTestAppendedLateLeavesTheStationsNewTest) {
    JournalTestRows earlier, later;
    // The text puts the 10:05 row before the 10:01 row. Going by order alone would show A, ended,
    // and move the last row's time back.
    earlier.time = "2026-12-24T10:01:00+03:00";
    later.time = "2026-12-24T10:05:00+03:00";
    RoomFeed feed;
    // The end row of test A waited for the lock and came after B had begun.
    feed.lines(later.question("B", 1, 3, "$?", "10", 100) + earlier.end("A", 5, 40));
    ASSERT_EQ(feed.room.stations().size(), 1u);
    const StationTest& t = feed.room.stations()[0];
    EXPECT_EQ(t.test, "B");
    EXPECT_FALSE(t.ending);
    EXPECT_EQ(t.lastRowSeconds, *rowTimeSeconds(later.time));
}

TEST(Room, TheRunningRatingIsRoundedAsTheStationDoes) {
    JournalTestRows rows;
    RoomFeed feed;
    // 100 + 0 + 25 = 125 over 3: 41.67 gives 42; then the end row's own.
    feed.lines(rows.question("A", 1, 1, "$?", "10", 100) + rows.question("A", 2, 2, "$?", "11", 0) +
               rows.question("A", 3, 3, "$?", "11", 25));
    EXPECT_EQ(feed.room.stations()[0].rating(), 42);
    // 41 differs from the computed 42 on purpose, so the check passes only if the end row's figure
    // replaces the running mean.
    feed.lines(rows.end("A", 3, 41));
    EXPECT_EQ(feed.room.stations()[0].rating(), 41);
}

TEST(Room, KeepsToItsDayAndGroupAndCountsUnreadableTimes) {
    JournalTestRows yesterday, today, other, broken;
    // One second before the room's day begins. The third builder fails by its group and the fourth
    // by a time without 'T', seconds and offset.
    yesterday.time = "2026-12-23T23:59:59+03:00";
    other.group = "102";
    broken.time = "2026-12-24 10:00";
    RoomFeed feed({"2026-12-24", "101"});
    feed.lines(yesterday.question("Y", 1, 1, "$?", "10", 100) + today.question("T", 1, 1, "$?", "10", 100) +
               other.question("O", 1, 1, "$?", "10", 100) + broken.question("X", 1, 1, "$?", "10", 100));
    ASSERT_EQ(feed.room.stations().size(), 1u);
    // All four rows name the same station, so the size could be 1 even with a wrong row let in;
    // the test's id settles it.
    EXPECT_EQ(feed.room.stations()[0].test, "T");
    // Rows of another day or group are left out without being counted.
    EXPECT_EQ(feed.room.skipped(), 1);
}

TEST(Room, SummaryCountsStatesAndMeansPerTopic) {
    JournalTestRows a, b, c;
    b.topicFile = c.topicFile = "12.QZ";
    // Stations of their own, or B and C would replace A in the list.
    b.station = "lab2:/dev/pts/1";
    c.station = "lab3:/dev/pts/1";
    RoomFeed feed;
    feed.lines(a.question("A", 1, 1, "$?", "10", 100) + b.question("B", 1, 1, "$?", "11", 0) +
               b.end("B", 1, 0) + c.question("C", 1, 1, "$?", "01", -100) + "question,torn\r\n");
    // Ten seconds on is well under the limit, so A and C are answering and B has finished.
    const RoomSummary s = summarize(feed.room, tenOClock + 10, silentAfter);
    EXPECT_EQ(s.count[static_cast<int>(StationState::answering)], 2);
    EXPECT_EQ(s.count[static_cast<int>(StationState::finished)], 1);
    EXPECT_EQ(s.skipped, 1);
    ASSERT_EQ(s.topics.size(), 2u);
    EXPECT_EQ(s.topics[0].topicFile, "11.QZ");
    EXPECT_DOUBLE_EQ(s.topics[0].mean, 100);
    EXPECT_EQ(s.topics[1].tests, 2);
    // The mean takes in running tests as well as finished ones: (0 - 100) / 2 = -50.
    EXPECT_DOUBLE_EQ(s.topics[1].mean, -50);
}

TEST(RowTime, ReadsTheJournalsTimesAcrossZones) {
    EXPECT_EQ(rowTimeSeconds("1970-01-01T03:00:00+03:00"), 0);
    // A negative offset lies behind UTC, so its 90 minutes are added: 5400 seconds.
    EXPECT_EQ(rowTimeSeconds("1970-01-01T00:00:00-01:30"), 5400);
    // Both are near 07:00 UTC, 07:00:05 and 07:00:00.
    EXPECT_EQ(*rowTimeSeconds("2026-12-24T10:00:05+03:00") - *rowTimeSeconds("2026-12-24T08:00:00+01:00"), 5);
    // The first three fail by length; the others have the right length and fail by month 13, 'Z'
    // in place of a sign, and a letter among the digits.
    for (const char* bad : {"", "2026-12-24", "2026-12-24T10:00:00", "2026-13-24T10:00:00+03:00",
                            "2026-12-24T10:00:00Z00:00", "2026-12-24T1a:00:00+03:00"})
        EXPECT_FALSE(rowTimeSeconds(bad)) << bad;
    // The half second is dropped, and 180 is the offset in minutes, matching +03:00.
    WallClock w{2026, 12, 24, 10, 0, 0, 0.5, 180};
    EXPECT_EQ(epochSeconds(w), tenOClock);
    EXPECT_EQ(dayText(w), "2026-12-24");
}

}  // namespace
}  // namespace testoria

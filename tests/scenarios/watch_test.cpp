// The supervisor's view of the lab on the virtual console with a virtual
// clock, while rows are appended to the journal as two stations would.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "console/keys.h"
#include "console/virtual/virtual_view.h"
#include "support/content_test_dir.h"
#include "support/journal_rows.h"
#include "watch/room_screen.h"
#include "watch/watch_command.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// "2026-12-24T10:00:07+03:00" for 7 seconds after the view starts at 10:00.
std::string timeAfter(int seconds) {
    // Minutes wrap at 60 while the hour stays 10, so a stamp is right only below 3600 seconds. For
    // 131: 131 / 60 = 2 and 131 % 60 = 11, giving 10:02:11.
    char buf[40];
    std::snprintf(buf, sizeof buf, "2026-12-24T10:%02d:%02d+03:00", seconds / 60 % 60, seconds % 60);
    return buf;
}

// Each test queues its appends, keys and snapshots on the view by virtual time, then calls
// runUntil, which plays them through runWatch. The kept screens are examined only after that, so
// an expectation placed before the run would find no snapshot. A direct call of append outside a
// queued event writes at once, before the view starts.
struct WatchScenario : ::testing::Test {
    ContentDir dir;
    VirtualView view;
    // lab1 keeps the defaults of JournalTestRows except for its station, and the expected texts
    // "101" and topic 11 rest on those defaults.
    JournalTestRows lab1, lab2;
    // Two forms of the same moment under one name: text for searching the whole screen, cells for
    // row positions and colours. Reading a name that was never snapped throws from at().
    std::map<std::string, std::string> screens;
    std::map<std::string, CellGrid> grids;

    WatchScenario() {
        // The start must agree with timeAfter, which writes 10:00 of the same day for second 0;
        // 180 minutes is its +03:00. Ages shown on the screen come out wrong if the two part.
        view.start = {2026, 12, 24, 10, 0, 0, 0.0, 180};
        // Five questions a test, a result shown for 30 s: silent after 130 s.
        ContentDir::writeBytes(dir.path() / "CONFIG.QZ", ContentDir::readBytes(fs::path(TESTORIA_SOURCE_DIR) /
                                                                               "examples" / "CONFIG.QZ"));
        // The screen is expected to show this station shortened, as "lab1:pts/1".
        lab1.station = "lab1:/dev/pts/1";
        lab2.station = "lab2:/dev/pts/4";
        lab2.topicFile = "12.QZ";
        lab2.topicTitle = "Динамика";
        lab2.group = "102";
    }
    fs::path journal() const { return dir.path() / "JOURNAL.CSV"; }

    // A station's row appended at `seconds`, written at that time.
    void append(const std::string& bytes) const {
        // Append mode creates a missing journal, and binary mode keeps the CR LF of the rows as
        // given. The stream closes when the function returns, so the bytes are in the file before
        // the next event.
        std::ofstream out(journal(), std::ios::binary | std::ios::app);
        out << bytes;
    }
    void questionAt(int seconds, JournalTestRows& station, const std::string& test, int k, int score) {
        // The row is built when the event fires, not when it is queued, so a station's rows carry
        // their own times. The station is captured by reference and must outlive the run, as the
        // fixture's members do.
        view.at(seconds * 1000, [this, &station, test, k, score, seconds] {
            station.time = timeAfter(seconds);
            // The record number is 10 + k, so question 1 is record 11. A score of 100 marks the
            // first answer, the correct one in "$?"; 0 and -100 both mark the second.
            append(station.question(test, k, 10 + k, "$?", score == 100 ? "10" : "01", score));
        });
    }
    void endAt(int seconds, JournalTestRows& station, const std::string& test, int asked, int rating,
               TestEnding ending = TestEnding::finished) {
        view.at(seconds * 1000, [this, &station, test, asked, rating, ending, seconds] {
            station.time = timeAfter(seconds);
            append(station.end(test, asked, rating, ending));
        });
    }
    // The screen as shown at `ms`, kept under `name`.
    void snap(std::int64_t ms, const std::string& name) {
        // The name is captured by value because the event runs long after this call returns. The
        // final false goes with events that leave the journal alone; the appends omit it.
        view.at(
            ms,
            [this, name] {
                screens[name] = view.shown().dump();
                grids[name] = view.shown();
            },
            false);
    }
    int runUntil(std::int64_t ms) {
        // The "q" ends the watch loop, so it must come later than the last snapshot a test reads.
        view.keyAt(ms, "q");
        return runWatch(view, {dir.path(), "", ""});
    }
    // The screen row that holds `text`, 0 when none does.
    int rowWith(const std::string& name, const std::string& text) {
        const CellGrid& g = grids.at(name);
        // Rows count from 1, which leaves 0 free to mean "not found". The topmost match wins.
        for (int r = 1; r <= g.rows(); ++r)
            if (g.rowText(r).find(text) != std::string::npos) return r;
        return 0;
    }
};

TEST_F(WatchScenario, TwoStationsAtWorkAndOneFinishing) {
    // Yesterday's rows stay out of today's room.
    JournalTestRows yesterday;
    yesterday.time = "2026-12-23T15:00:00+03:00";
    yesterday.station = "lab9:/dev/pts/9";
    append(journalHeaderLine() + yesterday.question("Y", 1, 1, "$?", "10", 100));
    questionAt(3, lab1, "A", 1, 100);
    questionAt(5, lab2, "B", 1, -100);
    questionAt(20, lab1, "A", 2, 0);
    // At 21.5 s the last row of lab1 is 1.5 s old and that of lab2 16.5 s, shown as whole seconds:
    // 1 and 16.
    snap(21500, "both answering");
    // Questions 3, 4 and 5 fall at 50, 60 and 70 s, just ahead of the end row at 71 s.
    for (int k = 3; k <= 5; ++k) questionAt(20 + 10 * k, lab1, "A", k, 100);
    // The rating fits the five scores: (100 + 0 + 100 + 100 + 100) / 5 = 80.
    endAt(71, lab1, "A", 5, 80);
    snap(72500, "one finished");
    ASSERT_EQ(runUntil(80000), 0);

    const std::string& working = screens.at("both answering");
    SCOPED_TRACE(working);
    EXPECT_EQ(rowWith("both answering", "lab9"), 0);
    const int r1 = rowWith("both answering", "lab1:pts/1"), r2 = rowWith("both answering", "lab2:pts/4");
    ASSERT_GT(r1, 0);
    // Before any sort key is pressed, the rows stand in order of station.
    ASSERT_GT(r2, r1);
    const std::string row1 = grids.at("both answering").rowText(r1);
    EXPECT_NE(row1.find("ИВАНОВ A"), std::string::npos) << row1;
    EXPECT_NE(row1.find("101"), std::string::npos) << row1;
    EXPECT_NE(row1.find("2/5"), std::string::npos) << row1;           // question 2 of the CONFIG's 5
    EXPECT_NE(row1.find("+50"), std::string::npos) << row1;           // (100 + 0) / 2
    EXPECT_NE(row1.find(" 1 answering"), std::string::npos) << row1;  // a second since its last row
    const std::string row2 = grids.at("both answering").rowText(r2);
    EXPECT_NE(row2.find("12 Динамика"), std::string::npos) << row2;
    EXPECT_NE(row2.find("1/5"), std::string::npos) << row2;
    EXPECT_NE(row2.find("-100"), std::string::npos) << row2;
    EXPECT_NE(row2.find("16 answering"), std::string::npos) << row2;
    EXPECT_NE(working.find("answering 2   finished 0"), std::string::npos);
    EXPECT_NE(working.find("skipped lines: 0   mean rating:  11 +50 (1)  12 -100 (1)"), std::string::npos);

    const std::string& after = screens.at("one finished");
    SCOPED_TRACE(after);
    const std::string done = grids.at("one finished").rowText(rowWith("one finished", "lab1:pts/1"));
    EXPECT_NE(done.find("5/5"), std::string::npos) << done;
    EXPECT_NE(done.find("+80"), std::string::npos) << done;
    EXPECT_NE(done.find("finished"), std::string::npos) << done;
    EXPECT_NE(after.find("answering 1   finished 1"), std::string::npos);
    // The state cells in their colours: green for answering, blue for finished.
    const CellGrid& g = grids.at("one finished");
    // find counts from 0 and cells from 1, hence the + 1. It counts bytes too, so the offset is a
    // column only while the headings before "State" are plain ASCII.
    const int stateColumn = static_cast<int>(g.rowText(2).find("State")) + 1;
    EXPECT_EQ(g.cell(rowWith("one finished", "lab1:pts/1"), stateColumn).attr,
              stateAttribute(StationState::finished));
    EXPECT_EQ(g.cell(rowWith("one finished", "lab2:pts/4"), stateColumn).attr,
              stateAttribute(StationState::answering));
}

TEST_F(WatchScenario, AQuietRoomWakesTheViewOnceASecond) {
    append(journalHeaderLine());
    questionAt(2, lab1, "A", 1, 100);
    view.at(
        62800, [] {}, false);
    ASSERT_EQ(runUntil(63000), 0);
    // The append wakes the view at once; after it, one look a second.
    EXPECT_EQ(view.wakeUpsBetween(1500, 2500), 1);
    EXPECT_EQ(view.wakeUpsBetween(2000, 2001), 1);
    EXPECT_EQ(view.wakeUpsBetween(2500, 62500), 60);
}

TEST_F(WatchScenario, OnANetworkMountTheSecondsLookFindsTheRows) {
    // With no file events reported, rows can be found only by the regular look.
    view.fileEventsSeen = false;
    append(journalHeaderLine());
    view.at(10100, [this] {
        lab1.time = timeAfter(10);
        append(lab1.question("A", 1, 1, "$?", "10", 100));
    });
    view.at(10400,
            [this] { append(lab2.question("B", 1, 1, "$?", "10", 100).substr(0, 20)); });  // half a row
    // The row of 10.1 s is still unseen at 10.9 s, since the next look comes just after 11 s; the
    // snapshot at 11.5 s follows that look.
    snap(10900, "before the look");
    snap(11500, "after the look");
    // The rest of the same row from byte 20. The halves join only because both calls build
    // identical text, so lab2 must not change between them.
    view.at(12200, [this] { append(lab2.question("B", 1, 1, "$?", "10", 100).substr(20)); });
    snap(13500, "row completed");
    ASSERT_EQ(runUntil(14000), 0);
    EXPECT_EQ(rowWith("before the look", "lab1"), 0) << screens.at("before the look");
    EXPECT_GT(rowWith("after the look", "lab1"), 0) << screens.at("after the look");
    EXPECT_EQ(rowWith("after the look", "lab2"), 0) << "half a row waits for its end";
    EXPECT_GT(rowWith("row completed", "lab2"), 0) << screens.at("row completed");
    // The half row read earlier must not have been counted as a bad line.
    EXPECT_NE(screens.at("row completed").find("skipped lines: 0"), std::string::npos);
    // The seconds' looks at 1.002 s, 2.002 s, ... 13.002 s: no file event woke it.
    EXPECT_EQ(view.wakeUpsBetween(500, 14000), 13);
}

TEST_F(WatchScenario, AJournalTruncatedReplacedOrRemovedIsFollowedAgain) {
    append(journalHeaderLine() + "not a row of ours\r\n");
    questionAt(2, lab1, "A", 1, 100);
    questionAt(3, lab2, "B", 1, 100);
    snap(3500, "two");
    // Truncated, then a station writes to it again: only that row counts.
    view.at(5000, [this] {
        // Truncation and the new rows happen in one event, so the view never meets the empty file.
        // What it finds is shorter than before: a header and one row instead of a header, a stray
        // line and two rows.
        fs::resize_file(journal(), 0);
        lab2.time = timeAfter(5);
        append(journalHeaderLine() + lab2.question("B", 2, 2, "$?", "10", 100));
    });
    snap(5500, "truncated");
    // Removed: an empty room that waits.
    view.at(7000, [this] { fs::remove(journal()); });
    snap(7500, "removed");
    // Replaced by another file moved into its place.
    view.at(9000, [this] {
        lab1.time = timeAfter(9);
        // Written whole under another name first, so the rename puts a complete journal in place
        // in one step.
        ContentDir::writeBytes(dir.path() / "NEW.CSV",
                               journalHeaderLine() + lab1.question("C", 1, 1, "$?", "01", -100));
        fs::rename(dir.path() / "NEW.CSV", journal());
    });
    snap(9500, "replaced");
    ASSERT_EQ(runUntil(10000), 0);

    EXPECT_GT(rowWith("two", "lab1"), 0) << screens.at("two");
    EXPECT_NE(screens.at("two").find("skipped lines: 1"), std::string::npos) << screens.at("two");
    EXPECT_EQ(rowWith("truncated", "lab1"), 0) << screens.at("truncated");
    EXPECT_GT(rowWith("truncated", "lab2"), 0) << screens.at("truncated");
    // The stray line went with the old contents, so the count of skipped lines starts again from
    // 0.
    EXPECT_NE(screens.at("truncated").find("skipped lines: 0"), std::string::npos);
    // The only row left is for question 2, so progress follows the question's number, not the
    // number of rows read.
    EXPECT_NE(screens.at("truncated").find("2/5"), std::string::npos);
    EXPECT_EQ(rowWith("removed", "lab2"), 0) << screens.at("removed");
    EXPECT_NE(screens.at("removed").find("is not there yet"), std::string::npos) << screens.at("removed");
    EXPECT_GT(rowWith("replaced", "lab1"), 0) << screens.at("replaced");
    EXPECT_NE(screens.at("replaced").find("-100"), std::string::npos) << screens.at("replaced");
}

TEST_F(WatchScenario, AStationWithoutRowsForTooLongTurnsSilent) {
    questionAt(1, lab1, "A", 1, 100);
    questionAt(1, lab2, "B", 1, 100);
    endAt(2, lab2, "B", 1, 100, TestEnding::hangUp);
    // The last row of lab1 is 130.5 s old here and counts as 130, still within the limit; a second
    // later it is 131 and the station turns silent.
    snap(131500, "just in time");
    snap(132500, "silent");
    ASSERT_EQ(runUntil(133000), 0);
    EXPECT_NE(screens.at("just in time").find("answering 1"), std::string::npos)
        << screens.at("just in time");
    EXPECT_NE(screens.at("silent").find("silent 1"), std::string::npos) << screens.at("silent");
    EXPECT_NE(screens.at("silent").find("interrupted 1"), std::string::npos);
    const CellGrid& g = grids.at("silent");
    const int r = rowWith("silent", "lab1");
    EXPECT_NE(g.rowText(r).find("131 silent"), std::string::npos) << g.rowText(r);
}

TEST_F(WatchScenario, KeysSortFilterOpenAStationAndTheSizeFollowsTheTerminal) {
    questionAt(1, lab1, "A", 1, -100);
    questionAt(1, lab2, "B", 1, 100);
    questionAt(1, lab2, "B", 2, 0);
    view.keyAt(2000, "s");
    view.keyAt(2000, "s");
    view.keyAt(2000, "s");  // station, surname, state, rating
    snap(2500, "by rating");
    // The slash opens the prompt and "102", the group of lab2, is typed into it. Nothing is
    // filtered until Enter.
    view.typeAt(3000, "/102");
    snap(3500, "typing");
    view.keyAt(4000, keys::enter);
    snap(4500, "filtered");
    // With the prompt closed, Enter opens the picked station, and the filter has left only lab2.
    view.keyAt(5000, keys::enter);
    snap(5500, "answers");
    view.keyAt(6000, keys::esc);
    view.typeAt(6000, "/");
    // The prompt opens again with the filter in force, so three backspaces clear "102" and Enter
    // brings both stations back.
    view.keyAt(6000, keys::backspace);
    view.keyAt(6000, keys::backspace);
    view.keyAt(6000, keys::backspace);
    view.keyAt(6000, keys::enter);
    // By rating lab2 stands first, so one step down picks lab1, whose row is checked for the
    // highlight below.
    view.keyAt(6000, keys::down);
    // Rows come first here, then columns, while the message about a small terminal names columns
    // first: 70x20.
    view.resizeAt(6000, 30, 100);
    snap(6500, "wider");
    view.resizeAt(7000, 20, 70);
    snap(7500, "too small");
    ASSERT_EQ(runUntil(8000), 0);

    // The highest rating comes first: lab2 has (100 + 0) / 2 = 50 and lab1 -100, the reverse of
    // the order by station.
    EXPECT_LT(rowWith("by rating", "lab2"), rowWith("by rating", "lab1")) << screens.at("by rating");
    EXPECT_NE(screens.at("by rating").find("order: rating"), std::string::npos);
    EXPECT_NE(screens.at("typing").find("Filter by group or topic (Enter: apply, Esc: cancel): 102_"),
              std::string::npos)
        << screens.at("typing");
    EXPECT_EQ(rowWith("filtered", "lab1"), 0) << screens.at("filtered");
    EXPECT_GT(rowWith("filtered", "lab2"), 0);
    const std::string& answers = screens.at("answers");
    EXPECT_NE(answers.find("lab2:pts/4  ИВАНОВ B  102  ФИЗ"), std::string::npos) << answers;
    EXPECT_EQ(rowWith("answers", "Question"), 3);
    // question, record, correct, marked, score, seconds
    EXPECT_TRUE(grids.at("answers").rowText(4).starts_with("1        11      1                  1"))
        << answers;
    // Question 2 is record 10 + 2 = 12; "$?" makes answer 1 correct and "01" shows answer 2
    // marked, for a score of 0.
    EXPECT_TRUE(grids.at("answers").rowText(5).starts_with(
        "2        12      1                  2                  0      12.5"))
        << answers;
    const CellGrid& wide = grids.at("wider");
    EXPECT_EQ(wide.rows(), 30);
    EXPECT_EQ(wide.columns(), 100);
    EXPECT_GT(rowWith("wider", "lab1"), 0) << screens.at("wider");
    EXPECT_EQ(wide.cell(rowWith("wider", "lab1"), 1).attr, cellAttribute(0, 7)) << "the picked row";
    EXPECT_NE(screens.at("too small").find("The terminal, 70x20, is too small"), std::string::npos)
        << screens.at("too small");
}

TEST_F(WatchScenario, AtMidnightTheRoomIsTheNewDays) {
    // Replaces the fixture's start before the run, so midnight falls 10 s in. The stamps are
    // written out because timeAfter knows only the hour 10 of one day.
    view.start = {2026, 12, 24, 23, 59, 50, 0.0, 180};
    view.at(1000, [this] {
        lab1.time = "2026-12-24T23:59:51+03:00";
        append(journalHeaderLine() + lab1.question("A", 1, 1, "$?", "10", 100));
    });
    snap(5500, "before midnight");
    view.at(12000, [this] {
        lab2.time = "2026-12-25T00:00:02+03:00";
        append(lab2.question("B", 1, 1, "$?", "10", 100));
    });
    snap(12500, "after midnight");
    ASSERT_EQ(runUntil(13000), 0);
    EXPECT_GT(rowWith("before midnight", "lab1"), 0) << screens.at("before midnight");
    // The row of lab1 is only about 11 s old, far from the silent limit, so it is the change of
    // date that removes it.
    EXPECT_EQ(rowWith("after midnight", "lab1"), 0) << screens.at("after midnight");
    EXPECT_GT(rowWith("after midnight", "lab2"), 0) << screens.at("after midnight");
}

}  // namespace
}  // namespace testoria

/*
 * Drives a screen buffer through its public calls and reads back cells, row text, cursor and
 * counters, with no display involved. A test makes a fresh buffer, puts the cursor and colour
 * where the rule under test begins, acts once and compares. Where a rule has several edges, a
 * table of cases lists the start and the expected end. Refused calls go through expectError, and
 * several tests then check that the refusal changed nothing.
 */
#include "console/screen_buffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/station_error.h"

namespace testoria {
namespace {

// Row text without its trailing blanks.
std::string text(const ScreenBuffer& s, int row) {
    // An untouched row comes out as an empty string, which is how the tests ask whether a row is
    // blank.
    std::string t = s.rowText(row);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Only a StationError is caught; an error of another type passes through to the test framework.
// `what` names the call in the failure message, since the tests share these lines.
void expectError(int number, const char* what, auto&& action) {
    try {
        action();
        ADD_FAILURE() << what << ": no error";
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), number) << what;
    }
}

TEST(ScreenBuffer, WriteTextWrapsAsTheOldScreenDid) {
    struct Case {
        int col;                   // cursor column before the write
        int length;                // characters written
        int firstRow, firstCol;    // where the first character lands
        int cursorRow, cursorCol;  // cursor afterwards
    };
    // Column 30 with 100 characters: only 51 fit, so the text moves to row 11. Eighty fill that
    // row, the last of them opening row 12, and the other 20 leave the cursor at column 21.
    const Case cases[] = {
        {1, 5, 10, 1, 10, 6},      // plain
        {75, 6, 10, 75, 11, 1},    // fits exactly: column 80 is followed by a new line
        {75, 7, 11, 1, 11, 8},     // does not fit: starts on the next row
        {80, 1, 10, 80, 11, 1},    // one character in the last column
        {80, 2, 11, 1, 11, 3},     // two do not fit there
        {1, 80, 10, 1, 11, 1},     // a full row
        {1, 100, 10, 1, 11, 21},   // longer than a row from column 1: wraps, no empty row first
        {30, 100, 11, 1, 12, 21},  // longer than a row elsewhere: new line, then wraps
        {40, 0, 0, 0, 10, 40},     // nothing written, nothing moves
    };
    for (const auto& c : cases) {
        ScreenBuffer s;
        s.moveCursor(10, c.col);
        s.writeText(std::string(c.length, 'x'));
        EXPECT_EQ(s.cursorRow(), c.cursorRow) << "col " << c.col << " length " << c.length;
        EXPECT_EQ(s.cursorColumn(), c.cursorCol) << "col " << c.col << " length " << c.length;
        // With nothing written there is no first character; the 0, 0 of that case is no cell and
        // must not reach cell().
        if (c.length == 0) continue;
        EXPECT_EQ(s.cell(c.firstRow, c.firstCol).ch, 'x') << "col " << c.col << " length " << c.length;
        // A text that does not fit is moved whole, so no part of it may be left behind on row 10.
        if (c.firstRow == 11) {
            EXPECT_EQ(text(s, 10), "") << "row 10 stays blank: col " << c.col << " length " << c.length;
        }
    }
}

TEST(ScreenBuffer, ControlCodesAreGlyphsNotActions) {
    ScreenBuffer s;
    s.moveCursor(3, 10);
    s.writeText("\x18\x19\x1A\x1B\xFB\r\n\a\b");
    // The slice starts at column 9, one before the text, so its first byte is a blank and the nine
    // codes follow in columns 10-18.
    EXPECT_EQ(s.rowBytes(3).substr(8, 10), " \x18\x19\x1A\x1B\xFB\r\n\a\b");
    EXPECT_EQ(text(s, 3), "         ↑↓→←√♪◙•◘");
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorColumn(), 19);
}

TEST(ScreenBuffer, NewLineScrollsRowsOneToTwentyFourOnly) {
    // Both starting rows must give the same result: one scroll, with the cursor on row 24.
    for (int from : {24, 25}) {
        ScreenBuffer s;
        for (int r = 1; r <= 25; ++r) {
            s.moveCursor(r, 1);
            s.writeText("row" + std::to_string(r));
        }
        s.moveCursor(from, 40);
        s.newLine();
        EXPECT_EQ(s.cursorRow(), 24) << "from row " << from;
        EXPECT_EQ(s.cursorColumn(), 1) << "from row " << from;
        EXPECT_EQ(text(s, 1), "row2") << "from row " << from;
        EXPECT_EQ(text(s, 23), "row24") << "from row " << from;
        EXPECT_EQ(text(s, 24), "") << "from row " << from;
        EXPECT_EQ(text(s, 25), "row25") << "row 25 never scrolls, from row " << from;
        EXPECT_EQ(s.scrollCount(), 1u);
    }
    // From row 23 there is still a scrolling row below, so the cursor just moves down.
    ScreenBuffer s;
    s.moveCursor(23, 5);
    s.writeText("a");
    s.newLine();
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(text(s, 23), "    a") << "from row 23 nothing scrolls";
    EXPECT_EQ(s.scrollCount(), 0u);
}

// Five characters from column 76 fit exactly. The one in column 80 triggers the new line, which
// from row 25 scrolls rows 1-24: "above" goes from row 24 to 23, and the text on row 25 stays.
TEST(ScreenBuffer, WritingTheLastCellOfRowTwentyFiveScrollsTheRowsAbove) {
    ScreenBuffer s;
    s.moveCursor(24, 1);
    s.writeText("above");
    s.moveCursor(25, 76);
    s.writeText("12345");
    EXPECT_EQ(text(s, 25).substr(75), "12345");
    EXPECT_EQ(text(s, 23), "above");
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ScreenBuffer, ScrolledInRowTakesTheCurrentColour) {
    ScreenBuffer s;
    s.setColour(14, 3);
    s.moveCursor(24, 1);
    s.newLine();
    // Text 14 (0x0E) on background 3 (0x30) makes 0x3E. The first and last columns stand for the
    // whole row.
    EXPECT_EQ(s.cell(24, 1).attr, 0x3E);
    EXPECT_EQ(s.cell(24, 80).attr, 0x3E);
}

TEST(ScreenBuffer, TabToBlanksUpToTheColumnBeforeIt) {
    struct Case {
        int col, tab;
        int cursorRow, cursorCol;
    };
    const Case cases[] = {
        {1, 5, 10, 5},     // blanks in 1-4
        {5, 5, 10, 5},     // already there
        {6, 5, 11, 5},     // past it: new line first
        {80, 80, 10, 80},  // last column
        {10, 1, 11, 1},    // column 1 from further on
    };
    for (const auto& c : cases) {
        ScreenBuffer s;
        s.moveCursor(10, 1);
        // 79 dots, not 80: a dot in column 80 would move the cursor on to the next row.
        s.writeText(std::string(79, '.'));
        s.moveCursor(10, c.col);
        s.setColour(14, 3);
        s.tabTo(c.tab);
        EXPECT_EQ(s.cursorRow(), c.cursorRow) << c.col << " tab " << c.tab;
        EXPECT_EQ(s.cursorColumn(), c.cursorCol) << c.col << " tab " << c.tab;
        // The blanks begin at the starting column when the row is kept, and at column 1 after a
        // new line.
        int from = c.cursorRow == 10 ? c.col : 1;
        for (int k = from; k < c.cursorCol; ++k) {
            EXPECT_EQ(s.cell(c.cursorRow, k).ch, ' ') << c.col << " tab " << c.tab << " column " << k;
            EXPECT_EQ(s.cell(c.cursorRow, k).attr, 0x3E) << c.col << " tab " << c.tab << " column " << k;
        }
        // The cell under the cursor is not blanked, so it still holds its dot. A start in column
        // 80 is left out, as no dot was put there.
        if (c.cursorRow == 10 && c.col < 80) {
            EXPECT_EQ(s.cell(10, c.cursorCol).ch, c.cursorCol < 80 ? '.' : ' ')
                << "nothing beyond the blanks";
        }
    }
    ScreenBuffer s;
    expectError(5, "tabTo 0", [&] { s.tabTo(0); });
    expectError(5, "tabTo 81", [&] { s.tabTo(81); });
}

TEST(ScreenBuffer, SetColourTakesForegroundBlinkAndLowBackgroundBits) {
    struct Case {
        int fg;
        std::optional<int> bg;
        int foreground, background;
        bool blinking;
    };
    const Case cases[] = {
        {7, 0, 7, 0, false},    {14, 3, 14, 3, false},          {27, std::nullopt, 11, 3, true},
        {4, 11, 4, 3, false},   {15, 8, 15, 0, false},          {16, 7, 0, 7, true},
        {31, 255, 15, 7, true}, {0, std::nullopt, 0, 3, false},
    };
    ScreenBuffer s;
    s.setColour(1, 3);  // the background the omitted cases keep
    for (const auto& c : cases) {
        // An omitted background keeps the one before it, so each case needs 3 set again. Without
        // this the last case would follow 255 and read background 7.
        s.setColour(1, 3);
        s.setColour(c.fg, c.bg);
        std::uint8_t a = s.attribute();
        EXPECT_EQ(attrForeground(a), c.foreground) << c.fg;
        EXPECT_EQ(attrBackground(a), c.background) << c.fg;
        EXPECT_EQ(attrBlinking(a), c.blinking) << c.fg;
    }
    s.setColour(12, 1);
    s.moveCursor(1, 1);
    s.writeText("x");
    EXPECT_EQ(s.cell(1, 1).attr, 0x1C) << "a cell written takes the current colour";
    expectError(5, "fg 32", [&] { s.setColour(32); });
    expectError(5, "fg -1", [&] { s.setColour(-1); });
    expectError(5, "bg -1", [&] { s.setColour(7, -1); });
    // The range check comes before the attribute is assigned, so 0x1C (text 12 on background 1)
    // outlives all three refusals.
    EXPECT_EQ(s.attribute(), 0x1C) << "a refused colour changes nothing";
}

TEST(ScreenBuffer, MoveCursorKeepsWhatIsOmittedAndRefusesOffScreen) {
    ScreenBuffer s;
    s.moveCursor(5, 7);
    s.moveCursor(std::nullopt, 20);
    EXPECT_EQ(s.cursorRow(), 5);
    EXPECT_EQ(s.cursorColumn(), 20);
    s.moveCursor(25, std::nullopt);
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorColumn(), 20);
    s.moveCursor(std::nullopt, std::nullopt);
    EXPECT_EQ(s.cursorRow(), 25);
    // The far corner is the starting point, so a refused move that still took one of its values
    // would show.
    s.moveCursor(25, 80);
    const std::pair<int, int> bad[] = {{1, 0}, {0, 1}, {26, 1}, {1, 81}, {-3, 5}};
    for (const auto& cell : bad) {
        expectError(5, "moveCursor", [&] { s.moveCursor(cell.first, cell.second); });
        EXPECT_EQ(s.cursorRow(), 25);
        EXPECT_EQ(s.cursorColumn(), 80);
    }
    // The kept row 25 is valid, so the refusal can come from the column alone.
    expectError(5, "column 0 alone", [&] { s.moveCursor(std::nullopt, 0); });
}

TEST(ScreenBuffer, ClearScreenBlanksInTheCurrentColourAndHomesTheCursor) {
    ScreenBuffer s;
    s.moveCursor(25, 1);
    s.writeText("bottom");
    s.moveCursor(1, 1);
    s.writeText("top");
    // The texts were written in the starting colour, so 0x17 in every row shows that clear
    // replaces attributes as well as characters. Row 25 counts too, though scrolling leaves it
    // alone.
    s.setColour(7, 1);
    s.moveCursor(12, 40);
    s.clear();
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorColumn(), 1);
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(text(s, r), "") << "row " << r;
        EXPECT_EQ(s.cell(r, 80).attr, 0x17) << "row " << r;
    }
}

TEST(ScreenBuffer, PutAtLeavesTheCursorAndCursorChangesCount) {
    ScreenBuffer s;
    s.moveCursor(3, 3);
    auto before = s.version();
    // The bottom right cell is the telling one: writeText there would start a new line and scroll,
    // while putAt must do neither.
    s.putAt(25, 80, 'z');
    EXPECT_EQ(s.cell(25, 80).ch, 'z');
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorColumn(), 3);
    EXPECT_EQ(s.scrollCount(), 0u);
    EXPECT_GT(s.version(), before);
    // The counter is read again before each change, so each call has to raise it by itself. Only
    // growth is asked for, not a size of step.
    before = s.version();
    s.setCursorVisible(true);
    EXPECT_GT(s.version(), before) << "a backend must learn that the cursor shows";
    before = s.version();
    s.setCursorShape(0, 7);
    EXPECT_GT(s.version(), before);
    EXPECT_EQ(s.cursorShape(), std::make_pair(0, 7));
    expectError(5, "shape 32", [&] { s.setCursorShape(0, 32); });
    expectError(5, "putAt row 0", [&] { s.putAt(0, 1, 'x'); });
}

}  // namespace
}  // namespace testoria

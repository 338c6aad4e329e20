/*
 * Checks the window procedures by drawing on an in-memory console and reading the screen back:
 * characters through `row` and `cells`, colours through `attr`, then the cursor and the current
 * colour. Tests of the procedures share a fixture and set the cursor or colour to unusual values
 * first, so that a missing restore shows. Texts go into the station's state as CP866 bytes, while
 * the expected cells are written as ordinary literals. Some tests call a procedure several times
 * on one screen, and there the order of the calls matters, since a later text must wipe an earlier
 * one.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include "console/virtual/virtual_console.h"
#include "screen/colours.h"
#include "support/screen_rows.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// GoogleTest builds a new fixture for each test, so no screen content or state carries over.
// `console` must stay declared before `st`, which binds a reference to it.
struct WindowsTest : ::testing::Test {
    VirtualConsole console;
    Station st{console};

    // The attribute byte holds the background in the high four bits and the text colour in the low
    // four: colour 1 on 2 reads 0x21.
    std::uint8_t attr(int r, int c) { return console.cell(r, c).attr; }
};

// Odd lengths give a half and test the rounding: 55 gives 11.5, so 12, but 49 gives 14.5, so 14.
// Length 0 is legal and gives 39.
TEST(CentredColumn, FollowsTheHalfToEvenRule) {
    struct Case {
        std::size_t length;
        int column;
    } cases[] = {{60, 9}, {55, 12}, {49, 14}, {41, 18}, {72, 3}, {74, 2}, {75, 2}, {0, 39}};
    for (auto c : cases) EXPECT_EQ(centredColumn(c.length), c.column) << c.length;
}

TEST_F(WindowsTest, UpperWindowFrameInWindowColour) {
    // A colour and a position that the window itself does not use, so the checks at the end can
    // tell a restore from a leftover.
    console.setColour(12, 5);
    console.moveCursor(10, 33);
    drawUpperWindow(st);
    EXPECT_EQ(console.row(1), screen_rows::frameTop());
    EXPECT_EQ(console.cells(2, 1, 1), "║");
    EXPECT_EQ(console.cells(2, 80, 80), "║");
    EXPECT_EQ(console.cells(2, 2, 79), std::string(78, ' '));
    EXPECT_EQ(console.cells(3, 1, 1), "╚");
    EXPECT_EQ(console.cells(3, 80, 80), "╝");
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(attr(2, c), 0x3E) << c;  // 14 on 3
    // The window must not spill into the row below.
    EXPECT_EQ(console.row(4), "");
    // Cursor back, normal colour set.
    EXPECT_EQ(console.cursorRow(), 10);
    EXPECT_EQ(console.cursorColumn(), 33);
    EXPECT_EQ(console.screen().attribute(), 0x07);
}

// Text is put on row 5 before the drawing because a scroll would carry it up to row 4. The cursor
// stands at column 5 after the four letters, and must be there again at the end.
TEST_F(WindowsTest, LowerWindowNeverScrolls) {
    console.moveCursor(5, 1);
    console.writeText("keep");
    drawLowerWindow(st);
    EXPECT_EQ(console.row(5), "keep");
    EXPECT_EQ(console.cells(20, 1, 1), "╔");
    EXPECT_EQ(console.cells(21, 1, 1), "║");
    EXPECT_EQ(console.cells(22, 80, 80), "║");
    EXPECT_EQ(console.cells(23, 80, 80), "╝");
    EXPECT_EQ(console.row(24), "");
    EXPECT_EQ(console.cursorRow(), 5);
    EXPECT_EQ(console.cursorColumn(), 5);
}

// The message owns columns 2 to 76, which is `windowLineRoom` cells; 77 to 79 belong to others and
// must keep both text and colour. The 41 characters start at (78 - 41) / 2 = 18.5, so 18, and end
// at 58.
TEST_F(WindowsTest, MessageLineCentredAndLeavesColumns77To79) {
    drawUpperWindow(st);
    console.setColour(1, 2);
    console.moveCursor(2, 77);
    console.writeText("xyz");
    console.moveCursor(15, 4);
    // The length has to be counted in CP866, one byte a character; in UTF-8 each Cyrillic letter
    // takes two bytes and the text would start too far left.
    st.state.messageLine = "Внимательно читайте пояснения в этом окне"_cp866;
    showMessageLine(st);
    EXPECT_EQ(console.cells(2, 18, 58), "Внимательно читайте пояснения в этом окне");
    EXPECT_EQ(console.cells(2, 2, 17), std::string(16, ' '));
    EXPECT_EQ(console.cells(2, 77, 79), "xyz");
    EXPECT_EQ(attr(2, 77), 0x21);
    EXPECT_EQ(attr(2, 18), 0x3E);
    EXPECT_EQ(console.cursorRow(), 15);
    EXPECT_EQ(console.cursorColumn(), 4);
    EXPECT_EQ(console.screen().attribute(), 0x07);
}

// Texts of 76 and 120 characters must be cut to 75 before they are centred: uncut, 76 would start
// at column 1, on the frame, and 120 at a negative column.
TEST_F(WindowsTest, MessageLineLengths) {
    drawUpperWindow(st);
    struct Case {
        std::size_t length;
        int first, last;  // columns the text occupies
    } cases[] = {{75, 2, 76}, {74, 2, 75}, {76, 2, 76}, {120, 2, 76}};
    for (auto c : cases) {
        st.state.messageLine = std::string(c.length, 'a');
        showMessageLine(st);
        EXPECT_EQ(console.cells(2, c.first, c.last), std::string(c.last - c.first + 1, 'a')) << c.length;
        EXPECT_EQ(console.cells(2, 1, 1), "║") << c.length;
        EXPECT_EQ(console.cells(2, 80, 80), "║") << c.length;
        // Only length 74 gets here. Column 76 still holds the last 'a' of the 75 before it, so
        // this proves that the rest of the line is blanked.
        if (c.last < 76) {
            EXPECT_EQ(console.cells(2, c.last + 1, 76), std::string(76 - c.last, ' '));
        }
    }
    // An empty message must still wipe the full-width text left by the last case, and keep the
    // window's colour.
    st.state.messageLine.clear();
    showMessageLine(st);
    EXPECT_EQ(console.cells(2, 2, 76), std::string(75, ' '));
    EXPECT_EQ(attr(2, 40), 0x3E);
}

TEST_F(WindowsTest, HintLinesBothCentredEmptySecondBlank) {
    drawLowerWindow(st);
    st.state.hintLine1 = "НАЖМИТЕ <ENTER>"_cp866;
    showHintLines(st);
    EXPECT_EQ(console.cells(21, 32, 46), "НАЖМИТЕ <ENTER>");  // (78-15)/2 = 31.5 -> 32
    EXPECT_EQ(console.cells(22, 2, 79), std::string(78, ' '));
    EXPECT_EQ(console.cells(22, 1, 1), "║");
    st.state.hintLine1 = "a";
    st.state.hintLine2 = std::string(72, 'b');
    showHintLines(st);
    // The single letter lands on 38.5, so 38, between 36 and 41 blanks; the longer hint shown
    // before it must be gone.
    EXPECT_EQ(console.cells(21, 2, 79), std::string(36, ' ') + "a" + std::string(41, ' '));
    EXPECT_EQ(console.cells(22, 3, 74), std::string(72, 'b'));
}

// Every row is filled first so that any cell cleared by mistake shows. Unlike the drawing
// procedures, this one blanks in the current colour, here 2 on 1 or 0x12, and leaves that colour
// set.
TEST_F(WindowsTest, ClearWorkAreaKeepsColumn80AndOtherRowsAndColour) {
    for (int r = 1; r <= 25; ++r) {
        console.moveCursor(r, 1);
        console.writeText(std::string(r >= 24 ? 79 : 80, 'x'));  // column 80 of rows 24-25 would scroll
    }
    console.setColour(2, 1);
    console.moveCursor(7, 9);
    clearWorkArea(st);
    for (int r = 5; r <= 19; ++r) {
        EXPECT_EQ(console.cells(r, 1, 79), std::string(79, ' ')) << r;
        EXPECT_EQ(console.cells(r, 80, 80), "x") << r;
        EXPECT_EQ(attr(r, 1), 0x12) << r;
    }
    EXPECT_EQ(console.row(4), std::string(80, 'x'));
    EXPECT_EQ(console.row(20), std::string(80, 'x'));
    EXPECT_EQ(console.screen().attribute(), 0x12);
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 9);
}

}  // namespace
}  // namespace testoria

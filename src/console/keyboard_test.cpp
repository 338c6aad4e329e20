/*
 * Checks how a VirtualConsole hands out keystrokes: singly through pollKey(), by number through
 * waitKeys(), and as an edited, echoed line through readKeyboardLine(). Keystrokes are queued
 * first and the reading call then consumes them, so a test runs without real input. The line tests
 * mostly go through enterLine(), which starts a new console, plays the strokes and collects the
 * result, the echoed row and the cursor. Those about wrapping and scrolling drive the console
 * directly, as they look at several rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "text/cp866.h"

namespace testoria {
namespace {

TEST(Keyboard, PollKeyGivesNothingOneByteOrAnExtendedKey) {
    VirtualConsole c;
    EXPECT_EQ(c.pollKey(), "");
    c.typeAt(0, "a\xE0");
    c.pressAt(0, keys::home);
    c.pressAt(0, keys::up);  // no event is on: an ordinary extended key
    EXPECT_EQ(c.pollKey(), "a");
    EXPECT_EQ(c.pollKey(), "\xE0");
    // An extended key is a NUL and a code byte in one string; the length is given because the
    // literal alone would end at the NUL.
    EXPECT_EQ(c.pollKey(), std::string("\0G", 2));
    EXPECT_EQ(c.pollKey(), keys::up);
    EXPECT_EQ(c.pollKey(), "");
    EXPECT_EQ(c.now(), 0) << "pollKey never waits";
}

TEST(Keyboard, WaitKeysGivesNulAloneForAnExtendedKeyAndEchoesNothing) {
    VirtualConsole c;
    c.moveCursor(5, 10);
    c.press(keys::f1);
    c.type("ab");
    c.press(keys::down);
    // F1 and the down key each count as one of the four and leave only their NUL, without the code
    // byte pollKey() would give.
    EXPECT_EQ(c.waitKeys(4), std::string("\0ab\0", 4));
    EXPECT_EQ(c.row(5), "");
    EXPECT_EQ(c.cursorRow(), 5);
    EXPECT_EQ(c.cursorColumn(), 10);
    EXPECT_EQ(c.waitKeys(0), "");
}

TEST(Keyboard, KeyWaitingTakesNothing) {
    VirtualConsole c;
    EXPECT_FALSE(c.keyWaiting());
    c.typeAt(3, "q");
    while (!c.keyWaiting()) c.idle();
    EXPECT_EQ(c.now(), 3);
    // Asking a second time still finds the key, and only pollKey() removes it.
    EXPECT_TRUE(c.keyWaiting());
    EXPECT_EQ(c.pollKey(), "q");
    EXPECT_FALSE(c.keyWaiting());
}

// Types `keys` (one keystroke each) into readKeyboardLine at (row, col) with
// the given prompt.
struct LineEntry {
    std::string result;
    std::string echo;  // the row as shown afterwards
    int cursorRow, cursorCol;
};
// The strokes must include Enter, which ends the entry. The echo is read from the starting row
// only, so it is the whole echo just for entries that neither wrap nor scroll.
LineEntry enterLine(const std::vector<std::string>& keystrokes, std::string_view prompt = "?", int row = 10,
                    int col = 1) {
    VirtualConsole c;
    c.moveCursor(row, col);
    for (const auto& k : keystrokes) c.press(k);
    LineEntry e;
    e.result = c.readKeyboardLine(prompt);
    e.echo = c.row(row);
    e.cursorRow = c.cursorRow();
    e.cursorCol = c.cursorColumn();
    return e;
}

// One stroke per byte, so it suits plain characters and control codes but not extended keys, which
// are two bytes in one stroke.
std::vector<std::string> strokes(std::string_view typed) {
    std::vector<std::string> v;
    for (char ch : typed) v.emplace_back(1, ch);
    return v;
}

TEST(Keyboard, ReadKeyboardLineTakesTheEntryFromTheTypedLine) {
    struct Case {
        const char* typed;  // Enter follows
        const char* result;
        const char* echo;
    };
    // Leading spaces are dropped and trailing ones kept; a comma ends the value unless it is
    // quoted, and a quote counts only at the start of the value. The echo still shows all that was
    // accepted. "abc\x1b" and "d" are separate literals because d is a hex digit and would join
    // the escape.
    const Case cases[] = {
        {" 5", "5", "? 5"},
        {"5 ", "5 ", "?5"},
        {"5,7", "5", "?5,7"},
        {"\"a,b\"", "a,b", "?\"a,b\""},
        {"  \"x y\" z", "x y", "?  \"x y\" z"},
        {"\"open", "open", "?\"open"},
        {"a\"b", "a\"b", "?a\"b"},
        {"", "", "?"},
        {"   ", "", "?"},
        {",9", "", "?,9"},
        {"2\t1", "21", "?21"},     // a tab is not echoed and not taken
        {"\x80\xE0z", "z", "?z"},  // nor are codes beyond 126
        {"ab\b\bc", "c", "?c"},    // Backspace removes one each
        {"\b\bx", "x", "?x"},      // Backspace on an empty line does nothing
        {"abc\x1b"
         "d",
         "d", "?d"},  // Esc clears the line
        {"\x1b", "", "?"},
    };
    for (const auto& c : cases) {
        auto keys = strokes(c.typed);
        // The local variable does not hide the namespace here: before :: a variable's name is
        // passed over in the lookup.
        keys.push_back(keys::enter);
        LineEntry e = enterLine(keys);
        EXPECT_EQ(e.result, c.result) << '"' << c.typed << '"';
        EXPECT_EQ(e.echo, c.echo) << '"' << c.typed << '"';
        EXPECT_EQ(e.cursorRow, 11) << "Enter ends with a new line";
        EXPECT_EQ(e.cursorCol, 1);
    }
}

TEST(Keyboard, ReadKeyboardLineLeftRemovesOneOtherExtendedKeysDoNothing) {
    // Left takes away the 2, then 3 is added, giving "13"; home, right and up leave neither text
    // nor echo.
    LineEntry e = enterLine({"1", "2", keys::left, keys::home, keys::right, keys::up, "3", keys::enter});
    EXPECT_EQ(e.result, "13");
    EXPECT_EQ(e.echo, "?13");
}

TEST(Keyboard, ReadKeyboardLineWritesThePromptUnchanged) {
    // Starting at column 3 leaves two blanks before the prompt. Its letters lie beyond code 126, a
    // limit that holds for typed keys, not for the prompt.
    LineEntry e = enterLine(strokes("42\r"), "ВВЕДИТЕ НОМЕР:"_cp866, 19, 3);
    EXPECT_EQ(e.echo, "  ВВЕДИТЕ НОМЕР:42");
    EXPECT_EQ(e.result, "42");
}

TEST(Keyboard, ReadKeyboardLineTakesAtMost255Characters) {
    auto keys = strokes(std::string(300, 'x'));
    keys.push_back(keys::enter);
    EXPECT_EQ(enterLine(keys).result, std::string(255, 'x'));
    // Room made by Backspace can be filled again.
    keys = strokes(std::string(260, 'x'));
    // Of 260 typed, 255 were taken. Backspace leaves 254, y fills the last place and z is refused.
    keys.push_back(keys::backspace);
    keys.push_back("y");
    keys.push_back("z");
    keys.push_back(keys::enter);
    EXPECT_EQ(enterLine(keys).result, std::string(254, 'x') + "y");
}

TEST(Keyboard, ReadKeyboardLineErasesAcrossTheRowEnd) {
    VirtualConsole c;
    c.moveCursor(7, 75);
    for (char ch : std::string("abcdefghij")) c.press(std::string(1, ch));
    // The prompt stands at column 75, a to e fill 76 to 80, and f to j go to row 8. Seven
    // Backspaces remove those five, then e and d back on row 7.
    for (int i = 0; i < 7; ++i) c.press(keys::backspace);
    c.press(keys::enter);
    EXPECT_EQ(c.readKeyboardLine("?"), "abc");
    // The prompt fits at 75; the echo wraps at column 80.
    EXPECT_EQ(c.row(7), std::string(74, ' ') + "?abc");
    EXPECT_EQ(c.row(8), "");
    EXPECT_EQ(c.cursorRow(), 8);
}

TEST(Keyboard, ReadKeyboardLineErasesWhatScrolledUp) {
    VirtualConsole c;
    c.moveCursor(24, 70);
    // The prompt and a to j fill columns 70 to 80, and the remaining five letters, k to o, land on
    // the fresh row 24.
    for (int i = 0; i < 15; ++i) c.press(std::string(1, static_cast<char>('a' + i)));
    c.press(keys::esc);
    c.press("Z");
    c.press(keys::enter);
    c.moveCursor(25, 1);
    // Text on row 25 shows that the scrolling stops above it.
    c.writeText("status");
    c.moveCursor(24, 70);
    EXPECT_EQ(c.readKeyboardLine(">"), "Z");
    // ">abcdefghij" filled row 24 to column 80 and scrolled it up to row 23;
    // Esc blanked every echoed cell there and on row 24.
    EXPECT_EQ(c.row(23), std::string(69, ' ') + ">Z");
    EXPECT_EQ(c.row(24), "");
    EXPECT_EQ(c.row(25), "status");
}

TEST(Keyboard, ReadKeyboardLineShowsTheCursorOnlyWhileItRuns) {
    VirtualConsole c;
    // Hidden beforehand, so the check shows that the call puts back the state it found.
    c.setCursorVisible(false);
    c.type("1\r");
    c.readKeyboardLine("");
    EXPECT_FALSE(c.screen().cursorVisible());
}

}  // namespace
}  // namespace testoria

/*
 * Feeds scripted keystrokes to enterField and checks both the text it returns and the cells it
 * wrote. The fixture places the cursor, runs the entry and converts the CP866 result to UTF-8 for
 * comparison. A script normally ends with Enter or fills the field; one that does neither runs dry
 * and throws ScriptEnded, which lets a test look at the console in the middle of an entry.
 */
#include "registration/field_input.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "registration/key_map.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// From column 39 a full field of 31 characters ends in column 69, well inside the 80-column row.
constexpr int fieldRow = 10, fieldCol = 39;

struct FieldInput : ::testing::Test {
    VirtualConsole console;
    const KeyMap keyMap = buildKeyMap();
    std::string fieldText;

    void SetUp() override { console.moveCursor(fieldRow, fieldCol); }
    void enter() { fieldText = enterField(console, keyMap); }
    std::string field() { return cp866ToUtf8(fieldText); }
    // The default width is one cell more than the field can hold, so a character written past the
    // end would be seen.
    std::string shown(int width = 32) { return console.cells(fieldRow, fieldCol, fieldCol + width - 1); }
    static std::string padded(const std::string& utf8Text, int blanks) {
        return utf8Text + std::string(blanks, ' ');
    }
};

TEST_F(FieldInput, EnterFirstGivesAnEmptyFieldAndWritesNothing) {
    console.type("\r");
    enter();
    EXPECT_EQ(fieldText, "");
    EXPECT_EQ(console.row(fieldRow), "");
    EXPECT_FALSE(console.screen().cursorVisible());
}

TEST_F(FieldInput, TranslatesLatinAndCyrillicKeysIntoCapitals) {
    struct Case {
        std::string typed;  // CP866 keystrokes
        std::string entered;
    } cases[] = {
        {"bdfyjd", "ИВАНОВ"},
        {"BdFyJd", "ИВАНОВ"},
        {utf8ToCp866("иванов"), "ИВАНОВ"},
        {utf8ToCp866("ИвАнОв"), "ИВАНОВ"},
        {"fF" + utf8ToCp866("аА"), "АААА"},
        {"1234", "1234"},
        {" 1 ", " 1 "},
        {"qQ" + utf8ToCp866("йЙ"), "ЙЙЙЙ"},
    };
    for (const auto& c : cases) {
        VirtualConsole fresh;
        fresh.moveCursor(fieldRow, fieldCol);
        fresh.type(c.typed + "\r");
        EXPECT_EQ(cp866ToUtf8(enterField(fresh, keyMap)), c.entered) << c.typed;
        // The blanks are counted from the typed keys, one byte each in CP866, since the expected
        // text is UTF-8 with two bytes per Cyrillic letter. Six keys for ИВАНОВ leave 2 blanks of
        // the 8 cells.
        EXPECT_EQ(fresh.cells(fieldRow, fieldCol, fieldCol + 7), padded(c.entered, 8 - int(c.typed.size())))
            << c.typed;
    }
}

TEST_F(FieldInput, IgnoredKeysChangeNothing) {
    // Esc, Tab, hyphen, slash, Ctrl-C, Ctrl-Z, Ctrl-\, Ё, then arrows and F1.
    console.type("\x1b\t-/?\x03\x1a\x1c`~" + utf8ToCp866("Ёё"));
    for (const auto& k : {keys::up, keys::left, keys::right, keys::f1, keys::del, keys::home})
        console.press(k);
    // A letter after the ignored keys shows that the entry is still running and that its first
    // cell is still free.
    console.type("d\r");
    enter();
    EXPECT_EQ(field(), "В");
    EXPECT_EQ(shown(4), "В   ");
    EXPECT_EQ(console.row(fieldRow), std::string(fieldCol - 1, ' ') + "В");
}

TEST_F(FieldInput, BackspaceOnAnEmptyFieldDoesNothing) {
    // Had a Backspace moved the cursor left of the field, the letter typed next would not stand in
    // column 39.
    console.type("\b\b\bd\r");
    enter();
    EXPECT_EQ(field(), "В");
    EXPECT_EQ(console.row(fieldRow), std::string(fieldCol - 1, ' ') + "В");
}

TEST_F(FieldInput, BackspaceErasesExactlyTheLastCell) {
    // ИВА, erase А, then Н: ИВН; erase twice and type О: ИО.
    console.type("bdf\by\b\bj\r");
    enter();
    EXPECT_EQ(field(), "ИО");
    EXPECT_EQ(shown(4), "ИО  ");
}

TEST_F(FieldInput, BackspaceLeavesTheCursorOnTheErasedCell) {
    console.type("bd\b");
    // With no Enter in the script, the wait for a fourth key throws, so the cursor is seen as it
    // stands during input. One letter remains, which puts it in the field's second cell.
    EXPECT_THROW(enter(), ScriptEnded);
    EXPECT_EQ(console.cursorRow(), fieldRow);
    EXPECT_EQ(console.cursorColumn(), fieldCol + 1);
    EXPECT_TRUE(console.screen().cursorVisible());
    EXPECT_EQ(console.screen().cursorShape(), (std::pair<int, int>{0, 5}));
    EXPECT_EQ(shown(3), "И  ");
}

TEST_F(FieldInput, TheThirtyFirstCharacterEndsTheEntry) {
    // Ignored keys between the letters do not count toward the 31.
    std::string typed;
    // Each round types an ignored key and then a letter: 62 keys, but only 31 characters. Even
    // rounds enter В, odd ones А.
    for (int i = 0; i < 31; ++i) typed += i % 2 ? "-f" : keys::esc + "d";
    console.type(typed + "bbb");
    enter();
    std::string want;
    for (int i = 0; i < 31; ++i) want += i % 2 ? "А" : "В";
    EXPECT_EQ(field(), want);
    EXPECT_EQ(shown(32), want + " ");  // nothing beyond the 31st cell
    EXPECT_FALSE(console.screen().cursorVisible());
    EXPECT_FALSE(console.scriptDone());  // the keys after the 31st are left
    // The loop stops on the length alone, without waiting for Enter, so the next reader gets these
    // keys.
    EXPECT_EQ(console.waitKeys(3), "bbb");
}

TEST_F(FieldInput, ThirtyCharactersStillWaitForEnter) {
    console.type(std::string(30, '1'));
    // At 30 characters the loop goes round once more, moves the cursor to the last cell, column
    // 69, and waits there.
    EXPECT_THROW(enter(), ScriptEnded);
    EXPECT_EQ(shown(31), std::string(30, '1') + " ");
    EXPECT_EQ(console.cursorColumn(), fieldCol + 30);
}

TEST_F(FieldInput, WritesInTheCurrentColour) {
    // enterField sets no colour of its own, so foreground 7 on background 0 must come out as
    // attribute 0x07.
    console.setColour(7, 0);
    console.type("d\r");
    enter();
    EXPECT_EQ(console.cell(fieldRow, fieldCol).attr, 0x07);
}

}  // namespace
}  // namespace testoria

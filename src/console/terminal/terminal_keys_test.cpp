/*
 * Checks translateKey, which needs no running terminal, by calling it with the flag and code that
 * curses would report. One table holds key codes, control characters, typed letters and input that
 * must give no key, each with its expected bytes, and a single loop compares them.
 */
#include "console/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include "console/keys.h"

namespace testoria {
namespace {

struct KeyCase {
    const char* what;
    bool isKeyCode;
    unsigned code;
    // The exact bytes, or nullopt where the station must get no key at all, which is not the same
    // as an empty string.
    std::optional<std::string> expected;
};

// Takes an int so that codes above 127, such as 133, can be written plainly; the cast keeps their
// low byte, as the tested code does.
std::string scan(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

TEST(TranslateKey, GivesThePcFormOfEveryKeyTheStationKnows) {
    // The function key rows sit at the edges of the ranges, where an offset would slip: F10 is 68
    // but F11 is 133. The Cyrillic rows do the same for CP866, where Й is 0x80 + 9 = 0x89, ф lies
    // in the second run of small letters and ё outside both runs.
    const KeyCase cases[] = {
        {"up", true, KEY_UP, keys::up},
        {"down", true, KEY_DOWN, keys::down},
        {"left", true, KEY_LEFT, keys::left},
        {"right", true, KEY_RIGHT, keys::right},
        {"home", true, KEY_HOME, keys::home},
        {"keypad home", true, KEY_A1, keys::home},
        {"end", true, KEY_END, keys::end},
        {"keypad end", true, KEY_C1, keys::end},
        {"page up", true, KEY_PPAGE, keys::pageUp},
        {"page down", true, KEY_NPAGE, keys::pageDown},
        {"insert", true, KEY_IC, keys::insert},
        {"delete", true, KEY_DC, keys::del},
        {"F1", true, static_cast<unsigned>(KEY_F(1)), keys::f1},
        {"F10", true, static_cast<unsigned>(KEY_F(10)), scan(68)},
        {"F11", true, static_cast<unsigned>(KEY_F(11)), scan(133)},
        {"F12", true, static_cast<unsigned>(KEY_F(12)), scan(134)},
        {"Shift-F1", true, static_cast<unsigned>(KEY_F(13)), scan(84)},
        {"Shift-F12", true, static_cast<unsigned>(KEY_F(24)), scan(136)},
        {"Shift-Tab", true, KEY_BTAB, scan(15)},
        {"keypad Enter", true, KEY_ENTER, keys::enter},
        {"Backspace key code", true, KEY_BACKSPACE, keys::backspace},
        {"Enter as CR", false, '\r', keys::enter},
        {"Enter as LF", false, '\n', keys::enter},
        {"Backspace as DEL", false, 127, keys::backspace},
        {"Backspace as Ctrl-H", false, 8, keys::backspace},
        {"Esc", false, 27, keys::esc},
        {"Tab", false, '\t', keys::tab},
        {"Ctrl-C is a key", false, 3, std::string("\x03")},
        {"Ctrl-Z is a key", false, 26, std::string("\x1a")},
        {"Ctrl-backslash is a key", false, 28, std::string("\x1c")},
        {"Latin letter", false, 'q', std::string("q")},
        {"digit", false, '7', std::string("7")},
        {"Cyrillic capital", false, U'Й', std::string("\x89")},
        {"Cyrillic small", false, U'ф', std::string("\xe4")},
        {"Cyrillic small yo", false, U'ё', std::string("\xf1")},
        {"a character CP866 lacks", false, U'€', std::nullopt},
        {"a C1 control", false, 0x85, std::nullopt},
        {"a lone NUL", false, 0, std::nullopt},
        {"a key code the station has no key for", true, KEY_MOUSE, std::nullopt},
        {"the resize event", true, KEY_RESIZE, std::nullopt},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    for (const auto& c : cases) EXPECT_EQ(translateKey(c.isKeyCode, c.code), c.expected) << c.what;
}

}  // namespace
}  // namespace testoria

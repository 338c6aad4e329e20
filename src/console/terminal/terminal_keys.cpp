/*
 * Turns one reading from curses into the bytes the station takes as a key. translateKey splits on
 * the flag: key codes go to fromKeyCode, a switch followed by arithmetic for the function keys,
 * and characters pass the checks for Enter, Backspace, NUL and control codes before the CP866
 * lookup. Both ways end in nullopt where there is no key, and no state is kept between calls.
 */
#include "console/terminal/terminal_keys.h"

#include <curses.h>

#include "console/keys.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// The braces build a string of exactly two characters; made from a C string it would end at the
// NUL.
std::string extended(char scanCode) {
    return std::string{'\0', scanCode};
}

std::optional<std::string> fromKeyCode(unsigned code) {
    switch (code) {
        case KEY_UP:
            return keys::up;
        case KEY_DOWN:
            return keys::down;
        case KEY_LEFT:
            return keys::left;
        case KEY_RIGHT:
            return keys::right;
        case KEY_HOME:
        case KEY_A1:
            return keys::home;
        case KEY_END:
        case KEY_C1:
            return keys::end;
        case KEY_PPAGE:
        case KEY_A3:
            return keys::pageUp;
        case KEY_NPAGE:
        case KEY_C3:
            return keys::pageDown;
        case KEY_IC:
            return keys::insert;
        case KEY_DC:
            return keys::del;
        case KEY_B2:
            return extended(76);  // keypad 5
        case KEY_BTAB:
            return extended(15);  // Shift-Tab
        case KEY_BACKSPACE:
            return keys::backspace;
        case KEY_ENTER:
            return keys::enter;
        default:
            break;
    }
    // F1-F10 are scan codes 59-68 and F11, F12 are 133, 134; with Shift
    // (curses F13-F24) 84-93 and 135, 136.
    if (code >= static_cast<unsigned>(KEY_F(1)) && code <= static_cast<unsigned>(KEY_F(24))) {
        // KEY_F(24) gives 24, shifted, so 12, and 124 + 12 = 136. The second pair of offsets is
        // needed because the codes jump after the tenth key.
        int n = static_cast<int>(code) - KEY_F(0);
        bool shifted = n > 12;
        if (shifted) n -= 12;
        if (n <= 10) return extended(static_cast<char>((shifted ? 83 : 58) + n));
        return extended(static_cast<char>((shifted ? 124 : 122) + n));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> translateKey(bool isKeyCode, unsigned code) {
    if (isKeyCode) return fromKeyCode(code);
    if (code == '\r' || code == '\n') return keys::enter;
    if (code == 8 || code == 127) return keys::backspace;
    if (code == 0) return std::nullopt;  // a lone NUL would read as half an extended key
    // Must follow the checks for 8, 10 and 13, which are below 32 too: a line feed would otherwise
    // pass as 10 and not as Enter.
    if (code < 32) return std::string(1, static_cast<char>(code));
    int byte = unicodeToCp866(static_cast<char32_t>(code));
    if (byte < 0) return std::nullopt;
    return std::string(1, static_cast<char>(byte));
}

}  // namespace testoria

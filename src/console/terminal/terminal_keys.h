// Keystrokes as curses reports them, turned into the station's form
// (keys.h): NUL + PC scan code for the arrows, function keys and the editing
// block, 8 for every Backspace, 13 for every Enter, and the CP866 byte for a
// typed character (a Cyrillic letter from a Russian layout included).
#pragma once

#include <optional>
#include <string>

namespace testoria {

// `isKeyCode`: get_wch said KEY_CODE_YES and `code` is a curses KEY_ value;
// otherwise `code` is a Unicode character. Empty for what the station has no
// key for (and for KEY_RESIZE, which the platform handles itself).
std::optional<std::string> translateKey(bool isKeyCode, unsigned code);

}  // namespace testoria

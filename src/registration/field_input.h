// Entry of one registration field (surname, group number, faculty) at the
// cursor: keys go through keyMap into Cyrillic capitals, digits and blanks;
// Backspace erases the last character, Enter ends, and the 31st character
// ends the entry by itself.
#pragma once

#include <string>

#include "console/console.h"
#include "state/registration.h"

namespace testoria {

inline constexpr int fieldMaxLength = 31;

// Reads one field starting at the cursor, each key through `keyMap`; hides
// the cursor when done. The text entered (fieldText).
std::string enterField(Console& c, const KeyMap& keyMap);

}  // namespace testoria

// Entry of one registration field (surname, group number, faculty) at the
// cursor: keys go through keyMap into Cyrillic capitals, digits and blanks;
// Backspace erases the last character, Enter ends, and the 31st character
// ends the entry by itself. The result is left in fieldText.
#pragma once

#include "state/station.h"

namespace testoria {

inline constexpr int fieldMaxLength = 31;

// Reads one field starting at the cursor (kept in savedRow/savedCol); hides
// the cursor when done.
void enterField(Station& st);

}  // namespace testoria

// The windows of the fixed screen layout (screen/layout.h): the upper window
// (rows 1-3) with the message line on row 2, the work area (rows 5-19), the
// lower window (rows 20-23) with the hint lines on rows 21 and 22. Each operation leaves the cursor where it
// was; the four drawing ones leave the normal colour set.
#pragma once

#include <cstddef>

#include "screen/layout.h"
#include "state/station.h"

namespace testoria {

// Longest text the message and hint lines show; longer texts show their start.
inline constexpr std::size_t windowLineRoom = 75;

// Start column of a centred text: (78 - length) / 2, a half to the even side.
int centredColumn(std::size_t length);

void drawUpperWindow(Station& st);
void drawLowerWindow(Station& st);
void showMessageLine(Station& st);
void showHintLines(Station& st);
void clearWorkArea(Station& st);

}  // namespace testoria

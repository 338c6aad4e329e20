// The station's few colours, named by their role.
#pragma once

#include "console/console.h"

namespace testoria {

struct Colour {
    int fg;
    int bg;
};

inline constexpr Colour normalColour{7, 0};
inline constexpr Colour windowColour{14, 3};
// Text colours set alone, the background left as it is.
inline constexpr int blinkingLightCyan = 27;  // 11 blinking: marks and headings
inline constexpr int timeBarRed = 4;
inline constexpr int plainGrey = 7;

inline void useColour(Console& c, Colour colour) {
    c.setColour(colour.fg, colour.bg);
}

}  // namespace testoria

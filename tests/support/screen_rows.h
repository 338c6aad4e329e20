// For tests of whole screens on the virtual console: rows as a student reads
// them (UTF-8, trailing blanks cut) and the two colours of the screen's
// windows and body as attribute bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/virtual/virtual_console.h"

namespace testoria::screen_rows {

inline constexpr std::uint8_t windowAttr = 0x3E;  // yellow on cyan
inline constexpr std::uint8_t normalAttr = 0x07;  // light grey on black

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A window's frame: its top and bottom rows, and an inner row between the
// double bars.
inline std::string frameTop() {
    return "╔" + repeat("═", 78) + "╗";
}
inline std::string frameBottom() {
    return "╚" + repeat("═", 78) + "╝";
}
inline std::string framed(const std::string& inside) {
    return "║" + inside + "║";
}

// The upper window (rows 1 to 3) and the lower one (rows 20 to 23) in the
// window colour, every other cell in the normal colour.
inline void expectWindowAndBodyColours(const VirtualConsole& console) {
    for (int r = 1; r <= 25; ++r) {
        bool window = (r >= 1 && r <= 3) || (r >= 20 && r <= 23);
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(console.cell(r, col).attr, window ? windowAttr : normalAttr)
                << "row " << r << " column " << col;
    }
}

}  // namespace testoria::screen_rows

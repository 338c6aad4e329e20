// The fixed texts of the title and rules screens, each at its row and column.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace testoria {

struct PlacedText {
    int row, column;
    std::string text;
};

inline void writePlacedTexts(Console& c, const std::vector<PlacedText>& texts) {
    for (const PlacedText& t : texts) {
        c.moveCursor(t.row, t.column);
        c.writeText(t.text);
    }
}

}  // namespace testoria

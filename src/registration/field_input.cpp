#include "registration/field_input.h"

#include <string>

#include "console/keys.h"

namespace testoria {

namespace {
// A block cursor over the upper part of the cell: scan lines 0 to 5, counted from the top.
constexpr int cursorFirstLine = 0, cursorLastLine = 5;
}  // namespace

std::string enterField(Console& c, const KeyMap& keyMap) {
    // The field's first cell, where the cursor was.
    const int savedRow = c.cursorRow(), savedCol = c.cursorColumn();
    int fieldLength = 0;
    std::string fieldText;
    while (fieldLength < fieldMaxLength) {
        c.moveCursor(savedRow, savedCol + fieldLength);
        c.setCursorVisible(true);
        c.setCursorShape(cursorFirstLine, cursorLastLine);
        // An extended key comes as NUL alone, which the table ignores.
        const char key = c.waitKeys(1)[0];
        const int code = static_cast<unsigned char>(key);
        if (key == keys::backspaceCode) {
            if (fieldLength == 0) continue;
            --fieldLength;
            fieldText.pop_back();
            c.moveCursor(savedRow, savedCol + fieldLength);
            c.writeText(" ");
            continue;
        }
        if (key == keys::enterCode) break;
        const int entered = keyMap[code];
        if (entered == 0) continue;
        const std::string ch(1, static_cast<char>(entered));
        c.writeText(ch);
        ++fieldLength;
        fieldText += ch;
    }
    c.setCursorVisible(false);
    return fieldText;
}

}  // namespace testoria

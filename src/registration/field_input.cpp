#include "registration/field_input.h"

#include <string>

#include "console/keys.h"

namespace testoria {

namespace {
// A block cursor over the upper part of the cell: scan lines 0 to 5, counted from the top.
constexpr int cursorFirstLine = 0, cursorLastLine = 5;
}  // namespace

void enterField(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    s.savedRow = c.cursorRow();
    s.savedCol = c.cursorColumn();
    int fieldLength = 0;
    s.fieldText.clear();
    while (fieldLength < fieldMaxLength) {
        c.moveCursor(s.savedRow, s.savedCol + fieldLength);
        c.setCursorVisible(true);
        c.setCursorShape(cursorFirstLine, cursorLastLine);
        // An extended key comes as NUL alone, which the table ignores.
        const char key = c.waitKeys(1)[0];
        const int code = static_cast<unsigned char>(key);
        if (key == keys::backspaceCode) {
            if (fieldLength == 0) continue;
            --fieldLength;
            s.fieldText.pop_back();
            c.moveCursor(s.savedRow, s.savedCol + fieldLength);
            c.writeText(" ");
            continue;
        }
        if (key == keys::enterCode) break;
        const int entered = s.keyMap[code];
        if (entered == 0) continue;
        const std::string ch(1, static_cast<char>(entered));
        c.writeText(ch);
        ++fieldLength;
        s.fieldText += ch;
    }
    c.setCursorVisible(false);
}

}  // namespace testoria

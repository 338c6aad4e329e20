/*
 * Draws the two framed windows and the texts inside them, and blanks the work area between. Each
 * drawing function notes the cursor's place first and puts it back last, so callers can go on
 * writing where they were. Drawing a window blanks its inside, so the message and the hints have
 * to be shown after it. Those that set colours end with normalColour, whatever was set before.
 */
#include "screen/windows.h"

#include <string>

#include "screen/colours.h"
#include "text/numbers.h"

namespace testoria {

namespace {

constexpr char topLeft = '\xC9', horizontal = '\xCD', topRight = '\xBB', vertical = '\xBA',
               bottomLeft = '\xC8', bottomRight = '\xBC';

// Saves the cursor in savedRow/savedCol for the duration of a window operation.
struct CursorKeeper {
    Station& st;
    explicit CursorKeeper(Station& s) : st(s) {
        st.state.savedRow = st.console.cursorRow();
        st.state.savedCol = st.console.cursorColumn();
    }
    // Must be called by hand at the end, as no destructor does it. The place is held in the
    // station's state, so a second keeper made before this call would overwrite it.
    void restore() { st.console.moveCursor(st.state.savedRow, st.state.savedCol); }
};

// Takes innerLines + 2 rows: top 20 with 2 inner lines fills rows 20 to 23.
void drawWindow(Station& st, int top, int innerLines) {
    Console& c = st.console;
    useColour(c, windowColour);
    c.moveCursor(top, 1);
    c.writeText(topLeft + std::string(78, horizontal) + topRight);
    for (int i = 1; i <= innerLines; ++i) {
        c.moveCursor(top + i, 1);
        c.writeText(vertical + std::string(78, ' ') + vertical);
    }
    c.moveCursor(top + innerLines + 1, 1);
    c.writeText(bottomLeft + std::string(78, horizontal) + bottomRight);
    useColour(c, normalColour);
}

void writeCentred(Console& c, int row, const std::string& text) {
    std::string shown = text.substr(0, windowLineRoom);
    if (shown.empty()) return;
    c.moveCursor(row, centredColumn(shown.size()));
    c.writeText(shown);
}

}  // namespace

int centredColumn(std::size_t length) {
    // A length of 38 gives column 20; 37 gives 20.5 and 39 gives 19.5, and both round to the even
    // 20.
    return static_cast<int>(roundHalfEven((78.0 - static_cast<double>(length)) / 2.0));
}

void drawUpperWindow(Station& st) {
    CursorKeeper keep(st);
    drawWindow(st, 1, 1);
    keep.restore();
}

void drawLowerWindow(Station& st) {
    CursorKeeper keep(st);
    drawWindow(st, 20, 2);
    keep.restore();
}

void showMessageLine(Station& st) {
    CursorKeeper keep(st);
    Console& c = st.console;
    useColour(c, windowColour);
    c.moveCursor(2, 2);
    c.writeText(std::string(75, ' '));
    writeCentred(c, 2, st.state.messageLine);
    useColour(c, normalColour);
    keep.restore();
}

void showHintLines(Station& st) {
    CursorKeeper keep(st);
    Console& c = st.console;
    useColour(c, windowColour);
    c.moveCursor(21, 2);
    // 78 blanks cover columns 2 to 79 and spare the frame in columns 1 and 80.
    c.writeText(std::string(78, ' '));
    writeCentred(c, 21, st.state.hintLine1);
    c.moveCursor(22, 2);
    c.writeText(std::string(78, ' '));
    writeCentred(c, 22, st.state.hintLine2);
    useColour(c, normalColour);
    keep.restore();
}

void clearWorkArea(Station& st) {
    CursorKeeper keep(st);
    for (int row = workAreaTop; row <= workAreaBottom; ++row) {
        st.console.moveCursor(row, 1);
        // 79 blanks stop short of the last column, where the cursor would wrap to the next row.
        st.console.writeText(std::string(79, ' '));
    }
    keep.restore();
}

}  // namespace testoria

#include "screen/text_rows.h"

#include "console/screen_buffer.h"
#include "screen/layout.h"

namespace testoria {

namespace {

constexpr int scratchRow = workAreaTop;

ScreenBuffer& scratchScreen() {
    static ScreenBuffer screen;
    return screen;
}

}  // namespace

int rowsTaken(int column, std::string_view text) {
    // Short of the last column a text stays in its row; only a text that
    // reaches it needs the screen's rules.
    if (column + static_cast<int>(text.size()) < screenColumns) return 1;
    ScreenBuffer& screen = scratchScreen();
    screen.moveCursor(scratchRow, 1);
    auto scrolls = screen.scrollCount();
    screen.tabTo(column);
    screen.writeText(text);
    screen.newLine();
    return screen.cursorRow() + static_cast<int>(screen.scrollCount() - scrolls) - scratchRow;
}

ListRows listRows(const std::vector<std::string_view>& lines, int column, int firstRow, int lastRow) {
    ListRows rows;
    rows.nextRow = firstRow;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rows.nextRow += rowsTaken(column, lines[i]);
        if (!rows.overflowAt && rows.nextRow - 1 > lastRow) rows.overflowAt = i;
    }
    return rows;
}

}  // namespace testoria

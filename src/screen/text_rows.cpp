#include "screen/text_rows.h"

#include "console/screen_buffer.h"

namespace testoria {

void TextCursor::write(std::size_t length) {
    if (length == 0) return;
    const int rest = screenColumns - column_ + 1;
    if (column_ > 1 && length > static_cast<std::size_t>(rest)) newLine();
    // Each character goes to the cursor's column; the one in the last column
    // moves the cursor to the start of the next row.
    const std::size_t cells = static_cast<std::size_t>(column_ - 1) + length;
    row_ += static_cast<int>(cells / screenColumns);
    column_ = static_cast<int>(cells % screenColumns) + 1;
}

int rowsTaken(int column, std::string_view text) {
    TextCursor cursor(1, 1);
    cursor.writeLine(column, text.size());
    return cursor.row() - 1;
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

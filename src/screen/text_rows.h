// The rows a text takes on the screen, by the screen's own wrapping rules:
// what the teacher tools and the question's layout measure by, without
// drawing anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace testoria {

// The cursor's moves as the screen writes (console/screen_buffer.h), without
// the cells: a new line; a tab to a column, which starts the next row when
// the cursor is past it; a text, which starts the next row when it is longer
// than the rest of this one and the cursor is not at its start, and wraps
// after the last column. Rows count on below the screen's last, where the
// screen would scroll.
class TextCursor {
public:
    TextCursor(int row, int column) : row_(row), column_(column) {}
    int row() const { return row_; }
    int column() const { return column_; }
    void newLine() {
        ++row_;
        column_ = 1;
    }
    void tabTo(int column) {
        if (column_ > column) newLine();
        column_ = column;
    }
    void write(std::size_t length);
    // A line as the station writes one: a tab to `column`, the text, a new line.
    void writeLine(int column, std::size_t length) {
        tabTo(column);
        write(length);
        newLine();
    }

private:
    int row_, column_;
};

// Screen rows a text takes when written from `column` of an empty row and
// followed by a new line.
int rowsTaken(int column, std::string_view text);

// Rows the text lines take when listed from `column` from `firstRow` down;
// `overflowAt` is the index of the first one reaching below `lastRow`.
struct ListRows {
    int nextRow = 0;
    std::optional<std::size_t> overflowAt;
};
ListRows listRows(const std::vector<std::string_view>& lines, int column, int firstRow, int lastRow);

}  // namespace testoria

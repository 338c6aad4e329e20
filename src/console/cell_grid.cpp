/*
 * Keeps the grid as one array of cells, row after row, addressed from 1. Writing and painting test
 * each position and skip those outside, while cell() tests nothing, so its callers must stay
 * inside.
 */
#include "console/cell_grid.h"

#include <algorithm>

#include "text/cp866.h"

namespace testoria {

CellGrid::CellGrid(int rows, int columns)
    : rows_(std::max(rows, 0)),
      columns_(std::max(columns, 0)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

void CellGrid::clear(std::uint8_t attr) {
    std::fill(cells_.begin(), cells_.end(), Cell{' ', attr});
}

void CellGrid::write(int row, int col, std::string_view text, std::uint8_t attr, int width) {
    if (row < 1 || row > rows_) return;
    const int count = width < 0 ? static_cast<int>(text.size()) : width;
    for (int i = 0; i < count; ++i) {
        // Skips rather than stops, as a start left of the grid may still reach it: from column -1,
        // text[2] lands in column 1.
        if (!inside(row, col + i)) continue;
        const auto ch = static_cast<std::size_t>(i) < text.size() ? static_cast<std::uint8_t>(text[i])
                                                                  : std::uint8_t{' '};
        cells_[index(row, col + i)] = Cell{ch, attr};
    }
}

void CellGrid::paint(int row, int col, int width, std::uint8_t attr) {
    for (int i = 0; i < width; ++i)
        if (inside(row, col + i)) cells_[index(row, col + i)].attr = attr;
}

std::string CellGrid::rowText(int row) const {
    if (row < 1 || row > rows_) return {};
    std::string bytes;
    for (int c = 1; c <= columns_; ++c) bytes += static_cast<char>(cell(row, c).ch);
    // In a blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    return cp866ToUtf8(bytes);
}

std::string CellGrid::dump() const {
    std::string text;
    for (int r = 1; r <= rows_; ++r) text += rowText(r) + "\n";
    return text;
}

}  // namespace testoria

// A text screen of any size, for the full-screen views other than the
// station's own 80x25 (the supervisor's view of the lab): cells of a CP866
// byte and an attribute byte, as in screen_buffer.h, written a piece of text
// at a time. Pure logic: the backends only show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_buffer.h"

namespace testoria {

class CellGrid {
public:
    CellGrid(int rows = 0, int columns = 0);

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Blanks every cell in `attr`.
    void clear(std::uint8_t attr = 0x07);
    // Writes CP866 `text` from (row, col), 1-based, in `attr`, cut at `width`
    // cells (and at the right edge) and padded with blanks to `width` when
    // one is given. Nothing lands outside the grid.
    void write(int row, int col, std::string_view text, std::uint8_t attr, int width = -1);
    // Sets the attribute of a row's cells from `col` on, their text kept.
    void paint(int row, int col, int width, std::uint8_t attr);

    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    // Row text as UTF-8, trailing blanks cut.
    std::string rowText(int row) const;
    // Every row, a line each, for a test's message or a report.
    std::string dump() const;

private:
    std::size_t index(int row, int col) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(col - 1);
    }
    bool inside(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= columns_; }

    int rows_, columns_;
    std::vector<Cell> cells_;
};

// Attribute byte of colour `fg` (0-15) on `bg` (0-7).
constexpr std::uint8_t cellAttribute(int fg, int bg) {
    return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4));
}

}  // namespace testoria

// The 80x25 text screen: cells of a CP866 byte and an attribute, the cursor,
// the current colour, and the old PC's rules for writing, wrapping, new lines,
// tabs and scrolling. Pure logic: the backends only show it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace testoria {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// Attribute byte: bits 0-3 text colour, 4-6 background, 7 blinking.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

inline constexpr int attrForeground(std::uint8_t a) {
    return a & 0x0F;
}
inline constexpr int attrBackground(std::uint8_t a) {
    return (a >> 4) & 0x07;
}
inline constexpr bool attrBlinking(std::uint8_t a) {
    return (a & 0x80) != 0;
}

class ScreenBuffer {
public:
    ScreenBuffer();

    void clear();  // blanks every cell in the current colour; cursor to (1, 1)
    // fg 0-15, plus 16 for blinking; of bg only the low three bits count.
    void setColour(int fg, std::optional<int> bg = std::nullopt);
    void moveCursor(std::optional<int> row, std::optional<int> col);
    int cursorRow() const { return row_; }
    int cursorColumn() const { return col_; }
    void writeText(std::string_view text);
    void newLine();
    void tabTo(int col);

    // Writes one cell in the current colour; the cursor stays where it is.
    void putAt(int row, int col, std::uint8_t ch);

    void setCursorVisible(bool visible);
    bool cursorVisible() const { return cursorVisible_; }
    // First and last scan line of the cell, 0 = top, each 0-31.
    void setCursorShape(int first, int last);
    std::pair<int, int> cursorShape() const { return cursorShape_; }

    std::uint8_t attribute() const { return attr_; }
    const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }

    // Row text, CP866 bytes, all 80 columns.
    std::string rowBytes(int row) const;
    // Row text as UTF-8 (glyphs for the control codes), trailing blanks kept.
    std::string rowText(int row) const;

    // Counts every change of a cell or the cursor, so a backend can tell
    // whether anything is left to show.
    std::uint64_t version() const { return version_; }
    // Counts the scrolls of rows 1-24, so a line entry can follow its cells.
    std::uint64_t scrollCount() const { return scrolls_; }

private:
    void put(std::uint8_t ch);
    void scrollUp();

    std::array<std::array<Cell, screenColumns>, screenRows> cells_{};
    int row_ = 1;
    int col_ = 1;
    std::uint8_t attr_ = 0x07;
    bool cursorVisible_ = false;
    std::pair<int, int> cursorShape_{6, 7};
    std::uint64_t version_ = 0;
    std::uint64_t scrolls_ = 0;
};

}  // namespace testoria

/*
 * Keeps the cells, the cursor and the current attribute in step through one path: writeText places
 * its text in runs, put takes the character that can land in column 80, and newLine moves on,
 * calling scrollUp when no scrolling row is left below. Callers count rows and columns from 1,
 * while cells_ counts from 0. Arguments are checked before a member changes, so a refused call
 * leaves the screen as it was.
 */
#include "console/screen_buffer.h"

#include <algorithm>

#include "text/cp866.h"
#include "text/station_error.h"

namespace testoria {

namespace {
[[noreturn]] void illegalFunctionCall() {
    throw StationError(errors::illegalFunctionCall, "Illegal function call");
}
constexpr int scrollRows = 24;  // row 25 stays where it is
}  // namespace

ScreenBuffer::ScreenBuffer() {
    clear();
}

void ScreenBuffer::clear() {
    for (auto& r : cells_)
        for (auto& c : r) c = Cell{' ', attr_};
    row_ = 1;
    col_ = 1;
    ++version_;
}

// Colour 27 with bg omitted over background 3 gives 0xBB: text 11, background 3 and the blink bit.
void ScreenBuffer::setColour(int fg, std::optional<int> bg) {
    if (fg < 0 || fg > 31 || (bg && (*bg < 0 || *bg > 255))) illegalFunctionCall();
    int background = bg ? (*bg & 0x07) : attrBackground(attr_);
    attr_ = static_cast<std::uint8_t>((fg & 0x0F) | (background << 4) | (fg >= 16 ? 0x80 : 0));
}

void ScreenBuffer::moveCursor(std::optional<int> row, std::optional<int> col) {
    int r = row.value_or(row_);
    int c = col.value_or(col_);
    if (r < 1 || r > screenRows || c < 1 || c > screenColumns) illegalFunctionCall();
    row_ = r;
    col_ = c;
    ++version_;
}

// version_ is left to newLine, the caller.
void ScreenBuffer::scrollUp() {
    for (int r = 0; r < scrollRows - 1; ++r) cells_[r] = cells_[r + 1];
    for (auto& c : cells_[scrollRows - 1]) c = Cell{' ', attr_};
    ++scrolls_;
}

void ScreenBuffer::newLine() {
    // From row 25 the cursor goes up to row 24, after rows 1-24 have scrolled.
    if (row_ >= scrollRows) {
        scrollUp();
        row_ = scrollRows;
    } else {
        ++row_;
    }
    col_ = 1;
    ++version_;
}

void ScreenBuffer::put(std::uint8_t ch) {
    cells_[row_ - 1][col_ - 1] = Cell{ch, attr_};
    ++version_;
    if (col_ == screenColumns)
        newLine();
    else
        ++col_;
}

void ScreenBuffer::putAt(int row, int col, std::uint8_t ch) {
    if (row < 1 || row > screenRows || col < 1 || col > screenColumns) illegalFunctionCall();
    cells_[row - 1][col - 1] = Cell{ch, attr_};
    ++version_;
}

void ScreenBuffer::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    ++version_;
}

void ScreenBuffer::setCursorShape(int first, int last) {
    if (first < 0 || first > 31 || last < 0 || last > 31) illegalFunctionCall();
    cursorShape_ = {first, last};
    ++version_;
}

void ScreenBuffer::writeText(std::string_view text) {
    if (text.empty()) return;
    // At column 75 six characters still fit (80 - 75 + 1) and seven start a new row. At column 1 a
    // long text stays, or an empty row would come first.
    if (col_ > 1 && static_cast<int>(text.size()) > screenColumns - col_ + 1) newLine();
    std::size_t i = 0;
    while (i < text.size()) {
        // The characters that stay short of column 80 go in at once; the one
        // landing there goes through put, which starts the next line.
        auto run = std::min(text.size() - i, static_cast<std::size_t>(screenColumns - col_));
        // Looked up again on each pass, because put may have changed row_.
        auto& row = cells_[row_ - 1];
        for (std::size_t k = 0; k < run; ++k)
            row[col_ - 1 + k] = Cell{static_cast<std::uint8_t>(text[i + k]), attr_};
        col_ += static_cast<int>(run);
        i += run;
        ++version_;
        if (i < text.size()) put(static_cast<std::uint8_t>(text[i++]));
    }
}

void ScreenBuffer::tabTo(int col) {
    if (col < 1 || col > screenColumns) illegalFunctionCall();
    if (col_ > col) newLine();
    while (col_ < col) put(' ');
}

// `row` must be 1-25; it is used as an index unchecked.
std::string ScreenBuffer::rowBytes(int row) const {
    std::string s;
    for (const auto& c : cells_[row - 1]) s += static_cast<char>(c.ch);
    return s;
}

std::string ScreenBuffer::rowText(int row) const {
    return cp866ToUtf8(rowBytes(row));
}

}  // namespace testoria

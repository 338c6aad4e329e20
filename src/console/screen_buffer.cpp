#include "console/screen_buffer.h"

#include "state/cp866.h"
#include "state/station_error.h"

namespace testoria {

ScreenBuffer::ScreenBuffer() { clear(); }

void ScreenBuffer::clear() {
    for (auto& r : cells_)
        for (auto& c : r) c = Cell{' ', attr_};
    row_ = 1;
    col_ = 1;
    ++version_;
}

void ScreenBuffer::setColour(int fg, std::optional<int> bg) {
    if (fg < 0 || fg > 31 || (bg && (*bg < 0 || *bg > 255)))
        throw StationError(errors::illegalFunctionCall, "Illegal function call");
    int background = bg ? (*bg & 0x07) : attrBackground(attr_);
    attr_ = static_cast<std::uint8_t>((fg & 0x0F) | (background << 4) | (fg >= 16 ? 0x80 : 0));
}

void ScreenBuffer::moveCursor(std::optional<int> row, std::optional<int> col) {
    int r = row.value_or(row_);
    int c = col.value_or(col_);
    if (r < 1 || r > screenRows || c < 1 || c > screenColumns)
        throw StationError(errors::illegalFunctionCall, "Illegal function call");
    row_ = r;
    col_ = c;
    ++version_;
}

void ScreenBuffer::scrollUp() {
    for (int r = 0; r < 23; ++r) cells_[r] = cells_[r + 1];
    for (auto& c : cells_[23]) c = Cell{' ', attr_};
}

void ScreenBuffer::newLine() {
    if (row_ >= 24) {
        scrollUp();
        row_ = 24;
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

void ScreenBuffer::writeText(std::string_view text) {
    if (text.empty()) return;
    if (col_ > 1 && static_cast<int>(text.size()) > screenColumns - col_ + 1) newLine();
    for (char ch : text) put(static_cast<std::uint8_t>(ch));
}

void ScreenBuffer::tabTo(int col) {
    if (col < 1 || col > screenColumns) throw StationError(errors::illegalFunctionCall, "Illegal function call");
    if (col_ > col) newLine();
    while (col_ < col) put(' ');
}

std::string ScreenBuffer::rowBytes(int row) const {
    std::string s;
    for (const auto& c : cells_[row - 1]) s += static_cast<char>(c.ch);
    return s;
}

std::string ScreenBuffer::rowText(int row) const { return cp866ToUtf8(rowBytes(row)); }

}  // namespace testoria

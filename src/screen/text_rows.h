// The rows a text takes on the screen, by the screen's own wrapping rules:
// what the teacher tools measure a question, a wording or a list by.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace testoria {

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

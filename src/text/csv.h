// Comma-separated values as RFC 4180 has them: a field that holds the
// separator, a quote, a line break or a blank at either end is quoted, its
// quotes doubled. Rows end with CR LF. A row is read from one line: a quote
// left open at the line's end makes the line malformed (the writers here
// never put a line break inside a field).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testoria {

// How a CSV file is written for the spreadsheet that opens it by a
// double-click: plain RFC 4180, or for Excel and LibreOffice Calc under a
// Russian locale (a byte-order mark so UTF-8 is recognised, ';' between
// fields and ',' in decimals, which that locale expects).
struct CsvStyle {
    char separator = ',';
    char decimalMark = '.';
    bool byteOrderMark = false;
};
inline constexpr CsvStyle plainCsv{};
inline constexpr CsvStyle excelCsv{';', ',', true};
inline constexpr const char* byteOrderMark = "\xEF\xBB\xBF";

// Appends `text` to `row` as one field, quoted when it must be.
void appendCsvField(std::string& row, std::string_view text, char separator = ',');
// `text` as one field.
std::string csvField(std::string_view text, char separator = ',');

// Splits the line [begin, end) (without its line end) into fields. Quoted
// fields are unquoted in place, so the views point into the line. False when
// a quote is left open or text follows a closing quote.
bool splitCsvLine(char* begin, char* end, std::vector<std::string_view>& fields, char separator = ',');

}  // namespace testoria

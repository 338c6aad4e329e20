// Comma-separated values as RFC 4180 has them: a field that holds the
// separator, a quote, a line break or a blank at either end is quoted, its
// quotes doubled. Rows end with CR LF. A row is read from one line: a quote
// left open at the line's end makes the line malformed (the writers here
// never put a line break inside a field).
//
// A spreadsheet runs a cell that begins with =, +, -, @, a tab or a CR as a
// formula (a teacher's title "=1+2" became 3, an imported question a live
// HYPERLINK). Such a text is written with a ' in front, which a spreadsheet
// shows and never runs; a number ("-12", "+3", "-0,5") stays as it is. A
// text that begins with ' itself gets one more, so that reading takes
// exactly one off again and every text comes back as it was.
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

// Whether `text` is written with the leading ' (see above).
bool csvNeedsFormulaMark(std::string_view text);
// A field as read, without the leading ' its writer put in front.
std::string_view withoutFormulaMark(std::string_view field);

// Appends `text` to `row` as one field, marked and quoted when it must be.
void appendCsvField(std::string& row, std::string_view text, char separator = ',');
// `text` as one field.
std::string csvField(std::string_view text, char separator = ',');

// Splits the line [begin, end) (without its line end) into fields. Quoted
// fields are unquoted in place, so the views point into the line. False when
// a quote is left open or text follows a closing quote.
bool splitCsvLine(char* begin, char* end, std::vector<std::string_view>& fields, char separator = ',');

}  // namespace testoria

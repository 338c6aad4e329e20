#include "text/csv.h"

#include <cstring>

#include "text/byte_scan.h"

namespace testoria {

namespace {

constexpr char formulaMark = '\'';

bool startsFormula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A signed number as a spreadsheet reads one: digits, one decimal mark (a
// point or a comma) at most, an exponent at most.
bool isNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, mark = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digits = true;
        else if ((text[i] == '.' || text[i] == ',') && !mark)
            mark = true;
        else
            break;
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (i == text.size()) return false;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    return i == text.size();
}

bool needsQuotes(std::string_view text, char separator) {
    for (char c : text)
        if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

}  // namespace

bool csvNeedsFormulaMark(std::string_view text) {
    if (text.empty()) return false;
    if (text.front() == formulaMark) return true;
    return startsFormula(text.front()) && !isNumber(text);
}

std::string_view withoutFormulaMark(std::string_view field) {
    if (field.size() >= 2 && field[0] == formulaMark && (field[1] == formulaMark || startsFormula(field[1])))
        field.remove_prefix(1);
    return field;
}

void appendCsvField(std::string& row, std::string_view text, char separator) {
    const bool marked = csvNeedsFormulaMark(text);
    if (!needsQuotes(text, separator)) {
        if (marked) row += formulaMark;
        row += text;
        return;
    }
    row += '"';
    if (marked) row += formulaMark;
    for (char c : text) {
        if (c == '"') row += '"';
        row += c;
    }
    row += '"';
}

std::string csvField(std::string_view text, char separator) {
    std::string field;
    appendCsvField(field, text, separator);
    return field;
}

namespace {

// A quoted field from just after its opening quote: unquoted onto itself.
// Returns where the field's text ends and moves `p` past the closing quote;
// null when the quote is left open.
char* unquote(char*& p, char* end) {
    char* out = p;
    while (true) {
        char* quote = static_cast<char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (!quote) return nullptr;
        const auto run = static_cast<std::size_t>(quote - p);
        if (out != p) std::memmove(out, p, run);
        out += run;
        p = quote + 1;
        if (p == end || *p != '"') return out;
        *out++ = '"';  // a doubled quote
        ++p;
    }
}

}  // namespace

bool splitCsvLine(char* begin, char* end, std::vector<std::string_view>& fields, char separator) {
    fields.clear();
    char* p = begin;
    while (true) {
        if (p < end && *p == '"') {
            char* start = ++p;
            char* textEnd = unquote(p, end);
            if (!textEnd) return false;  // left open
            fields.emplace_back(start, static_cast<std::size_t>(textEnd - start));
            if (p == end) return true;
            if (*p != separator) return false;  // text after the closing quote
            ++p;
            continue;
        }
        char* fieldEnd = const_cast<char*>(findEitherByte(p, end, separator, '"'));
        if (fieldEnd != end && *fieldEnd == '"') return false;  // a stray quote
        fields.emplace_back(p, static_cast<std::size_t>(fieldEnd - p));
        if (fieldEnd == end) return true;
        p = fieldEnd + 1;
    }
}

}  // namespace testoria

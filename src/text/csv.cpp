#include "text/csv.h"

#include <cstring>

namespace testoria {

namespace {

bool needsQuotes(std::string_view text, char separator) {
    for (char c : text)
        if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

}  // namespace

void appendCsvField(std::string& row, std::string_view text, char separator) {
    if (!needsQuotes(text, separator)) {
        row += text;
        return;
    }
    row += '"';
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
        char* sep = static_cast<char*>(std::memchr(p, separator, static_cast<std::size_t>(end - p)));
        char* fieldEnd = sep ? sep : end;
        if (std::memchr(p, '"', static_cast<std::size_t>(fieldEnd - p))) return false;  // a stray quote
        fields.emplace_back(p, static_cast<std::size_t>(fieldEnd - p));
        if (!sep) return true;
        p = sep + 1;
    }
}

}  // namespace testoria

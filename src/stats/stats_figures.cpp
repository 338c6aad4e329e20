/*
 * Formats figures as text, with empty text for a missing or non-finite one, and measures, cuts and
 * pads UTF-8 text by characters rather than bytes, each code point counting as one column.
 */
#include <cmath>
#include <cstdio>

#include "stats/stats_output.h"

namespace testoria {

namespace {

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string figureText(const std::optional<double>& value, char decimalMark, int decimals) {
    if (!value || !std::isfinite(*value)) return {};
    char buf[48];
    // -0.04 is shown as 0.0, not as -0.0.
    double v = std::fabs(*value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : *value;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string text = buf;
    if (decimalMark != '.')
        for (char& c : text)
            if (c == '.') c = decimalMark;
    return text;
}

std::size_t columnsOf(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += !continuationByte(c);
    return n;
}

// Stops only at a byte that starts a character, so none is split: "éa" cut to one column keeps
// both bytes of the "é". Shorter text comes back whole and is not padded.
std::string fitColumns(std::string_view utf8, std::size_t columns) {
    std::size_t n = 0, i = 0;
    for (; i < utf8.size(); ++i) {
        if (continuationByte(utf8[i])) continue;
        if (n == columns) break;
        ++n;
    }
    return std::string(utf8.substr(0, i));
}

std::string padColumns(std::string_view utf8, std::size_t columns) {
    std::string text(utf8);
    for (std::size_t n = columnsOf(utf8); n < columns; ++n) text += ' ';
    return text;
}

}  // namespace testoria

#include "text/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "text/station_error.h"

namespace testoria {

double basicValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    auto digit = [&](std::size_t k) {
        return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
    };
    std::string number;
    if (i < text.size() && text[i] == '-')
        number += text[i++];
    else if (i < text.size() && text[i] == '+')
        ++i;
    // Decimal order of the first non-zero digit (1 for "5", -1 for ".05"),
    // to tell a too large value from a too small one.
    long order = 0;
    bool anyDigit = false, nonZero = false;
    while (digit(i)) {
        if (text[i] != '0' || nonZero) ++order;
        nonZero = nonZero || text[i] != '0';
        number += text[i++];
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (digit(i)) {
            if (!nonZero) {
                if (text[i] == '0')
                    --order;
                else
                    nonZero = true;
            }
            number += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0.0;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t k = i + 1;
        bool negative = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
        if (digit(k)) {
            number += negative ? "e-" : "e";
            while (digit(k)) {
                if (exponent < 100000) exponent = exponent * 10 + (text[k] - '0');
                number += text[k++];
            }
            if (negative) exponent = -exponent;
        }
    }
    if (!nonZero) return 0.0;
    // from_chars, unlike strtod, ignores the locale: a decimal point is a
    // point even where the terminal's locale writes a comma.
    double value = 0.0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (order + exponent <= 0) return 0.0;  // too small to hold: zero
        throw StationError(errors::overflow, "Overflow");
    }
    if (!std::isfinite(value)) throw StationError(errors::overflow, "Overflow");
    return value;
}

double roundHalfEven(double value) {
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::int16_t toInt16(double value) {
    double r = roundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0)) throw StationError(errors::overflow, "Overflow");
    return static_cast<std::int16_t>(r);
}

std::string numberText(long long value) {
    if (value < 0) return std::to_string(value);  // the minus sign is its own
    return " " + std::to_string(value);
}

}  // namespace testoria

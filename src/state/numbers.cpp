/*
 * Turns text into numbers and numbers into text by BASIC's rules. `basicValue` reads the number at
 * the start of a text, `toInt16` brings a value into 16 bits by way of `roundHalfEven`, and
 * `numberText` writes an integer. A value out of range raises StationError 6.
 */
#include "state/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "state/station_error.h"

namespace testoria {

// Reads as far as the text makes a number and ignores the rest: " 12.5x" gives 12.5, while "",
// "abc" and "-" give 0.
double basicValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    auto digit = [&](std::size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool anyDigit = false;
    while (digit(i)) {
        number += text[i++];
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (digit(i)) {
            number += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0.0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t k = i + 1;
        // `strtod` does not know the exponent letter D, so each letter is rewritten as e: "1D3"
        // gives 1000. An exponent without digits is dropped, and "1E" gives 1.
        std::string exponent = "e";
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) exponent += text[k++];
        if (digit(k)) {
            while (digit(k)) exponent += text[k++];
            number += exponent;
        }
    }
    double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value)) throw StationError(6, "Overflow");
    return value;
}

// An exact half goes to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2.
double roundHalfEven(double value) {
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The range is tested after rounding, so -32768.5 passes as -32768 but 32767.5 becomes 32768 and
// throws. The negated test also catches NaN.
std::int16_t toInt16(double value) {
    double r = roundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0)) throw StationError(6, "Overflow");
    return static_cast<std::int16_t>(r);
}

// A number that is not negative gets a space in the sign's place: 7 gives " 7".
std::string numberText(long long value) {
    if (value < 0) return "-" + std::to_string(-value);
    return " " + std::to_string(value);
}

}  // namespace testoria

#include "text/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "text/station_error.h"

namespace testoria {

namespace {

// The number at the front of a text, gathered into the form from_chars
// reads, with the decimal order of its first non-zero digit (1 for "5", -1
// for ".05") to tell a too large value from a too small one.
struct NumberScan {
    std::string_view text;
    std::size_t i = 0;
    std::string number;
    long order = 0;
    long exponent = 0;
    bool anyDigit = false, nonZero = false;

    explicit NumberScan(std::string_view t) : text(t) {}
    bool digit(std::size_t k) const {
        return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
    }
    bool at(char c) const { return i < text.size() && text[i] == c; }

    void blanksAndSign() {
        while (at(' ') || at('\t')) ++i;
        if (at('-'))
            number += text[i++];
        else if (at('+'))
            ++i;
    }

    void integerDigits() {
        while (digit(i)) {
            if (text[i] != '0' || nonZero) ++order;
            nonZero = nonZero || text[i] != '0';
            number += text[i++];
            anyDigit = true;
        }
    }

    void fraction() {
        if (!at('.')) return;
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

    // E or D, either case, an optional sign and digits; without digits the
    // letter is not part of the number.
    void exponentPart() {
        if (!(at('E') || at('e') || at('D') || at('d'))) return;
        std::size_t k = i + 1;
        bool negative = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
        if (!digit(k)) return;
        number += negative ? "e-" : "e";
        while (digit(k)) {
            if (exponent < 100000) exponent = exponent * 10 + (text[k] - '0');
            number += text[k++];
        }
        if (negative) exponent = -exponent;
    }
};

}  // namespace

double basicValue(std::string_view text) {
    NumberScan scan(text);
    scan.blanksAndSign();
    scan.integerDigits();
    scan.fraction();
    if (!scan.anyDigit) return 0.0;
    scan.exponentPart();
    if (!scan.nonZero) return 0.0;
    // from_chars, unlike strtod, ignores the locale: a decimal point is a
    // point even where the terminal's locale writes a comma.
    double value = 0.0;
    const std::string& number = scan.number;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (scan.order + scan.exponent <= 0) return 0.0;  // too small to hold: zero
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

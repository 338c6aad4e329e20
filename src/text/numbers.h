// The station's number conventions: reading a number as the old BASIC did,
// rounding half to even, and writing a number with its sign blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace testoria {

// The number at the start of a text: leading blanks and tabs skipped, an
// optional sign, digits with an optional decimal point and fraction, an
// optional exponent (E or D, either case, with optional sign and digits).
// A blank inside the number ends it; text without a number gives 0.
double basicValue(std::string_view text);

// Nearest whole number, an exact half going to the even neighbour.
double roundHalfEven(double value);

// roundHalfEven into a 16-bit signed integer; error 6 (Overflow) beyond it.
std::int16_t toInt16(double value);

// 75 gives " 75", 0 gives " 0", -12 gives "-12".
std::string numberText(long long value);

}  // namespace testoria

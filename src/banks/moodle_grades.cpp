/*
 * Compares weights with a fixed list of percentages and writes them as text. Both text functions
 * share one formatter, so equal values read the same wherever they come from.
 */
#include "banks/moodle_grades.h"

#include <array>
#include <charconv>
#include <cmath>

namespace testoria {

namespace {

constexpr std::array<double, 21> grades{100,      90,       83.33333, 80,       75, 70, 66.66667,
                                        60,       50,       40,       33.33333, 30, 25, 20,
                                        16.66667, 14.28571, 12.5,     11.11111, 10, 5,  0};

// Moodle compares a grade with its list to seven decimals of a fraction.
constexpr double tolerance = 0.0001;

std::string fixed(double value) {
    char buffer[48];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    std::string text(buffer, ec == std::errc{} ? end : buffer);
    // Zeros go only after a point: "50.00000" becomes "50". A tiny negative value leaves "-0",
    // which the next step turns into "0".
    if (text.find('.') != std::string::npos) {
        while (text.ends_with('0')) text.pop_back();
        if (text.ends_with('.')) text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

}  // namespace

bool isMoodleGrade(double percent) {
    // The list holds no negative grades, so the sign is dropped first: -50 passes as 50 does.
    double size = std::fabs(percent);
    for (double g : grades)
        if (std::fabs(size - g) < tolerance) return true;
    return false;
}

std::string gradeShare(std::size_t n) {
    return fixed(100.0 / static_cast<double>(n == 0 ? 1 : n));
}

std::string gradeText(double percent) {
    return fixed(percent);
}

}  // namespace testoria

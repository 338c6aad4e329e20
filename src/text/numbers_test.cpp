/*
 * Checks number reading, rounding and writing by running tables of inputs and printing the failing
 * one. Overflow cases catch StationError and compare its number, and a call that returns normally
 * fails too. One test changes the process-wide numeric locale through a guard object, which puts
 * the old one back when that test ends.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "text/station_error.h"

namespace testoria {
namespace {

TEST(BasicValue, ReadsTheNumberAtTheStartOfAText) {
    struct Case {
        const char* text;
        double value;
    };
    // In " \t-3.5e1x" the blanks are skipped, "-3.5e1" is gathered and x ends it: -35. "1e+" has
    // no exponent digits, so the letter is dropped and 1 remains. "1e-400" has order 1 and
    // exponent -400, a sum below zero, so it counts as too small and gives 0.
    const Case cases[] = {
        {"10 comment", 10},
        {"7", 7},
        {"abc", 0},
        {"2.5", 2.5},
        {" \t-3.5e1x", -35},
        {"1D2", 100},
        {"1 2", 1},
        {".", 0},
        {"+", 0},
        {"", 0},
        {"-", 0},
        {"+4", 4},
        {"-.5", -0.5},
        {".25", 0.25},
        {"3.", 3},
        {"1e", 1},
        {"1e+", 1},
        {"2E-1", 0.2},
        {"5d+1", 50},
        {"12,5", 12},
        {"007", 7},
        {"-0", 0},
        {"1e-400", 0},
        {"0.0000e999", 0},
        {"\t\t8", 8},
        {"--1", 0},
        {"1.2.3", 1.2},
        {"\r5", 0},
        {"25 Кинематика", 25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(basicValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(BasicValue, ValueBeyondADoubleIsAnOverflow) {
    // The last text would overflow an integer exponent; the scan stops accumulating at 999999,
    // which still marks the value as too large.
    for (const char* text : {"1e400", "-9D999", "1e99999999999999999999"}) {
        try {
            basicValue(text);
            ADD_FAILURE() << text << " gave no error";
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), errors::overflow) << text;
        }
    }
}

// Switches LC_NUMERIC to a locale that writes a decimal comma, building one
// in a temporary directory when none is installed; restores it when done.
class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        // Copied, because a later setlocale call may overwrite the string it returned.
        saved_ = old ? old : "C";
        for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) return;
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() / ("testoria-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::string command =
            "localedef -i ru_RU -f UTF-8 '" + (dir_ / "ru_RU.UTF-8").string() + "' >/dev/null 2>&1";
        // localedef can exit non-zero for mere warnings and still write the locale, so the set-up
        // gives up only if the output is absent too.
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir_ / "ru_RU.UTF-8")) return;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        // LOCPATH has to be set before this call, or the new locale is not found.
        std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    }
    // An empty dir_ means no locale was built, so LOCPATH was left alone. The error_code form
    // keeps a failed removal from throwing out of the destructor.
    ~DecimalCommaLocale() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (!dir_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    bool active() const { return std::localeconv()->decimal_point[0] == ','; }

private:
    std::string saved_;
    std::filesystem::path dir_;
};

TEST(BasicValue, DecimalPointDoesNotDependOnTheLocale) {
    // The terminal takes its locale from the environment; a Russian one
    // writes a decimal comma, and files must still read the same.
    DecimalCommaLocale locale;
    // With a decimal point in force the checks below would prove nothing, so the test is skipped,
    // not passed.
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be set up";
    EXPECT_DOUBLE_EQ(basicValue("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(basicValue("-0.75e1"), -7.5);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value, rounded;
    };
    // For -2.5 the floor is -3 and the difference 0.5; -3 is odd, so the result is -2. The last
    // value is the largest double below 0.5, which adding 0.5 and flooring would wrongly turn into
    // 1.
    const Case cases[] = {
        {2.5, 2},   {3.5, 4},   {-2.5, -2}, {-12.5, -12}, {12.5, 12},         {37.5, 38},
        {0.5, 0},   {1.5, 2},   {-0.5, 0},  {-1.5, -2},   {2.4999, 2},        {2.5001, 3},
        {-2.6, -3}, {-2.4, -2}, {7, 7},     {0, 0},       {1e15 + 0.5, 1e15}, {0.49999999999999994, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
}

TEST(ToInt16, RoundsAndChecksTheRange) {
    EXPECT_EQ(toInt16(32767.0), 32767);
    EXPECT_EQ(toInt16(-32768.0), -32768);
    EXPECT_EQ(toInt16(-32768.5), -32768);  // rounds to the even -32768
    EXPECT_EQ(toInt16(66.5), 66);
    EXPECT_EQ(toInt16(67.5), 68);
    // 32767.5 is a half whose even neighbour is 32768, just out of range. NaN fails every
    // comparison, so toInt16 must test for being inside the range and negate that.
    for (double v : {32767.5, 32768.0, -32769.0, 1e10, -1e10, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        try {
            toInt16(v);
            ADD_FAILURE() << v << " gave no error";
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), errors::overflow) << v;
        }
    }
}

TEST(NumberText, SignBlankOrMinus) {
    struct Case {
        long long value;
        const char* text;
    };
    const Case cases[] = {{75, " 75"},
                          {0, " 0"},
                          {-12, "-12"},
                          {100, " 100"},
                          {-100, "-100"},
                          {32767, " 32767"},
                          {std::numeric_limits<long long>::min(), "-9223372036854775808"}};
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace testoria

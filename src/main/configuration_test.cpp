/*
 * Checks readConfiguration against real files: a test writes CONFIG.QZ into a content directory,
 * reads it through a virtual console, then looks at the returned settings or at the StationError's
 * number, file, line and text. Single-file tests share the fixture's directory and console, so a
 * second config() call changes what the next read() sees. The table tests build a directory and
 * console of their own for each case, which keeps one case's file and open state out of the next.
 */
#include "main/configuration.h"

#include <gtest/gtest.h>

#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"
#include "text/station_error.h"

namespace testoria {
namespace {

// The order of the fields matters: console is initialised from dir.path(), so dir has to be
// declared, and thus constructed, before it.
struct ConfigurationTest : ::testing::Test {
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Configuration read() { return readConfiguration(console); }

    void config(const std::string& text) { dir.write("CONFIG.QZ", text); }
    // The error readConfiguration stops the station with.
    StationError failure() {
        try {
            read();
        } catch (const StationError& e) {
            return e;
        }
        // Reached only when read() returned normally. ADD_FAILURE does not leave the function, so
        // a placeholder error is still needed for the caller's own checks.
        ADD_FAILURE() << "no error";
        return StationError(0, "");
    }
};

TEST_F(ConfigurationTest, SampleFile) {
    config("1\r\n10\r\n1\r\n30\r\nabc\r\n0\r\n");
    const Configuration got = read();
    EXPECT_EQ(got.testLength, 10);
    EXPECT_EQ(got.resultWaitSeconds, 30);
    EXPECT_EQ(got.supervisorCode, "abc");
    EXPECT_FALSE(console.files().isOpen(1));
}

// Values are cut to three characters before conversion: 1234 becomes 123, and 0999 becomes 099,
// hence 99. A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The code is cut the
// same way but not trimmed or padded.
TEST_F(ConfigurationTest, OnlyTheFirstCharactersOfEachLineCount) {
    struct Case {
        const char* name;
        std::string text;
        int testLength, resultWait;
        std::string code;
    } cases[] = {
        {"comments after the values",
         "1 зарезервировано\r\n10 вопросов\r\n1 резерв\r\n30 секунд\r\nК7z код\r\n0 конец\r\n", 10, 30,
         utf8ToCp866("К7z")},
        {"a bare value", "1\r\n7\r\n1\r\n5\r\nabc\r\n0\r\n", 7, 5, "abc"},
        {"three characters of a longer number", "1\r\n1234\r\n1\r\n0999\r\nabc\r\n0\r\n", 123, 99, "abc"},
        {"half to even", "1\r\n10\r\n1\r\n2.5\r\nabc\r\n0\r\n", 10, 2, "abc"},
        {"half to even upwards", "1\r\n10\r\n1\r\n3.5\r\nabc\r\n0\r\n", 10, 4, "abc"},
        {"an exponent and leading blanks", "1\r\n1E2\r\n1\r\n  9\r\nabc\r\n0\r\n", 100, 9, "abc"},
        {"a wait of 0", "1\r\n3\r\n1\r\n0\r\nabc\r\n0\r\n", 3, 0, "abc"},
        {"code with trailing blanks", "1\r\n3\r\n1\r\n9\r\na  z\r\n0\r\n", 3, 9, "a  "},
        {"short code", "1\r\n3\r\n1\r\n9\r\nab\r\n0\r\n", 3, 9, "ab"},
        {"more than six lines, the last without a line end", "1\r\n3\r\n1\r\n9\r\nabc\r\n0\r\nmore\r\nlines",
         3, 9, "abc"},
        {"six lines, the last without a line end", "1\r\n3\r\n1\r\n9\r\nabc\r\n0", 3, 9, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir caseDir;
        // In CP866 a Cyrillic letter is one byte, in UTF-8 two. Without the conversion the
        // three-byte cut would end the first case's code after its second character.
        ContentDir::writeBytes(caseDir.path() / "CONFIG.QZ", utf8ToCp866(c.text));
        VirtualConsole con{caseDir.path()};
        const Configuration got = readConfiguration(con);
        EXPECT_EQ(got.testLength, c.testLength);
        EXPECT_EQ(got.resultWaitSeconds, c.resultWait);
        EXPECT_EQ(got.supervisorCode, c.code);
    }
}

TEST_F(ConfigurationTest, MissingFileNamesIt) {
    StationError e = failure();
    EXPECT_EQ(e.number(), errors::fileNotFound);
    EXPECT_EQ(e.file(), "CONFIG.QZ");
}

// Five lines supply every setting, yet the read fails, because the reserved sixth line is read
// too.
TEST_F(ConfigurationTest, ShortFileNamesTheMissingLine) {
    config("1\r\n10\r\n1\r\n30\r\nabc\r\n");
    StationError e = failure();
    EXPECT_EQ(e.number(), errors::inputPastEnd);
    EXPECT_EQ(e.file(), "CONFIG.QZ");
    EXPECT_EQ(e.line(), 6);
    EXPECT_FALSE(console.files().isOpen(1));  // the next start can read it again
    config("1\r\n10\r\n1\r\n30\r\nabc\r\n0\r\n");
    const Configuration got = read();
    EXPECT_EQ(got.testLength, 10);
}

// Letters convert to 0 and fail the lower limit. 1E4 still fits 16 bits, so the range check
// refuses it and names 10000; 9E9 fails earlier, in the conversion, so its message says Overflow
// instead of the value.
TEST_F(ConfigurationTest, UnusableValuesStopTheStationNamingLineAndValue) {
    struct Case {
        const char* name;
        std::string text;
        int error;
        long line;
        std::string value;  // part of the message
    } cases[] = {
        {"no questions", "1\r\n0\r\n1\r\n30\r\nabc\r\n0\r\n", errors::illegalFunctionCall, 2, "not 0"},
        {"letters for the test length", "1\r\nten\r\n1\r\n30\r\nabc\r\n0\r\n", errors::illegalFunctionCall, 2,
         "not 0"},
        {"negative test length", "1\r\n-5\r\n1\r\n30\r\nabc\r\n0\r\n", errors::illegalFunctionCall, 2,
         "not -5"},
        {"test length above 999", "1\r\n1E4\r\n1\r\n30\r\nabc\r\n0\r\n", errors::illegalFunctionCall, 2,
         "not 10000"},
        {"test length beyond 16 bits", "1\r\n9E9\r\n1\r\n30\r\nabc\r\n0\r\n", errors::overflow, 2,
         "Overflow"},
        {"negative result wait", "1\r\n10\r\n1\r\n-1\r\nabc\r\n0\r\n", errors::illegalFunctionCall, 4,
         "not -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir caseDir;
        ContentDir::writeBytes(caseDir.path() / "CONFIG.QZ", c.text);
        VirtualConsole con{caseDir.path()};
        try {
            readConfiguration(con);
            ADD_FAILURE() << "no error";
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_EQ(e.file(), "CONFIG.QZ");
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.value), std::string::npos) << e.what();
        }
        // A refused value throws past config.close(), so the file has to be closed as the OpenFile
        // goes out of scope.
        EXPECT_FALSE(con.files().isOpen(1));
    }
}

// All three settings differ between the two files, so a value kept from the first read would show.
TEST_F(ConfigurationTest, ReadAnewAtEveryCall) {
    config("1\r\n10\r\n1\r\n30\r\nabc\r\n0\r\n");
    read();
    config("1\r\n4\r\n1\r\n15\r\nxyz\r\n0\r\n");
    const Configuration got = read();
    EXPECT_EQ(got.testLength, 4);
    EXPECT_EQ(got.resultWaitSeconds, 15);
    EXPECT_EQ(got.supervisorCode, "xyz");
}

// Reads the examples directory of the source tree, not the fixture's; editing the CONFIG.QZ there
// means updating these values.
TEST_F(ConfigurationTest, TheSampleContentDirectoryReads) {
    VirtualConsole con{std::filesystem::path(TESTORIA_SOURCE_DIR) / "examples"};
    const Configuration got = readConfiguration(con);
    EXPECT_EQ(got.testLength, 5);
    EXPECT_EQ(got.resultWaitSeconds, 30);
    EXPECT_EQ(got.supervisorCode, "123");
}

}  // namespace
}  // namespace testoria

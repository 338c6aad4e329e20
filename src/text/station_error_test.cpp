/*
 * Pins the exact what() text in its three forms: with file and line, with file only, and with
 * neither.
 */
#include "text/station_error.h"

#include <gtest/gtest.h>

#include <string>

namespace testoria {
namespace {

TEST(StationError, MessageNamesFileLineAndNumber) {
    StationError withLine(errors::inputPastEnd, "Input past end of file", "21.QZ", 14);
    EXPECT_EQ(std::string(withLine.what()), "Input past end of file (21.QZ, line 14), error 62");
    EXPECT_EQ(withLine.number(), 62);
    EXPECT_EQ(withLine.file(), "21.QZ");
    EXPECT_EQ(withLine.line(), 14);
    // The omitted line defaults to 0, which drops the line part but keeps the file in brackets.
    EXPECT_EQ(std::string(StationError(errors::fileNotFound, "File not found", "CONFIG.QZ").what()),
              "File not found (CONFIG.QZ), error 53");
    EXPECT_EQ(std::string(StationError(errors::overflow, "Overflow").what()), "Overflow, error 6");
}

}  // namespace
}  // namespace testoria

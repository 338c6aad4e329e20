#include "text/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testoria {
namespace {

struct Cell {
    std::string text;     // what the program writes
    char separator;       // between the fields
    std::string written;  // what the file holds
};

// The leading characters a spreadsheet runs, the numbers it does not, and
// texts that only look alike.
const std::vector<Cell> cells = {
    {"=1+2", ',', "'=1+2"},
    {"=HYPERLINK(\"http://example.org\",\"x\")", ',',
     "\"'=HYPERLINK(\"\"http://example.org\"\",\"\"x\"\")\""},
    {"+7 points", ',', "'+7 points"},
    {"-minus", ',', "'-minus"},
    {"-", ',', "'-"},
    {"@SUM(A1:A9)", ',', "'@SUM(A1:A9)"},
    {"\tcmd", ',', "'\tcmd"},
    {"\rcmd", ',', "\"'\rcmd\""},
    {"'quoted'", ',', "''quoted'"},
    {"'=1+2", ',', "''=1+2"},
    {"-12", ',', "-12"},
    {"+3", ',', "+3"},
    {"-0.5", ',', "-0.5"},
    {"-0,5", ';', "-0,5"},
    {"-0,5", ',', "\"-0,5\""},
    {"-1e5", ',', "-1e5"},
    {"-1e", ',', "'-1e"},
    {"-1-2", ',', "'-1-2"},
    {"-,", ',', "\"'-,\""},
    {"1+2", ',', "1+2"},
    {"a=b", ',', "a=b"},
    {" =1", ',', "\" =1\""},
    {"", ',', ""},
    {"ИВАНОВ", ',', "ИВАНОВ"},
};

TEST(CsvFormulaMark, WrittenWithAMarkWhereASpreadsheetWouldRunTheCell) {
    for (const auto& cell : cells) EXPECT_EQ(csvField(cell.text, cell.separator), cell.written) << cell.text;
}

TEST(CsvFormulaMark, ReadingTakesTheMarkOffAgain) {
    for (const auto& cell : cells) {
        std::string line = "first" + std::string(1, cell.separator) + cell.written;
        std::vector<std::string_view> fields;
        ASSERT_TRUE(splitCsvLine(line.data(), line.data() + line.size(), fields, cell.separator))
            << cell.text;
        ASSERT_EQ(fields.size(), 2U) << cell.text;
        EXPECT_EQ(withoutFormulaMark(fields[1]), cell.text) << cell.written;
    }
}

TEST(CsvFormulaMark, AnApostropheBeforeAnOrdinaryTextIsLeftToTheText) {
    // Only a mark the writer can have put is taken off.
    EXPECT_EQ(withoutFormulaMark("'tis"), "'tis");
    EXPECT_EQ(withoutFormulaMark("'"), "'");
    EXPECT_EQ(withoutFormulaMark("''"), "'");
}

}  // namespace
}  // namespace testoria

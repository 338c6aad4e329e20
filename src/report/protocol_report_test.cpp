/*
 * Tests the record parser on single lines, then the whole report on files in a temporary folder.
 * The parser tests convert UTF-8 literals to CP866 first, since that is how records are stored.
 * The report tests write a protocol file through the fixture, run writeProtocolReport with string
 * streams, and check its status, its CSV and its messages. The later ones add a journal or another
 * CSV style.
 */
#include "report/protocol_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/journal_rows.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// The cases cover a blank as plus, '-' as minus, a zero, and 100 after a faculty that itself ends
// in a digit. "7Б" splits after the 7, while "ФИЗ 2" has no leading digit and so gives an empty
// group.
TEST(ParseProtocolRecord, RatingsAndFields) {
    struct Case {
        const char* utf8;
        int rating;
        const char* group;
        const char* faculty;
    } cases[] = {
        {"12-21-1987 14:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/", 67, "101", "ФИЗИЧЕСКИЙ"},
        {"12-21-1987 14:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ-12/", -12, "101", "ФИЗИЧЕСКИЙ"},
        {"01-02-2026 08:00:00/ПЕТРОВА АННА/7Б 0/", 0, "7", "Б"},
        {"01-02-2026 08:00:00/СИДОРОВ/ФИЗ 2 100/", 100, "", "ФИЗ 2"},
    };
    for (const auto& c : cases) {
        std::string line = utf8ToCp866(c.utf8);
        line.erase(10, 1);  // the date and the time run together in a record
        auto r = parseProtocolRecord(line);
        ASSERT_TRUE(r) << c.utf8;
        EXPECT_EQ(r->rating, c.rating) << c.utf8;
        EXPECT_EQ(cp866ToUtf8(r->group), c.group) << c.utf8;
        EXPECT_EQ(cp866ToUtf8(r->faculty), c.faculty) << c.utf8;
    }
    // This literal has no blank after the year, so it is parsed as it stands. The date is expected
    // with the year first, although the record puts the month first.
    auto r = parseProtocolRecord(utf8ToCp866("12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->date, "1987-12-21");
    EXPECT_EQ(r->time, "14:05:09");
    EXPECT_EQ(cp866ToUtf8(r->surname), "ИВАНОВ");
}

// The lines fail at different checks. "567" has three digits, so it passes the length check and
// falls to the range check; in the last line the blank before 67 counts as the separator, which
// leaves nothing for group and faculty.
TEST(ParseProtocolRecord, MalformedLines) {
    const char* lines[] = {
        "",
        "garbage",
        "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67",    // no closing '/'
        "12-21-198714:05:09//101ФИЗИЧЕСКИЙ 67/",         // no surname
        "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ/",      // no rating
        "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 567/",  // beyond 100
        "1x-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/",
        "12-21-198714:05:09/ИВАНОВ/ 67/",  // no group and faculty
    };
    for (const char* l : lines) {
        // Declared inside the loop, so that a reason left by one line cannot satisfy the check for
        // the next.
        std::string why;
        EXPECT_FALSE(parseProtocolRecord(utf8ToCp866(l), &why)) << l;
        EXPECT_FALSE(why.empty()) << l;
    }
}

struct ReportTest : ::testing::Test {
    // The running test's name is part of the folder's, so tests of this fixture do not share files
    // even when they run side by side.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("testoria-report-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& bytes) {
        auto p = (dir / "PROTOCOL.QZ").string();
        // Binary mode keeps the CR LF bytes as given. The temporary stream closes at the end of
        // the statement, so the file is complete before a report reads it.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

TEST_F(ReportTest, CsvRowsInUtf8WithTheWholeRecordKept) {
    auto p =
        write(utf8ToCp866("12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\n"
                          "12-22-198709:00:01/ПЕТРОВ/202ХИМИЧЕСКИЙ-12/\r\n"));
    std::ostringstream out, err;
    EXPECT_EQ(writeProtocolReport(p, out, err), 0);
    // Comparing the whole output fixes the column order, the CR LF ends and the absence of quotes:
    // a blank inside a field, as before 67, does not call for them.
    EXPECT_EQ(
        out.str(),
        "date,time,surname,group,faculty,rating,record\r\n"
        "1987-12-21,14:05:09,ИВАНОВ,101,ФИЗИЧЕСКИЙ,67,12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\n"
        "1987-12-22,09:00:01,ПЕТРОВ,202,ХИМИЧЕСКИЙ,-12,12-22-198709:00:01/ПЕТРОВ/202ХИМИЧЕСКИЙ-12/\r\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ReportTest, CorruptedLineNamedAndLeftOut) {
    auto p =
        write(utf8ToCp866("12-21-198714:05:09/ИВАНОВ/101ФИЗ 0/\r\n"
                          "12-21-198714:0\r\n"
                          "12-21-198714:06:00/ОРЛОВ/1ФИЗ 100/\r\n"));
    std::ostringstream out, err;
    EXPECT_EQ(writeProtocolReport(p, out, err), 1);
    EXPECT_NE(out.str().find(",ИВАНОВ,101,ФИЗ,0,"), std::string::npos);
    EXPECT_NE(out.str().find(",ОРЛОВ,1,ФИЗ,100,"), std::string::npos);
    EXPECT_EQ(out.str().find("12-21-198714:0\r"), std::string::npos);
    EXPECT_NE(err.str().find("PROTOCOL.QZ:2: "), std::string::npos) << err.str();
}

// An empty file is a success with the header alone; a missing one gives status 2 and a message
// with its name.
TEST_F(ReportTest, EmptyAndMissingProtocol) {
    std::ostringstream out, err;
    EXPECT_EQ(writeProtocolReport(write(""), out, err), 0);
    EXPECT_EQ(out.str(), "date,time,surname,group,faculty,rating,record\r\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(writeProtocolReport((dir / "NONE.QZ").string(), out2, err2), 2);
    EXPECT_NE(err2.str().find("NONE.QZ"), std::string::npos);
}

// The blank at the end of the surname is what brings the quotes here; the one inside it would not.
TEST_F(ReportTest, FieldsWithBlanksOrQuotesAreQuoted) {
    auto p = write(utf8ToCp866("12-21-198714:05:09/ИВАНОВ ИВАН /101ФИЗ 67/\r\n"));
    std::ostringstream out, err;
    EXPECT_EQ(writeProtocolReport(p, out, err), 0);
    EXPECT_NE(out.str().find(",\"ИВАНОВ ИВАН \","), std::string::npos) << out.str();
}

// "9А" and "ШКОЛА" run together in the record: the journal's end row of the
// same test tells them apart; a record without one is split at the digits.
TEST_F(ReportTest, GroupAndFacultyFromTheJournal) {
    // Three records with the same joined text "9АШКОЛА": the first has its journal row, the second
    // has one with another rating, and the third repeats the first's surname and rating at a later
    // time.
    auto p =
        write(utf8ToCp866("12-24-202610:15:40/ИВАНОВ/9АШКОЛА 67/\r\n"
                          "12-24-202611:00:00/ПЕТРОВ/9АШКОЛА 50/\r\n"
                          "12-24-202612:00:00/ИВАНОВ/9АШКОЛА 67/\r\n"));
    JournalTestRows rows{.topicFile = "11.QZ", .topicTitle = "Т", .group = "9А", .faculty = "ШКОЛА"};
    std::string journal = journalHeaderLine();
    JournalFields end = rows.common("A", endRowKind);
    end[surnameColumn] = "ИВАНОВ";
    // The station writes the protocol record before the journal row, so the row's time may be
    // slightly later; a second's difference must still match.
    end[timeColumn] = "2026-12-24T10:15:41+03:00";  // a second after the record
    end[endingColumn] = "finished";
    end[askedColumn] = "3";
    end[ratingColumn] = "67";
    end[protocolColumn] = "yes";
    journal += journalLine(end);
    end[testColumn] = "B";  // Петров's rating differs: no match
    end[surnameColumn] = "ПЕТРОВ";
    // The time equals the record's and the rating column still holds 67 from the row before, so
    // only the rating, 50 in the record, prevents a match.
    end[timeColumn] = "2026-12-24T11:00:00+03:00";
    journal += journalLine(end);
    std::ofstream(dir / "JOURNAL.CSV", std::ios::binary) << journal;
    std::ostringstream out, err;
    EXPECT_EQ(writeProtocolReport(p, out, err, dir / "JOURNAL.CSV"), 0);
    EXPECT_NE(out.str().find("2026-12-24,10:15:40,ИВАНОВ,9А,ШКОЛА,67,"), std::string::npos) << out.str();
    // Without a match the split falls after the one leading digit, so the letter "А" moves to the
    // faculty.
    EXPECT_NE(out.str().find("2026-12-24,11:00:00,ПЕТРОВ,9,АШКОЛА,50,"), std::string::npos) << out.str();
    // The one journal row served the first record; the later one is split.
    EXPECT_NE(out.str().find("2026-12-24,12:00:00,ИВАНОВ,9,АШКОЛА,67,"), std::string::npos) << out.str();
}

// The surname contains the separator of this style, so both it and the whole-record column, which
// repeats it, must be quoted. The empty path stands for no journal, and the byte order mark comes
// before the header.
TEST_F(ReportTest, ForExcelUnderARussianLocale) {
    auto p = write(utf8ToCp866("12-21-198714:05:09/ИВАНОВ; ИВАН/101ФИЗ 67/\r\n"));
    std::ostringstream out, err;
    EXPECT_EQ(writeProtocolReport(p, out, err, {}, excelCsv), 0);
    EXPECT_EQ(
        out.str(),
        "\xEF\xBB\xBF"
        "date;time;surname;group;faculty;rating;record\r\n"
        "1987-12-21;14:05:09;\"ИВАНОВ; ИВАН\";101;ФИЗ;67;\"12-21-198714:05:09/ИВАНОВ; ИВАН/101ФИЗ 67/\"\r\n");
}

}  // namespace
}  // namespace testoria

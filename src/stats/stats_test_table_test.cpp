// The table of each test (--stats --grades), cell by cell, from a journal
// small enough to work out by hand, with the choices of tests applied to it.
#include <gtest/gtest.h>

#include <sstream>

#include "stats/stats_command.h"
#include "stats/stats_output.h"
#include "support/content_test_dir.h"
#include "support/journal_rows.h"

namespace testoria {
namespace {

// Rated tests of two topics, one student's second attempt, a test ended by
// the supervisor, and a test stopped by a signal and one that never ended,
// which have no place in the table.
struct TestTableTest : ::testing::Test {
    ContentDir dir;

    TestTableTest() {
        auto rows = [](std::string surname, std::string group, std::string time,
                       const std::string& topic = "11.QZ") {
            JournalTestRows r{.topicFile = topic, .topicTitle = topic == "11.QZ" ? "Кинематика" : "Динамика"};
            r.surname = std::move(surname);
            r.group = std::move(group);
            r.time = std::move(time);
            return r;
        };
        const JournalTestRows ivanov = rows("ИВАНОВ", "101", "2026-12-01T09:00:00+03:00"),
                              petrova = rows("ПЕТРОВА", "102", "2026-12-02T10:30:00+03:00"),
                              again = rows("ИВАНОВ", "101", "2026-12-03T11:00:00+03:00"),
                              sidorov = rows("СИДОРОВ", "101", "2026-12-02T12:00:00+03:00", "21.QZ"),
                              others = rows("КУЗНЕЦОВ", "101", "2026-12-02T13:00:00+03:00");
        std::string journal = journalHeaderLine();
        journal +=
            ivanov.question("T1", 1, 3, "$?", "10", 100) + ivanov.question("T1", 2, 1, "$??", "110", -33);
        journal += petrova.question("T2", 1, 2, "$?", "11", 0);  // interleaved with T1
        journal += ivanov.end("T1", 2, 33);
        journal += petrova.question("T2", 2, 4, "?$", "01", 100) +
                   petrova.end("T2", 2, 50, TestEnding::endedBySupervisor);
        journal +=
            sidorov.question("T4", 1, 9, "$?", "01", -100) + sidorov.question("T4", 2, 2, "$??", "101", 33);
        journal += sidorov.end("T4", 2, -33);
        journal +=
            others.question("T5", 1, 1, "$?", "10", 100) + others.end("T5", 1, 100, TestEnding::hangUp);
        journal += others.question("T6", 1, 1, "$?", "10", 100);  // never ends
        journal +=
            again.question("T3", 1, 1, "$??", "100", 100) + again.question("T3", 2, 2, "$?", "10", 100);
        journal += again.end("T3", 2, 100);
        ContentDir::writeBytes(dir.path() / journalFileName, journal);
    }

    std::string table(const StatsFilter& filter = {}, const CsvStyle& style = plainCsv) {
        StatsRequest request;
        request.directory = dir.path();
        request.filter = filter;
        request.testTable = true;
        request.csvStyle = style;
        std::ostringstream out, err;
        EXPECT_EQ(runStatistics(request, out, err), 0) << err.str();
        return out.str();
    }
};

constexpr const char* header =
    "topic_file,topic_title,surname,group,faculty,date,time,ending,rating,questions";

TEST_F(TestTableTest, ARowForEachRatedTestAndAColumnForEachRecord) {
    EXPECT_EQ(table(),
              std::string(header) +
                  ",q1,q2,q3,q4,q9\r\n"
                  "11.QZ,Кинематика,ИВАНОВ,101,ФИЗ,2026-12-01,09:00:00,finished,33,2,-33,,100,,\r\n"
                  "11.QZ,Кинематика,ПЕТРОВА,102,ФИЗ,2026-12-02,10:30:00,supervisor,50,2,,0,,100,\r\n"
                  "11.QZ,Кинематика,ИВАНОВ,101,ФИЗ,2026-12-03,11:00:00,finished,100,2,100,100,,,\r\n"
                  "21.QZ,Динамика,СИДОРОВ,101,ФИЗ,2026-12-02,12:00:00,finished,-33,2,,33,,,-100\r\n");
}

TEST_F(TestTableTest, TheChoiceOfTestsAppliesToIt) {
    struct Case {
        StatsFilter filter;
        std::string rows;
    } cases[] = {
        {{.firstAttemptOnly = true},
         ",q1,q2,q3,q4,q9\r\n"
         "11.QZ,Кинематика,ИВАНОВ,101,ФИЗ,2026-12-01,09:00:00,finished,33,2,-33,,100,,\r\n"
         "11.QZ,Кинематика,ПЕТРОВА,102,ФИЗ,2026-12-02,10:30:00,supervisor,50,2,,0,,100,\r\n"
         "21.QZ,Динамика,СИДОРОВ,101,ФИЗ,2026-12-02,12:00:00,finished,-33,2,,33,,,-100\r\n"},
        {{.group = "101"},
         ",q1,q2,q3,q9\r\n"
         "11.QZ,Кинематика,ИВАНОВ,101,ФИЗ,2026-12-01,09:00:00,finished,33,2,-33,,100,\r\n"
         "11.QZ,Кинематика,ИВАНОВ,101,ФИЗ,2026-12-03,11:00:00,finished,100,2,100,100,,\r\n"
         "21.QZ,Динамика,СИДОРОВ,101,ФИЗ,2026-12-02,12:00:00,finished,-33,2,,33,,-100\r\n"},
        {{.since = "2026-12-02", .until = "2026-12-02"},
         ",q2,q4,q9\r\n"
         "11.QZ,Кинематика,ПЕТРОВА,102,ФИЗ,2026-12-02,10:30:00,supervisor,50,2,0,100,\r\n"
         "21.QZ,Динамика,СИДОРОВ,101,ФИЗ,2026-12-02,12:00:00,finished,-33,2,33,,-100\r\n"},
        {{.topic = "21"},
         ",q2,q9\r\n"
         "21.QZ,Динамика,СИДОРОВ,101,ФИЗ,2026-12-02,12:00:00,finished,-33,2,33,-100\r\n"},
        {{.group = "9А"}, "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table(c.filter), header + c.rows)
            << c.filter.group << c.filter.since << c.filter.topic << c.filter.firstAttemptOnly;
}

TEST_F(TestTableTest, ForExcel) {
    EXPECT_EQ(table({.topic = "21"}, excelCsv),
              "\xEF\xBB\xBF"
              "topic_file;topic_title;surname;group;faculty;date;time;ending;rating;questions;q2;q9\r\n"
              "21.QZ;Динамика;СИДОРОВ;101;ФИЗ;2026-12-02;12:00:00;finished;-33;2;33;-100\r\n");
}

// The page keeps each topic's latest tests only: the figures stay those of
// every test, and the memory does not grow with the journal.
TEST_F(TestTableTest, OnlyTheLatestTestsWhenToldHowMany) {
    auto stats = computeStatistics(dir.path() / journalFileName, {}, nullptr, nullptr, {.testsToKeep = 2});
    ASSERT_TRUE(stats);
    const TopicStats& kinematics = stats->topics.at(0);
    EXPECT_EQ(kinematics.rated(), 3);
    ASSERT_EQ(kinematics.keptTests.size(), 2u);
    EXPECT_EQ(kinematics.testsNotKept, 1);
    EXPECT_EQ(kinematics.keptTests[0].surname, "ПЕТРОВА");
    EXPECT_EQ(kinematics.keptTests[1].time, "2026-12-03T11:00:00+03:00");
    EXPECT_EQ(stats->topics.at(1).keptTests.size(), 1u);
    // Not asked for, none is kept.
    stats = computeStatistics(dir.path() / journalFileName, {}, nullptr);
    EXPECT_TRUE(stats->topics.at(0).keptTests.empty());
    EXPECT_EQ(stats->topics.at(0).testsNotKept, 0);
}

TEST(TestTime, DateAndTimeOfDay) {
    struct Case {
        const char *written, *date, *clock;
    } cases[] = {
        {"2026-12-24T10:05:00+03:00", "2026-12-24", "10:05:00"},
        {"2026-12-24T10:05:00Z", "2026-12-24", "10:05:00"},
        {"2026-12-24T10:05:00", "2026-12-24", "10:05:00"},
        {"2026-12-24", "2026-12-24", ""},
    };
    for (const Case& c : cases) {
        const TestTime t = splitTestTime(c.written);
        EXPECT_EQ(t.date, c.date) << c.written;
        EXPECT_EQ(t.clock, c.clock) << c.written;
    }
}

}  // namespace
}  // namespace testoria

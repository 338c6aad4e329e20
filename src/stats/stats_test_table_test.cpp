// The table of each test (--stats --grades), cell by cell, from a journal
// small enough to work out by hand, with the choices of tests applied to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>

#include "stats/scratch_file.h"
#include "stats/stats_command.h"
#include "stats/stats_output.h"
#include "stats/test_table_spill.h"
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

// Standard output on a full disk: the first `room` bytes go, then every
// write fails as the system's does.
struct FullDisk : std::streambuf {
    explicit FullDisk(std::size_t bytes) : room(bytes) {}
    std::size_t room;
    std::string taken;
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const auto fits = std::min(static_cast<std::size_t>(n), room);
        taken.append(s, fits);
        room -= fits;
        if (fits < static_cast<std::size_t>(n)) errno = ENOSPC;
        return static_cast<std::streamsize>(fits);
    }
    int overflow(int c) override {
        const char ch = static_cast<char>(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
};

// A table cut short by the disk, or one whose tests cannot be held, is
// never passed for a whole one: the reason is said and the status is 1.
TEST_F(TestTableTest, AFailureToWriteIsSaid) {
    StatsRequest request;
    request.directory = dir.path();
    request.testTable = true;
    for (std::size_t room : {0, 100, 300}) {
        FullDisk disk(room);
        std::ostream out(&disk);
        std::ostringstream err;
        EXPECT_EQ(runStatistics(request, out, err), 1) << room;
        EXPECT_EQ(err.str(),
                  "testoria: cannot write to standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
        EXPECT_LT(disk.taken.size(), table().size());
    }

    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", (dir.path() / "gone").c_str(), 1);
    std::ostringstream out, err;
    const int status = runStatistics(request, out, err);
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "testoria: cannot keep the table of each test in a temporary file in " +
                             (dir.path() / "gone").string() + ": " + std::strerror(ENOENT) + "\n");
}

// Six topics' tests from thirty stations at once, some cut off by their
// station's next test: the table has each topic's rated tests in the order
// their end rows came, topic after topic, however the reading is split
// over threads and blocks and the tests over pieces of the scratch file,
// and whether the figures are counted too or not.
TEST(TestTableOrder, EachTopicsTestsInJournalOrderHoweverTheyAreHeld) {
    ContentDir dir;
    std::mt19937 random(2026);
    std::string journal = journalHeaderLine();
    struct Open {
        std::string id;
        JournalTestRows rows;
        int asked = 0, sum = 0;
    };
    std::vector<std::optional<Open>> stations(30);
    std::vector<int> started(stations.size());
    std::vector<std::pair<std::string, std::string>> expected;  // topic and surname, as the end rows came
    for (int step = 0, student = 0; step < 6000; ++step) {
        const std::size_t s = random() % stations.size();
        auto& open = stations[s];
        if (!open || random() % 9 == 0) {  // a new test; the station's test before is cut off
            char id[96];
            std::snprintf(id, sizeof id, "lab%zu-%zu-20261201T080000-%d-%016x", s, 4000 + s, ++started[s],
                          static_cast<unsigned>(random()));
            open = Open{id, {.topicFile = std::to_string(11 + random() % 6) + ".QZ"}};
            open->rows.topicTitle = "Тема " + open->rows.topicFile;
            open->rows.surname = "С" + std::to_string(++student);
            open->rows.group = std::to_string(101 + random() % 3);
            open->rows.time = "2026-12-0" + std::to_string(1 + random() % 9) + "T09:00:00+03:00";
        }
        if (open->asked < 1 + static_cast<int>(random() % 6)) {
            const int score = static_cast<int>(random() % 201) - 100;
            journal += open->rows.question(open->id, open->asked + 1, 1 + static_cast<int>(random() % 60),
                                           "$?", "10", score);
            ++open->asked;
            open->sum += score;
            continue;
        }
        const auto ending = random() % 10 == 0 ? TestEnding::hangUp : TestEnding::finished;
        journal += open->rows.end(open->id, open->asked, open->sum / open->asked, ending);
        if (ending == TestEnding::finished) expected.emplace_back(open->rows.topicFile, open->rows.surname);
        open.reset();
    }
    ContentDir::writeBytes(dir.path() / journalFileName, journal);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    auto table = [&](unsigned threads, std::size_t blockBytes, std::size_t pieceBytes, bool figures = false) {
        ScratchFile file = openScratchFile();
        EXPECT_GE(file.fd, 0) << file.problem;
        TestTableSpill spill(file.fd, pieceBytes, 4 * pieceBytes);
        auto stats = computeStatistics(
            dir.path() / journalFileName, {}, nullptr, nullptr,
            {.threads = threads, .blockBytes = blockBytes, .table = &spill, .figures = figures});
        std::ostringstream out;
        EXPECT_TRUE(stats && writeTestTableCsv(*stats, spill, out)) << spill.problem();
        return out.str();
    };
    const std::string usual = table(0, 0, TestTableSpill::usualPieceBytes);
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream lines(usual);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        const auto first = line.find(','), second = line.find(',', first + 1),
                   third = line.find(',', second + 1);
        rows.emplace_back(line.substr(0, first), line.substr(second + 1, third - second - 1));
    }
    ASSERT_GT(expected.size(), 500u);
    EXPECT_EQ(rows, expected);
    for (unsigned threads : {1u, 3u})
        for (std::size_t blockBytes : {std::size_t{0}, std::size_t{4096}})
            for (std::size_t pieceBytes : {std::size_t{1}, std::size_t{300}})
                EXPECT_EQ(table(threads, blockBytes, pieceBytes), usual)
                    << threads << " threads, blocks of " << blockBytes << ", pieces of " << pieceBytes;
    // Read twice, with the figures counted, it is the same table.
    EXPECT_EQ(table(0, 0, TestTableSpill::usualPieceBytes, true), usual);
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

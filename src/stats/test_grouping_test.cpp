// The grouping of rows into tests where blocks are read and the joining of
// the pieces: however the journal is cut into blocks and however many
// threads read it, every figure comes out as from one block on one thread.
#include "stats/test_grouping.h"

#include <gtest/gtest.h>

#include <sstream>

#include "stats/journal_statistics.h"
#include "stats/stats_output.h"
#include "support/content_test_dir.h"
#include "support/journal_rows.h"

namespace testoria {
namespace {

// A test id as a station makes them: process `process`, its test `count`.
std::string stationId(int process, int count) {
    return "lab" + std::to_string(process) + "-" + std::to_string(4000 + process) + "-20261224T080000-" +
           std::to_string(count) + "-0123456789abcde" + std::to_string(count % 10);
}

TEST(ProcessOf, TheHostAndProcessOfAStationsId) {
    EXPECT_EQ(processOf(stationId(1, 12)), "lab1-4001");
    EXPECT_EQ(processOf("my-host-77-20261224T080000-3-0123456789abcdef"), "my-host-77");
    for (const char* other :
         {"T1", "lab1-4001-20261224T080000-3-0123", "4001-20261224T080000-3-0123456789abcdef",
          "lab1-4001-2026-12-24-3-0123456789abcdef"})
        EXPECT_EQ(processOf(other), "") << other;
}

struct GroupingTest : ::testing::Test {
    ContentDir dir;
    std::string journal = journalHeaderLine();

    std::optional<JournalStatistics> read(const StatsFilter& filter, const StatsReading& reading) {
        std::ostringstream err;
        return computeStatistics(dir.path() / journalFileName, filter, &err, nullptr, reading);
    }
    std::string csv(const StatsFilter& filter, const StatsReading& reading) {
        auto s = read(filter, reading);
        EXPECT_TRUE(s);
        std::ostringstream out;
        if (s) writeStatsCsv(*s, out);
        return out.str();
    }
};

// Tests of different stations interleaved; a station's next test that cuts
// the one before off while that one's rows go on (which begins it anew and
// cuts the next one off in turn); an end row with no rows before it; a test
// id used again after its end row; a test whose rows move to another topic
// file; a test of an id of no station's shape that never ends; a malformed
// line; and tests enough around them that small blocks cut every test.
TEST_F(GroupingTest, EveryFigureAsFromOneBlockHoweverTheJournalIsCut) {
    JournalTestRows rows, student{.surname = "ПЕТРОВ"}, other{.topicFile = "21.QZ", .topicTitle = "Динамика"};
    const std::string a1 = stationId(1, 1), a2 = stationId(1, 2), b1 = stationId(2, 1), e1 = stationId(3, 1);
    journal += rows.question(a1, 1, 1, "$?", "10", 100) + rows.question(b1, 1, 1, "$?", "01", -100);
    journal += rows.question("odd-C", 1, 1, "$?", "10", 100) + rows.question(a1, 2, 2, "$??", "100", 100);
    journal += rows.question(b1, 2, 2, "$??", "110", 33);
    journal += rows.question(a2, 1, 5, "?$", "01", 100);   // cuts a1 off
    journal += "question,broken row\n";                    // left out
    journal += rows.question(a1, 3, 4, "?$", "11", 0);     // a1 anew, which cuts a2 off
    journal += rows.end(b1, 2, -33) + rows.end(a1, 3, 0);  // a1 ends with one question
    journal += rows.end("D-alone", 0, 0);                  // a test of no questions
    journal += rows.question(e1, 1, 1, "$?", "10", 100) + other.question(e1, 2, 2, "$??", "100", 100);
    journal += other.end(e1, 2, 100);  // counted under 21.QZ
    for (int again = 0; again < 2; ++again)
        journal += student.question("R", 1, 1, "$?", again ? "01" : "10", again ? -100 : 100) +
                   student.end("R", 1, again ? -100 : 100);
    for (int k = 0; k < 12; ++k) {
        const int process = 4 + k % 4, score = (k * 37) % 201 - 100;
        const std::string id = stationId(process, 10 + k);
        for (int q = 1; q <= 3; ++q) {
            journal += rows.question(id, q, q, "$?$", q % 2 ? "101" : "100", q % 2 ? 100 : score);
            if (k % 3 == 0) journal += rows.question("odd-C", 1 + q, 5, "$?", "10", 100);
        }
        journal += rows.end(id, 3, (200 + score) / 3 - 33);
    }
    ContentDir::writeBytes(dir.path() / journalFileName, journal);

    const StatsReading oneBlock{.threads = 1, .blockBytes = std::size_t{1} << 30};
    auto whole = read({}, oneBlock);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->topics.size(), 2u);
    const TopicStats &kinematics = whole->topics[0], &dynamics = whole->topics[1];
    EXPECT_EQ(kinematics.unended, 3);   // the first a1, a2, odd-C
    EXPECT_EQ(kinematics.rated(), 17);  // b1, a1 anew, D-alone, R twice, the twelve
    EXPECT_EQ(kinematics.questions.at(3).attempts, 12);
    EXPECT_EQ(kinematics.questions.at(4).attempts, 1);  // the only question of a1 anew
    EXPECT_EQ(kinematics.questions.count(5), 0u);       // a2 was cut off
    EXPECT_EQ(dynamics.rated(), 1);
    EXPECT_EQ(dynamics.questions.at(1).attempts, 1);
    EXPECT_EQ(dynamics.questions.at(2).attempts, 1);

    for (const StatsFilter& filter : {StatsFilter{}, StatsFilter{.firstAttemptOnly = true}}) {
        const std::string expected = csv(filter, oneBlock);
        for (unsigned threads : {1u, 3u})
            for (std::size_t block : {64u, 200u, 701u, 2048u, 9000u})
                EXPECT_EQ(csv(filter, {.threads = threads, .blockBytes = block}), expected)
                    << threads << " threads, blocks of " << block
                    << (filter.firstAttemptOnly ? ", first attempts" : "");
    }
}

}  // namespace
}  // namespace testoria

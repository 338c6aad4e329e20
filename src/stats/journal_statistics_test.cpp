#include "stats/journal_statistics.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/content_test_dir.h"
#include "support/journal_rows.h"

namespace testoria {
namespace {

struct StatsTest : ::testing::Test {
    ContentDir dir;
    JournalTestRows rows;
    std::string journal = journalHeaderLine();
    std::ostringstream err;

    JournalStatistics stats(const StatsFilter& filter = {}) {
        ContentDir::writeBytes(dir.path() / journalFileName, journal);
        auto s = computeStatistics(dir.path() / journalFileName, filter, &err);
        EXPECT_TRUE(s);
        return s ? *s : JournalStatistics{};
    }
};

// Six students, three questions (records 1 to 3), each row's score as the
// station rates its marks. Worked out by hand:
//
//   test  q1 "$?"    q2 "$??"    q3 "?$"    rating
//   T1    10  100    100  100    01  100     100
//   T2    10  100    110   33    01  100      78  (233/3)
//   T3    10  100    010  -33    11    0      22  (67/3)
//   T4    11    0    100  100    11    0      33
//   T5    01 -100    010  -33    01  100     -11  (-33/3)
//   T6    01 -100    011 -100    10 -100    -100
//
// Ranked by rating: T1 T2 | T4 T3 | T5 T6, so the top third is T1 and T2,
// the bottom third T5 and T6 (6 / 3 = 2 each).
// Ratings: mean 122/6 = 20.3; median (22 + 33) / 2 = 27.5; sample standard
// deviation sqrt(25296.7) = 71.1.
// Facility = (mean + 100) / 2: q1 mean 100/6 = 16.7 -> 58.3; q2 67/6 = 11.2
// -> 55.6; q3 200/6 = 33.3 -> 66.7.
// Discrimination = correlation of the score with the mean of the test's two
// other questions; for q1 the rest is 100, 66.5, -16.5, 50, 33.5, -100:
// Sxy = 21750 - 100*133.5/6 = 19525, Sxx = 60000 - 100^2/6 = 58333.3,
// Syy = 28316.5 - 133.5^2/6 = 25346.1 (rounded), r = 19525 / sqrt(Sxx*Syy)
// = 0.555. Likewise q2 (rest 100, 100, 50, 0, 0, -100) 0.653 and q3 (rest
// 100, 66.5, 33.5, 50, -66.5, -100) 0.533.
// Upper-lower = (top mean - bottom mean) / 200: q1 (100 - -100) / 200 =
// 100%; q2 (66.5 - -66.5) / 200 = 66.5%; q3 (100 - 0) / 200 = 50%.
struct Sample : StatsTest {
    Sample() {
        struct Visit {
            const char* id;
            const char *m1, *m2, *m3;
            int s1, s2, s3, rating;
        } visits[] = {
            {"T1", "10", "100", "01", 100, 100, 100, 100},  {"T2", "10", "110", "01", 100, 33, 100, 78},
            {"T3", "10", "010", "11", 100, -33, 0, 22},     {"T4", "11", "100", "11", 0, 100, 0, 33},
            {"T5", "01", "010", "01", -100, -33, 100, -11}, {"T6", "01", "011", "10", -100, -100, -100, -100},
        };
        for (const auto& t : visits) {
            journal += rows.question(t.id, 1, 1, "$?", t.m1, t.s1);
            journal += rows.question(t.id, 2, 2, "$??", t.m2, t.s2);
            journal += rows.question(t.id, 3, 3, "?$", t.m3, t.s3);
            journal += rows.end(t.id, 3, t.rating);
        }
    }
};

TEST_F(Sample, TopicRatings) {
    auto s = stats();
    ASSERT_EQ(s.topics.size(), 1u);
    const TopicStats& t = s.topics[0];
    EXPECT_EQ(t.file, "11.QZ");
    EXPECT_EQ(t.rated(), 6);
    EXPECT_NEAR(*t.mean(), 20.33, 0.01);
    EXPECT_DOUBLE_EQ(*t.median(), 27.5);
    EXPECT_NEAR(*t.standardDeviation(), 71.13, 0.01);
    // -100 | -11 | 22 33 | 78 | 100: bins -100..-81, -20..-1, 20..39, 60..79, 80..100.
    std::array<long, 10> bins{1, 0, 0, 0, 1, 0, 2, 0, 1, 1};
    EXPECT_EQ(t.histogram(), bins);
    ASSERT_EQ(t.groups.size(), 1u);
    EXPECT_EQ(t.groups.at("101").tests, 6);
    EXPECT_EQ(err.str(), "");
}

TEST_F(Sample, QuestionFiguresWorkedOutByHand) {
    struct Expected {
        int record;
        double mean, facility, discrimination, upperLower;
    } expected[] = {
        {1, 16.67, 58.33, 55.50, 100.0},
        {2, 11.17, 55.58, 65.33, 66.5},
        {3, 33.33, 66.67, 53.30, 50.0},
    };
    auto s = stats();
    const auto& questions = s.topics.at(0).questions;
    for (const auto& e : expected) {
        const QuestionStats& q = questions.at(e.record);
        EXPECT_EQ(q.attempts, 6) << e.record;
        EXPECT_NEAR(q.meanScore(), e.mean, 0.01) << e.record;
        EXPECT_NEAR(*q.facility(), e.facility, 0.01) << e.record;
        EXPECT_NEAR(*q.discrimination(), e.discrimination, 0.01) << e.record;
        EXPECT_NEAR(*q.upperLower(), e.upperLower, 0.01) << e.record;
        EXPECT_TRUE(q.flags().empty()) << e.record << ": " << flagText(q.flags()[0]);
    }
}

TEST_F(Sample, AnswersMarkedOverallAndByThirds) {
    struct Expected {
        int record, answer;
        double marked, top, bottom;
    } expected[] = {
        {1, 1, 66.67, 100, 0}, {1, 2, 50, 0, 100}, {2, 1, 50, 100, 0},     {2, 2, 66.67, 50, 100},
        {2, 3, 16.67, 0, 50},  {3, 1, 50, 0, 50},  {3, 2, 83.33, 100, 50},
    };
    auto s = stats();
    for (const auto& e : expected) {
        const AnswerStats& a = s.topics.at(0).questions.at(e.record).answers[e.answer - 1];
        EXPECT_NEAR(*a.markedPercent(), e.marked, 0.01) << e.record << "/" << e.answer;
        EXPECT_NEAR(*a.topPercent(), e.top, 0.01) << e.record << "/" << e.answer;
        EXPECT_NEAR(*a.bottomPercent(), e.bottom, 0.01) << e.record << "/" << e.answer;
    }
}

TEST_F(Sample, Filters) {
    journal += JournalTestRows{.group = "202"}.question("U1", 1, 1, "$?", "10", 100);
    journal += JournalTestRows{.group = "202"}.end("U1", 1, 100);
    JournalTestRows other{.topicFile = "21.QZ", .time = "2026-12-25T09:00:00+03:00"};
    journal += other.question("V1", 1, 1, "$?", "10", 100) + other.end("V1", 1, 100);
    struct Case {
        StatsFilter filter;
        std::size_t topics;
        long ratedInFirst;
    } cases[] = {
        {{}, 2, 7},
        {{.topic = "11"}, 1, 7},
        {{.topic = "11.qz"}, 1, 7},
        {{.topic = "21.QZ"}, 1, 1},
        {{.group = "202"}, 1, 1},
        {{.since = "2026-12-25"}, 1, 1},
        {{.until = "2026-12-24"}, 1, 7},
        {{.until = "2026-12-24T09:59"}, 0, 0},
        {{.since = "2026-12-24T10:00", .until = "2026-12-24T10:00"}, 1, 7},
    };
    for (const auto& c : cases) {
        auto s = stats(c.filter);
        ASSERT_EQ(s.topics.size(), c.topics) << c.filter.topic << c.filter.group << c.filter.since;
        if (c.topics) {
            EXPECT_EQ(s.topics[0].rated(), c.ratedInFirst) << c.filter.topic << c.filter.group;
        }
    }
}

TEST_F(StatsTest, InterruptedAndUnendedTestsAreCountedNotAnalysed) {
    journal += rows.question("A", 1, 1, "$?", "10", 100) + rows.end("A", 1, 100);
    journal += rows.question("B", 1, 1, "$?", "01", -100) + rows.end("B", 1, -100, TestEnding::hangUp);
    journal += rows.question("C", 1, 1, "$?", "01", -100);   // the station died: no end row
    journal += rows.end("D", 0, 0, TestEnding::terminated);  // ended before the first answer
    journal += rows.question("E", 1, 1, "$?", "11", 0) + rows.end("E", 1, 0, TestEnding::endedBySupervisor);
    auto s = stats();
    const TopicStats& t = s.topics.at(0);
    EXPECT_EQ(t.finished, 1);
    EXPECT_EQ(t.endedEarly, 1);
    EXPECT_EQ(t.interrupted, 2);
    EXPECT_EQ(t.unended, 1);
    EXPECT_EQ(t.questions.at(1).attempts, 2);
}

TEST_F(StatsTest, TestsOfDifferentStationsInterleave) {
    journal += rows.question("A", 1, 1, "$?", "10", 100);
    journal += rows.question("B", 1, 1, "$?", "01", -100);
    journal += rows.question("A", 2, 2, "$?", "10", 100);
    journal += rows.question("B", 2, 2, "$?", "01", -100);
    journal += rows.end("B", 2, -100) + rows.end("A", 2, 100);
    auto s = stats();
    const auto& q = s.topics.at(0).questions;
    EXPECT_EQ(q.at(1).attempts, 2);
    EXPECT_EQ(q.at(2).attempts, 2);
    EXPECT_NEAR(*q.at(1).discrimination(), 100, 1e-9);  // each score equals its rest
}

// Each flag from a fixture made to raise it on record 1; record 2 is the
// rest of the test. Tests are ranked by the ratings given.
TEST_F(StatsTest, EachFlagFromItsFixture) {
    struct Student {
        const char* marks1;
        int score1, score2, rating;
    };
    struct Case {
        const char* name;
        const char* key;
        std::vector<Student> students;
        Flag flag;
    } cases[] = {
        // The strong mark wrong answer 2 along with the correct one; the weak do not.
        {"wrong key, wrong answer marked by the strong",
         "$?",
         {{"11", 0, 100, 50},
          {"11", 0, 100, 50},
          {"10", 100, 0, 50},
          {"10", 100, -100, 0},
          {"10", 100, -100, 0},
          {"10", 100, -100, 0}},
         {FlagKind::possibleWrongKey, 2}},
        // The weak mark the "correct" answer 1 more than the strong.
        {"wrong key, correct answer marked by the weak",
         "$?",
         {{"01", -100, 100, 0},
          {"01", -100, 100, 0},
          {"10", 100, 0, 50},
          {"10", 100, -100, 0},
          {"10", 100, -100, 0},
          {"10", 100, -100, 0}},
         {FlagKind::possibleWrongKey, 1}},
        {"negative discrimination",
         "$?",
         {{"01", -100, 100, 0}, {"10", 100, -100, 0}, {"01", -100, 50, -25}},
         {FlagKind::negativeDiscrimination}},
        {"never marked",
         "$??",
         {{"100", 100, 100, 100}, {"010", -33, 0, -17}, {"110", 33, 0, 17}},
         {FlagKind::neverMarked, 3}},
        {"everyone right",
         "$?",
         {{"10", 100, 100, 100}, {"10", 100, 0, 50}, {"10", 100, -100, 0}},
         {FlagKind::everyoneRight}},
        {"everyone wrong",
         "$?",
         {{"01", -100, 100, 0}, {"11", 0, 0, 0}, {"00", 0, -100, -50}},
         {FlagKind::everyoneWrong}},
    };
    for (const auto& c : cases) {
        journal = journalHeaderLine();
        int n = 0;
        for (const auto& s : c.students) {
            std::string id = "S" + std::to_string(++n);
            journal += rows.question(id, 1, 1, c.key, s.marks1, s.score1);
            journal += rows.question(id, 2, 2, "$?", "10", s.score2);
            journal += rows.end(id, 2, s.rating);
        }
        auto s = stats();
        auto flags = s.topics.at(0).questions.at(1).flags();
        EXPECT_NE(std::find(flags.begin(), flags.end(), c.flag), flags.end()) << c.name;
    }
}

TEST_F(StatsTest, AKeyChangedBetweenRows) {
    journal += rows.question("A", 1, 1, "$?", "10", 100) + rows.end("A", 1, 100);
    journal += rows.question("B", 1, 1, "?$", "01", 100) + rows.end("B", 1, 100);
    auto s = stats();
    auto flags = s.topics.at(0).questions.at(1).flags();
    EXPECT_NE(std::find(flags.begin(), flags.end(), Flag{FlagKind::keyChanged}), flags.end());
}

TEST_F(StatsTest, AMissingJournalIsReported) {
    std::string why;
    EXPECT_FALSE(computeStatistics(dir.path() / "nothing.csv", {}, &err, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(computeStatistics(dir.path(), {}, &err, &why));  // a folder in its place
    EXPECT_EQ(why, "not a regular file");
}

}  // namespace
}  // namespace testoria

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

// Moodle's further figures on the same six tests, each worked from the
// table above; the numbers were checked with Python's statistics module on
// the raw scores (covariance, variance, stdev of sorted and unsorted lists).
//   ratings' skewness k3 / k2^1.5 = -0.895, excess kurtosis k4 / k2^2 = 0.915
//     (k2 = n m2 / (n - 1), k3 = n^2 m3 / ((n - 1)(n - 2)),
//      k4 = n^2 ((n + 1) m4 - 3 (n - 1) m2^2) / ((n - 1)(n - 2)(n - 3)));
//   totals T = 300, 233, 67, 100, -33, -300, variance 47,380.7; the
//     positions' variances 8,000, 6,536.3 and 6,666.7: alpha = 3 / 2 (1 -
//     21,203 / 47,380.7) = 74.69%, error ratio 100 sqrt(1 - 0.7469) =
//     50.31%, standard error 0.5031 * sd(T / 3) = 0.5031 * 72.56 = 35.77;
//   per question the sd as a share of the range (q1 sqrt(8000) / 200 =
//     44.7%... with n - 1: 49.16%, 40.32%, 40.82%), covariances with T of
//     q1 18,293.3, q2 15,196.7, q3 14,200: effective weights 100 sqrt(c) /
//     sum sqrt(c) = 35.80%, 32.64%, 31.56%; discriminative efficiency, the
//     covariance with the rest over that of the rest and the score each
//     sorted: 62.51%, 66.64%, 59.64%;
//   random guess score, one answer of q1 and q3 (one correct of two) marked
//     at random: -100 or 100, mean 0, 50% of the range; one of q2's three:
//     100 (1 in 3) or -33 (as the station rounds -33.3), mean 11.33, 55.67%;
//   intended weight 100 / 3 each.
TEST_F(Sample, MoodlesFiguresWorkedOut) {
    auto s = stats();
    const TopicStats& t = s.topics.at(0);
    EXPECT_NEAR(*t.skewness(), -0.8951, 1e-4);
    EXPECT_NEAR(*t.kurtosis(), 0.9147, 1e-4);
    EXPECT_EQ(t.reliabilityLength(), 3);
    EXPECT_EQ(t.reliabilityTests(), 6);
    EXPECT_NEAR(*t.alpha(), 74.686, 1e-3);
    EXPECT_NEAR(*t.errorRatio(), 50.313, 1e-3);
    EXPECT_NEAR(*t.standardError(), 35.767, 1e-3);
    EXPECT_TRUE(t.tooFewForReliability());
    struct Expected {
        int record;
        double sd, guess, effectiveWeight, efficiency;
    } expected[] = {
        {1, 49.160, 50.0, 35.799, 62.510},
        {2, 40.323, 55.667, 32.639, 66.639},
        {3, 40.825, 50.0, 31.562, 59.642},
    };
    for (const auto& e : expected) {
        const QuestionStats& q = t.questions.at(e.record);
        EXPECT_NEAR(*q.standardDeviation(), e.sd, 1e-3) << e.record;
        EXPECT_NEAR(*q.randomGuessScore(), e.guess, 1e-3) << e.record;
        EXPECT_NEAR(*q.intendedWeight(), 100.0 / 3, 1e-9) << e.record;
        ASSERT_TRUE(q.effectiveWeight) << e.record;
        EXPECT_NEAR(*q.effectiveWeight, e.effectiveWeight, 1e-3) << e.record;
        EXPECT_NEAR(*q.discriminativeEfficiency(), e.efficiency, 1e-3) << e.record;
    }
}

TEST_F(StatsTest, FiguresThatHaveNoDataStayEmpty) {
    journal += rows.question("A", 1, 1, "$?", "10", 100) + rows.end("A", 1, 100);
    auto s = stats();
    const TopicStats& t = s.topics.at(0);
    EXPECT_FALSE(t.skewness());
    EXPECT_FALSE(t.kurtosis());
    EXPECT_FALSE(t.alpha());  // tests of one question: no positions to compare
    EXPECT_FALSE(t.standardError());
    const QuestionStats& q = t.questions.at(1);
    EXPECT_FALSE(q.standardDeviation());
    EXPECT_FALSE(q.discriminativeEfficiency());
    EXPECT_FALSE(q.effectiveWeight);
    EXPECT_NEAR(*q.intendedWeight(), 100, 1e-9);
}

TEST_F(StatsTest, FirstAttemptOnly) {
    // ПЕТРОВ of 101 sits 11.QZ three times and 21.QZ once; a namesake of
    // another faculty is another student.
    JournalTestRows petrov = rows, namesake = rows, otherTopic = rows;
    petrov.surname = namesake.surname = otherTopic.surname = "ПЕТРОВ";
    namesake.faculty = "ХИМ";
    otherTopic.topicFile = "21.QZ";
    journal += petrov.question("A", 1, 1, "$?", "01", -100) + petrov.end("A", 1, -100, TestEnding::hangUp);
    journal += petrov.question("B", 1, 1, "$?", "01", -100) + petrov.end("B", 1, -100);
    journal += petrov.question("C", 1, 1, "$?", "10", 100) + petrov.end("C", 1, 100);
    journal += namesake.question("D", 1, 1, "$?", "10", 100) + namesake.end("D", 1, 100);
    journal += otherTopic.question("E", 1, 1, "$?", "10", 100) + otherTopic.end("E", 1, 100);
    journal += petrov.question("F", 1, 1, "$?", "10", 100) + petrov.end("F", 1, 100);

    auto all = stats();
    EXPECT_EQ(all.topics.at(0).rated(), 4);
    auto first = stats({.firstAttemptOnly = true});
    const TopicStats& t = first.topics.at(0);
    EXPECT_EQ(t.file, "11.QZ");
    EXPECT_EQ(t.rated(), 2);      // B (the hang-up A was no rated attempt) and D
    EXPECT_EQ(t.passedOver, 2);   // C and F
    EXPECT_EQ(t.interrupted, 1);  // A
    EXPECT_EQ(t.questions.at(1).attempts, 2);
    EXPECT_DOUBLE_EQ(*t.mean(), 0);
    EXPECT_EQ(first.topics.at(1).rated(), 1);
}

TEST_F(StatsTest, EachWordingAndEachAnswerByItsText) {
    JournalTestRows first = rows, second = rows, older = rows;
    first.answerTexts = {"2 м/с", "5 м/с"};
    second.answerTexts = {"2 м/с", "5 м/с"};
    older.answerTexts = {"", ""};  // a row of a journal that held no texts
    auto worded = [](std::string line, const std::string& wording) {
        const std::string shown = "Вопрос 1";
        return line.replace(line.find(shown), shown.size(), wording);
    };
    journal +=
        worded(first.question("A", 1, 1, "$?", "10", 100), "Скорость через 1 с?") + rows.end("A", 1, 100);
    journal +=
        worded(second.question("B", 1, 1, "$?", "01", -100), "Скорость после 1 с?") + rows.end("B", 1, -100);
    journal += worded(second.question("C", 1, 1, "$?", "11", 0), "Скорость после 1 с?") + rows.end("C", 1, 0);
    journal +=
        worded(older.question("D", 1, 1, "$?", "10", 100), "Скорость через 1 с?") + rows.end("D", 1, 100);
    auto s = stats();
    const QuestionStats& q = s.topics.at(0).questions.at(1);
    ASSERT_EQ(q.wordings.size(), 2u);
    const WordingStats& through = q.wordings.at("Скорость через 1 с?");
    const WordingStats& after = q.wordings.at("Скорость после 1 с?");
    EXPECT_EQ(through.attempts, 2);
    EXPECT_DOUBLE_EQ(*through.facility(), 100);
    EXPECT_EQ(after.attempts, 2);
    EXPECT_DOUBLE_EQ(*after.facility(), 25);  // mean -50
    EXPECT_EQ(q.answers[0].text, "2 м/с");
    EXPECT_EQ(q.answers[1].text, "5 м/с");
    EXPECT_EQ(q.answers[0].marked, 3);
    EXPECT_EQ(q.answers[1].marked, 2);
}

// A station process runs one test at a time: when it begins the next, the
// one before will never get its end row, and is counted as such at once
// rather than held to the journal's end.
TEST_F(StatsTest, ATestCutOffByItsStationsNextTest) {
    const std::string first = "lab-7-1234-20261224T100000-1-0123456789abcdef",
                      second = "lab-7-1234-20261224T100000-2-fedcba9876543210",
                      elsewhere = "lab-8-99-20261224T100000-1-00000000000000ff";
    journal += rows.question(first, 1, 1, "$?", "10", 100);
    journal += rows.question(elsewhere, 1, 1, "$?", "10", 100);
    journal += rows.question(second, 1, 1, "$?", "01", -100) + rows.end(second, 1, -100);
    journal += rows.end(elsewhere, 1, 100);
    auto s = stats();
    const TopicStats& t = s.topics.at(0);
    EXPECT_EQ(t.unended, 1);
    EXPECT_EQ(t.rated(), 2);
    EXPECT_EQ(t.questions.at(1).attempts, 2);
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
         {{"01", -100, 100, 25},
          {"01", -100, 100, 25},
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
    // The class of each case sits the test as many times over as it takes
    // to reach the attempts a flag needs, and once one attempt short of them:
    // then the question is too little known to flag, and nothing is.
    for (const auto& c : cases) {
        const long size = static_cast<long>(c.students.size());
        const long enough = (attemptsForFlags + size - 1) / size * size;
        for (long attempts : {enough, attemptsForFlags - 1}) {
            journal = journalHeaderLine();
            for (long n = 0; n < attempts; ++n) {
                const Student& s = c.students[static_cast<std::size_t>(n % size)];
                std::string id = "S" + std::to_string(n + 1);
                journal += rows.question(id, 1, 1, c.key, s.marks1, s.score1);
                journal += rows.question(id, 2, 2, "$?", "10", s.score2);
                journal += rows.end(id, 2, s.rating);
            }
            auto s = stats();
            const QuestionStats& q = s.topics.at(0).questions.at(1);
            auto flags = q.flags();
            if (attempts >= attemptsForFlags) {
                EXPECT_FALSE(q.tooFewForFlags()) << c.name;
                EXPECT_NE(std::find(flags.begin(), flags.end(), c.flag), flags.end()) << c.name;
            } else {
                EXPECT_TRUE(q.tooFewForFlags()) << c.name;
                EXPECT_EQ(flags, std::vector<Flag>{}) << c.name << ": " << flagText(flags.at(0));
            }
        }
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

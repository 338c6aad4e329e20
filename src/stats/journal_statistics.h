// `testoria --stats`: what the journal tells a teacher about each topic and
// each question, at the level of Moodle's quiz statistics report. Per topic,
// the tests taken, the distribution of their final ratings (mean, median,
// standard deviation, skewness, kurtosis) and the reliability of the test
// (Cronbach's alpha, error ratio, standard error); per question (record of
// the topic file) the attempts, mean score, facility, standard deviation,
// random guess score, intended and effective weights, discrimination
// index, discriminative efficiency and upper-lower difference; each wording
// of a group on its own; for each answer, by its text, how often it was
// marked by everyone and by the top and bottom thirds of the class; flags
// for what the teacher should look at, once a question has enough attempts
// to tell; per group, the count and the mean rating. The README gives every
// formula.
//
// Scores run from -100 to 100; a figure "as a share of the range" is
// 100 * (value + 100) / 200, a spread as a share of the range 100 * sd / 200.
// Thirds: a topic's rated tests ranked by final rating, ties in journal
// order; the top third is the first n / 3 (rounded down), the bottom third
// the last n / 3. Only tests that were finished or ended early by the
// supervisor are rated and analysed; interrupted tests and tests without an
// end row are counted.
//
// The journal is read twice, a block at a time: first the end rows (the
// thirds need every rating of a topic), then every row; for the table of
// each test alone, once, every row. A test's rows are
// held until its end row, or until the same station process begins its
// next test (a process runs one test at a time, so the earlier one will
// never end): memory depends on the stations at work and the number of
// questions, never on the journal's length or on how many tests were cut
// off.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stats/journal_reader.h"

namespace testoria {

// A test is selected by its end row (or, without one, by its last row): the
// topic as the file's name with or without ".QZ", in any letter case; the
// group exactly as typed; since and until compared with the start of the
// time as the station wrote it (its local time), so "2026-12-24" takes that
// whole day.
// With firstAttemptOnly, only the first rated test of each student (the
// same surname, group and faculty) on each topic counts, as the journal's
// order has them; later ones are passed over as if not selected.
struct StatsFilter {
    std::string topic{}, group{}, since{}, until{};
    bool firstAttemptOnly = false;
};

// The attempts a question needs before it is flagged: below it, a flag
// would mostly report chance (a single weak student makes "everyone
// wrong"), so the output says the question has too few attempts instead.
inline constexpr long attemptsForFlags = 20;
// The rated tests a topic needs before its reliability figures mean much.
inline constexpr long testsForReliability = 20;

enum class FlagKind {
    possibleWrongKey,
    negativeDiscrimination,
    neverMarked,
    everyoneRight,
    everyoneWrong,
    keyChanged
};

struct Flag {
    FlagKind kind;
    int answer = 0;  // 1-based, in the topic file's order; 0 for the whole question
    bool operator==(const Flag&) const = default;
};

// "possible wrong key (answer 2)", "negative discrimination", ...
std::string flagText(const Flag& flag);

struct AnswerStats {
    bool correct = false;  // as the latest row keyed it
    std::string text;      // as the latest row that has one words it
    long attempts = 0, marked = 0;
    long topAttempts = 0, topMarked = 0, bottomAttempts = 0, bottomMarked = 0;
    std::optional<double> markedPercent() const;
    std::optional<double> topPercent() const;
    std::optional<double> bottomPercent() const;
};

// How often each value came up; a value n / d is kept exactly, by its
// numerator and denominator (d from 1 up, |n| below 2^39), as a key of
// fractionKey (never 0). Counted for every attempt, so kept in one flat
// table rather than a node for each value.
class ValueCounts {
public:
    void add(std::int64_t key) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        Slot& s = find(key);
        if (s.key == 0) {
            s.key = key;
            ++used_;
        }
        ++s.count;
    }
    // f(key, count) for each value, in no particular order.
    template <typename F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.key != 0) f(s.key, s.count);
    }
    std::size_t size() const { return used_; }

private:
    struct Slot {
        std::int64_t key = 0;
        long count = 0;
    };
    Slot& find(std::int64_t key) {
        const std::size_t mask = slots_.size() - 1;
        const std::uint64_t h = static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ULL;
        std::size_t i = static_cast<std::size_t>(h ^ (h >> 32)) & mask;
        while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask;
        return slots_[i];
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
        for (const Slot& s : old)
            if (s.key != 0) find(s.key) = s;
    }
    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t used_ = 0;
};
inline std::int64_t fractionKey(long long numerator, long long denominator) {
    return denominator * (std::int64_t{1} << 40) + (numerator + (std::int64_t{1} << 39));
}
inline double fractionValue(std::int64_t key) {
    const std::int64_t denominator = key >> 40;
    const std::int64_t numerator = (key & ((std::int64_t{1} << 40) - 1)) - (std::int64_t{1} << 39);
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

// Scores of one wording of a question.
struct WordingStats {
    long attempts = 0;
    double scoreSum = 0, scoreSquares = 0;
    double meanScore() const { return attempts ? scoreSum / attempts : 0; }
    std::optional<double> facility() const;
    std::optional<double> standardDeviation() const;  // as a share of the range
};

struct QuestionStats {
    int record = 0;
    std::string wording;                           // as first shown, UTF-8
    std::map<std::string, WordingStats> wordings;  // by the text shown
    std::string key;                               // "$?$" as the latest row keyed it
    bool keyChanged = false;
    long attempts = 0, fullScores = 0, nonPositiveScores = 0;
    double scoreSum = 0, scoreSquares = 0;
    // The sums of the correlation with the rest of the test.
    long pairs = 0;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    ValueCounts scoreValues, restValues;  // for the discriminative efficiency
    // The sums of the covariance with the test's total (the sum of its scores).
    double st = 0, stt = 0, sxt = 0;
    long topAttempts = 0, bottomAttempts = 0;
    double topSum = 0, bottomSum = 0;
    double guessSum = 0;   // the random guess score of each attempt
    double weightSum = 0;  // the intended weight of each attempt
    std::array<AnswerStats, journalMostAnswers> answers{};
    int answerCount = 0;
    std::optional<double> effectiveWeight;  // set with the topic's other questions
    // While the journal is read: the digest of the answers' texts last
    // taken, and the wordings by their digests, from which `wordings` is
    // made at the end.
    std::uint64_t textsDigest = 0;
    std::vector<std::pair<std::uint64_t, WordingStats>> wordingTally;

    double meanScore() const { return attempts ? scoreSum / attempts : 0; }
    std::optional<double> facility() const;
    std::optional<double> standardDeviation() const;  // as a share of the range
    std::optional<double> randomGuessScore() const;   // as a share of the range
    std::optional<double> intendedWeight() const;
    std::optional<double> discrimination() const;
    std::optional<double> discriminativeEfficiency() const;
    std::optional<double> upperLower() const;
    std::optional<double> covarianceWithTotal() const;
    // Too few attempts to flag anything but a changed key.
    bool tooFewForFlags() const { return attempts < attemptsForFlags; }
    std::vector<Flag> flags() const;
};

// The scores of the tests of one length, position by position: what
// Cronbach's alpha is computed from.
struct PositionSums {
    long tests = 0;
    double totalSum = 0, totalSquares = 0;
    std::vector<double> sum, squares;  // by position
};

struct GroupStats {
    long tests = 0;
    double ratingSum = 0;
    double mean() const { return tests ? ratingSum / tests : 0; }
};

// A rated test as the table of each test shows it (Moodle's grades report):
// who sat it and when, its rating and its score on each question.
struct TestScores {
    std::string surname, group, faculty, time;  // the time as the end row has it
    TestEnding ending = TestEnding::finished;
    int rating = 0;
    // Record and score, in the order asked (a record asked twice, which no
    // draw does, is there twice).
    std::vector<std::pair<int, int>> scores;
};

inline constexpr int lowestRating = -100, highestRating = 100;
inline constexpr int ratingValues = highestRating - lowestRating + 1;

struct TopicStats {
    std::string file, title;
    long finished = 0, endedEarly = 0, interrupted = 0, unended = 0;
    std::array<long, ratingValues> ratingCounts{};  // index rating + 100
    std::map<int, QuestionStats> questions;
    std::map<std::string, GroupStats> groups;
    std::map<int, PositionSums> byLength;  // by the number of questions answered
    long passedOver = 0;                   // later attempts, with firstAttemptOnly
    // The latest rated tests with their scores, in journal order, as many
    // as StatsReading::testsToKeep asks (for the page); the earlier ones are
    // only counted.
    std::deque<TestScores> keptTests;
    long testsNotKept = 0;

    long rated() const { return finished + endedEarly; }
    std::optional<double> mean() const;
    std::optional<double> median() const;
    std::optional<double> standardDeviation() const;  // of a sample: n - 1
    std::optional<double> skewness() const;
    std::optional<double> kurtosis() const;  // excess: 0 for a normal distribution
    // Reliability over the tests of the commonest length (the longer of two
    // as common), position by position.
    int reliabilityLength() const;
    long reliabilityTests() const;
    std::optional<double> alpha() const;
    std::optional<double> errorRatio() const;
    std::optional<double> standardError() const;  // in rating points
    bool tooFewForReliability() const { return rated() < testsForReliability; }
    // Sets each question's effective weight, once every test is in.
    void weighQuestions();
    // Rated tests with ratings from -100 + 20 k on, up to 20 wide (the last takes 100 too).
    static constexpr int histogramBins = 10;
    std::array<long, histogramBins> histogram() const;
    static int binFrom(int bin) { return lowestRating + 20 * bin; }
    static std::string binLabel(int bin);  // "-100..-81", ..., "80..100"
};

struct JournalStatistics {
    std::vector<TopicStats> topics;  // by file name
    JournalReading reading;
    // The times of the first and the last selected test, as the journal has them.
    std::string firstTime, lastTime;
};

class TestTableSpill;

// How the journal is read: on the machine's cores (up to eight) in blocks of
// a MiB, unless told otherwise (for tests of the seams between blocks).
// How many of each topic's rated tests to keep in memory with their scores,
// the latest ones (for the page): none unless asked. Where to put every
// rated test with its scores, when the table of each test is wanted. And
// whether the figures are wanted: without them (for the table alone) the
// journal is read once and only the tests are counted, by topic and ending.
struct StatsReading {
    unsigned threads = 0;
    std::size_t blockBytes = 0;
    std::size_t testsToKeep = 0;
    TestTableSpill* table = nullptr;
    bool figures = true;
};

// Reads the journal at `path`; malformed lines are named on `err`. Nothing
// when the journal cannot be read (the reason in `why`).
std::optional<JournalStatistics> computeStatistics(const std::filesystem::path& path,
                                                   const StatsFilter& filter, std::ostream* err,
                                                   std::string* why = nullptr,
                                                   const StatsReading& reading = {});

}  // namespace testoria

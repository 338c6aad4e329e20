// `testoria --stats`: what the journal tells a teacher about each topic and
// each question. Per topic, the tests taken and the distribution of their
// final ratings; per question (record of the topic file), the attempts, the
// mean score, the facility and discrimination indices, and for each answer
// how often it was marked, by everyone and by the top and bottom thirds of
// the class; flags for what the teacher should look at; per group, the count
// and the mean rating.
//
// Definitions (those of Moodle's quiz statistics, scores -100..100):
// - facility index: the mean score as a share of the score's range,
//   100 * (mean + 100) / 200;
// - discrimination index: 100 times the correlation (Pearson) between the
//   question's score and the rest of the test, the mean score of the test's
//   other questions (Moodle's "total minus this question" when all tests
//   have the same length); tests of one question leave it out;
// - upper-lower difference: the classical index, the mean score of the top
//   third minus that of the bottom third, as a share of the range;
// - thirds: a topic's rated tests ranked by final rating, ties in journal
//   order; the top third is the first n / 3 (rounded down), the bottom third
//   the last n / 3.
// Only tests that were finished or ended early by the supervisor are rated
// and analysed; interrupted tests and tests without an end row are counted.
//
// The journal is read twice, a block at a time: first the end rows (the
// thirds need every rating of a topic), then every row. A test's rows are
// held until its end row, so memory depends on the tests in progress at one
// moment and the number of questions, never on the journal's length.
#pragma once

#include <array>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stats/journal_reader.h"

namespace testoria {

// A test is selected by its end row (or, without one, by its last row): the
// topic as the file's name with or without ".QZ", in any letter case; the
// group exactly as typed; since and until compared with the start of the
// time as the station wrote it (its local time), so "2026-12-24" takes that
// whole day.
struct StatsFilter {
    std::string topic{}, group{}, since{}, until{};
};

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
    long attempts = 0, marked = 0;
    long topAttempts = 0, topMarked = 0, bottomAttempts = 0, bottomMarked = 0;
    std::optional<double> markedPercent() const;
    std::optional<double> topPercent() const;
    std::optional<double> bottomPercent() const;
};

struct QuestionStats {
    int record = 0;
    std::string wording;  // as first shown, UTF-8
    std::string key;      // "$?$" as the latest row keyed it
    bool keyChanged = false;
    long attempts = 0, fullScores = 0, nonPositiveScores = 0;
    double scoreSum = 0, scoreSquares = 0;
    // The sums of the correlation with the rest of the test.
    long pairs = 0;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    long topAttempts = 0, bottomAttempts = 0;
    double topSum = 0, bottomSum = 0;
    std::array<AnswerStats, journalMostAnswers> answers{};
    int answerCount = 0;

    double meanScore() const { return attempts ? scoreSum / attempts : 0; }
    std::optional<double> facility() const;
    std::optional<double> discrimination() const;
    std::optional<double> upperLower() const;
    std::vector<Flag> flags() const;
};

struct GroupStats {
    long tests = 0;
    double ratingSum = 0;
    double mean() const { return tests ? ratingSum / tests : 0; }
};

inline constexpr int lowestRating = -100, highestRating = 100;
inline constexpr int ratingValues = highestRating - lowestRating + 1;

struct TopicStats {
    std::string file, title;
    long finished = 0, endedEarly = 0, interrupted = 0, unended = 0;
    std::array<long, ratingValues> ratingCounts{};  // index rating + 100
    std::map<int, QuestionStats> questions;
    std::map<std::string, GroupStats> groups;

    long rated() const { return finished + endedEarly; }
    std::optional<double> mean() const;
    std::optional<double> median() const;
    std::optional<double> standardDeviation() const;  // of a sample: n - 1
    // Rated tests with ratings from -100 + 20 k on, up to 20 wide (the last takes 100 too).
    static constexpr int histogramBins = 10;
    std::array<long, histogramBins> histogram() const;
    static int binFrom(int bin) { return lowestRating + 20 * bin; }
    static std::string binLabel(int bin);  // "-100..-81", ..., "80..100"
};

struct JournalStatistics {
    std::vector<TopicStats> topics;  // by file name
    JournalReading reading;
};

// Reads the journal at `path`; malformed lines are named on `err`. Nothing
// when the journal cannot be read (the reason in `why`).
std::optional<JournalStatistics> computeStatistics(const std::filesystem::path& path,
                                                   const StatsFilter& filter, std::ostream* err,
                                                   std::string* why = nullptr);

}  // namespace testoria

/*
 * Writes the statistics of a journal as one wide CSV table: every row has the same columns, and
 * its section cell tells which kind of row it is. Cells may be set in any order; emitting the row
 * writes them as one line and empties them for the next. Each topic gives its own row first, then
 * its rating bins and its groups, then its questions, each followed by its wordings, if it had
 * more than one, and by its answers. Write errors are not looked at here: the stream keeps its
 * state for the caller to check.
 */
#include <ostream>

#include "stats/stats_output.h"

namespace testoria {

namespace {

// One table for every section; a row fills the columns its section has.
// The column names and the values of `section` are identifiers a spreadsheet
// or a script picks rows and columns by: they stay in English whatever the
// teacher's language. Only the texts for reading (the flags) are translated.
enum Column {
    // The values count up from 0 and serve directly as indexes into columnNames and the row's
    // cells, so a new column goes just before columnCount, with its name at the same place in
    // columnNames.
    sectionCol,
    topicFileCol,
    topicTitleCol,
    groupCol,
    binCol,
    recordCol,
    answerCol,
    keyCol,
    testsCol,
    interruptedCol,
    attemptsCol,
    meanCol,
    medianCol,
    sdCol,
    facilityCol,
    discriminationCol,
    upperLowerCol,
    markedCol,
    markedTopCol,
    markedBottomCol,
    flagsCol,
    wordingCol,
    skewnessCol,
    kurtosisCol,
    alphaCol,
    errorRatioCol,
    standardErrorCol,
    reliabilityTestsCol,
    guessCol,
    intendedWeightCol,
    effectiveWeightCol,
    efficiencyCol,
    markedCountCol,
    markedTopCountCol,
    markedBottomCountCol,
    answerTextCol,
    cautionCol,
    columnCount
};

// Name n belongs to the column of value n. A name too many does not compile, but one too few does:
// the last entry would be null, and the heading row would build a string from it.
constexpr const char* columnNames[columnCount] = {
    "section", "topic_file", "topic_title", "group", "bin", "record", "answer", "key", "tests", "interrupted",
    "attempts", "mean", "median", "sd", "facility", "discrimination", "upper_lower", "marked", "marked_top",
    "marked_bottom", "flags", "wording",
    // Added later, at the end, so a sheet that picks columns by place keeps them.
    "skewness", "kurtosis", "alpha", "error_ratio", "standard_error", "reliability_tests", "random_guess",
    "intended_weight", "effective_weight", "discriminative_efficiency", "marked_count", "marked_top_count",
    "marked_bottom_count", "answer_text", "caution"};

class CsvTable {
public:
    // The heading goes out through the same cells and emit() as the data, so it gets the same
    // separator and quoting. The byte order mark has to come before it, as it only counts at the
    // very start of the output.
    CsvTable(std::ostream& out, const CsvStyle& style) : out_(out), style_(style) {
        if (style.byteOrderMark) out_ << byteOrderMark;
        for (int c = 0; c < columnCount; ++c) cells_[c] = columnNames[c];
        emit();
    }
    CsvTable& set(Column c, std::string text) {
        cells_[c] = std::move(text);
        return *this;
    }
    CsvTable& set(Column c, long n) { return set(c, std::to_string(n)); }
    // A missing or non-finite figure comes back from figureText as empty text and leaves an empty
    // cell, not a 0. With a decimal comma, 62.54 becomes "62,5".
    CsvTable& figure(Column c, const std::optional<double>& v, int decimals = 1) {
        return set(c, figureText(v, style_.decimalMark, decimals));
    }
    // Unset cells still take their place between separators, so later columns do not shift.
    // Clearing each cell keeps a value from showing up again in the next row, which may not set
    // that column.
    void emit() {
        std::string row;
        for (int c = 0; c < columnCount; ++c) {
            if (c) row += style_.separator;
            appendCsvField(row, cells_[c], style_.separator);
            cells_[c].clear();
        }
        out_ << row << "\r\n";
    }

private:
    std::ostream& out_;
    CsvStyle style_;
    std::string cells_[columnCount];
};

// Flags share one cell, parted by "; ", as in "first; second"; no flags give an empty cell.
std::string flagsText(const std::vector<Flag>& flags) {
    std::string text;
    for (const Flag& f : flags) text += (text.empty() ? "" : "; ") + flagText(f);
    return text;
}

}  // namespace

void writeStatsCsv(const JournalStatistics& stats, std::ostream& out, const CsvStyle& style) {
    CsvTable table(out, style);
    for (const TopicStats& t : stats.topics) {
        // emit() empties the topic's cells too, so this is called anew for each row; any row can
        // then be filtered or sorted without the ones above it.
        auto topicCells = [&](const char* section) {
            table.set(sectionCol, section).set(topicFileCol, t.file).set(topicTitleCol, t.title);
        };
        topicCells("topic");
        // The tests that got no rating are added up here: those stopped by a signal and those that
        // never ended. The HTML page shows the two apart.
        table.set(testsCol, t.rated()).set(interruptedCol, t.interrupted + t.unended);
        table.figure(meanCol, t.mean()).figure(medianCol, t.median()).figure(sdCol, t.standardDeviation());
        // Three decimals, since these are small numbers rather than percentages: 0.042 would be
        // 0.0 with one.
        table.figure(skewnessCol, t.skewness(), 3).figure(kurtosisCol, t.kurtosis(), 3);
        table.figure(alphaCol, t.alpha()).figure(errorRatioCol, t.errorRatio());
        table.figure(standardErrorCol, t.standardError()).set(reliabilityTestsCol, t.reliabilityTests());
        table.set(cautionCol, topicCaution(t));
        table.emit();
        auto bins = t.histogram();
        // Empty bins get a row as well, with 0 tests, so each topic has the same number of bin
        // rows.
        for (int i = 0; i < TopicStats::histogramBins; ++i) {
            topicCells("rating_bin");
            table.set(binCol, static_cast<long>(TopicStats::binFrom(i))).set(testsCol, bins[i]);
            table.emit();
        }
        for (const auto& [name, g] : t.groups) {
            topicCells("group");
            table.set(groupCol, name).set(testsCol, g.tests).figure(meanCol, g.mean());
            table.emit();
        }
        for (const auto& [record, q] : t.questions) {
            topicCells("question");
            table.set(recordCol, record).set(keyCol, q.key).set(attemptsCol, q.attempts);
            table.figure(meanCol, q.meanScore()).figure(facilityCol, q.facility());
            table.figure(discriminationCol, q.discrimination()).figure(upperLowerCol, q.upperLower());
            table.figure(sdCol, q.standardDeviation()).figure(guessCol, q.randomGuessScore());
            table.figure(intendedWeightCol, q.intendedWeight()).figure(effectiveWeightCol, q.effectiveWeight);
            table.figure(efficiencyCol, q.discriminativeEfficiency());
            table.set(flagsCol, flagsText(q.flags())).set(wordingCol, q.wording);
            table.set(cautionCol, questionCaution(q));
            table.emit();
            // With a single wording these rows would only repeat the question's own.
            if (q.wordings.size() > 1)
                for (const auto& [text, w] : q.wordings) {
                    topicCells("wording");
                    table.set(recordCol, record).set(attemptsCol, w.attempts).figure(meanCol, w.meanScore());
                    table.figure(facilityCol, w.facility()).figure(sdCol, w.standardDeviation());
                    table.set(wordingCol, text);
                    table.emit();
                }
            // Answers are numbered from 1: index 0 is answer 1. The key column holds "$" or "?"
            // for this one answer, while in the question's row it holds the whole key.
            for (int i = 0; i < q.answerCount; ++i) {
                const AnswerStats& a = q.answers[i];
                topicCells("answer");
                table.set(recordCol, record).set(answerCol, i + 1).set(keyCol, a.correct ? "$" : "?");
                table.set(attemptsCol, a.attempts).figure(markedCol, a.markedPercent());
                table.figure(markedTopCol, a.topPercent()).figure(markedBottomCol, a.bottomPercent());
                table.set(markedCountCol, a.marked).set(markedTopCountCol, a.topMarked);
                table.set(markedBottomCountCol, a.bottomMarked).set(answerTextCol, a.text);
                table.emit();
            }
        }
    }
}

}  // namespace testoria

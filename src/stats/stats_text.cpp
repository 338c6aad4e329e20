/*
 * Writes the statistics as plain text laid out for lines of 80 characters. writeStatsText is the
 * way in: it states what was read and selected, explains the columns once, then has writeTopic
 * write each topic, which calls writeQuestion for each question and, through it, writeWordings and
 * writeAnswers. They all write straight to the caller's stream, so the order of the calls is the
 * order of the report, and an alignment set on the stream stays for whatever is written next.
 * Headings and rows are written in different functions, and their column widths must be kept equal
 * by hand.
 */
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <vector>

#include "messages/translate.h"
#include "stats/stats_output.h"

namespace testoria {

namespace {

constexpr std::size_t lineWidth = 80;
// The label's 11 columns, the edge's 2, these 50 and a blank leave 16 of the 80 for the count
// after the bar.
constexpr std::size_t histogramWidth = 50;
constexpr std::size_t wordingIndent = 6;

// An absent figure shows as a dash, so that it can't be taken for a zero.
std::string dashed(const std::optional<double>& v) {
    return v ? figureText(v) : "-";
}

std::string percentText(const std::optional<double>& v) {
    return v ? figureText(v) + "%" : "-";
}

// The headings of the columns are translated; setw counts bytes, a Cyrillic
// letter two, so they are aligned by characters.
std::string right(const char* heading, std::size_t columns) {
    std::string text = tr(heading);
    std::size_t shown = columnsOf(text);
    // The widths are unsigned, so the comparison must come before the subtraction, which would
    // otherwise wrap around. A heading too wide for its column comes back whole and pushes the
    // rest of the line to the right.
    return shown < columns ? std::string(columns - shown, ' ') + text : text;
}

std::string left(const char* heading, std::size_t columns) {
    return padColumns(tr(heading), columns);
}

// Each answer's count and share of the attempts: "12 40%".
std::string countAndShare(long count, const std::optional<double>& share) {
    // Without a share the count is dropped too, and the cell is a single dash.
    if (!share) return "-";
    char buf[32];
    // The share is rounded to a whole percent, 33.4 giving 33%. A 64-bit count takes at most 20
    // characters, so with a share of up to 100 the text stays well inside the buffer.
    std::snprintf(buf, sizeof buf, "%ld %.0f%%", count, *share);
    return buf;
}

// Words broken at blanks into lines of `columns` characters at most.
std::vector<std::string> wrapped(const std::string& text, std::size_t columns) {
    std::vector<std::string> lines;
    std::string line, word;
    std::istringstream words(text);
    while (words >> word) {
        // The 1 is the blank before the word. At 10 columns "alpha beta" fits exactly (5 + 1 + 4),
        // and "gamma" after it would make 16, so it begins the next line.
        if (!line.empty() && columnsOf(line) + 1 + columnsOf(word) > columns) {
            lines.push_back(line);
            line.clear();
        }
        // A word wider than a whole line has no blank to break at, so it gets a line of its own,
        // fitted to the width.
        line += (line.empty() ? "" : " ") + fitColumns(word, columns);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void writeReliability(const TopicStats& t, std::ostream& out) {
    auto twoDecimals = [](const std::optional<double>& v) { return v ? figureText(v, '.', 2) : "-"; };
    out << trf("Shape of the ratings: skewness {1}, kurtosis {2}", twoDecimals(t.skewness()),
               twoDecimals(t.kurtosis()))
        << "\n";
    // The shape of the ratings is written in any case; only the sentence on reliability is left
    // out when there is no test length to base it on.
    if (t.reliabilityLength() == 0) return;
    for (const std::string& line :
         wrapped(trf("Over the {1} tests of {2} questions: alpha {3}, error ratio {4}, standard error {5}",
                     t.reliabilityTests(), t.reliabilityLength(), percentText(t.alpha()),
                     percentText(t.errorRatio()), dashed(t.standardError())),
                 lineWidth))
        out << line << "\n";
}

void writeAnswers(const QuestionStats& q, std::ostream& out) {
    constexpr std::size_t textColumns = lineWidth - wordingIndent - 39;
    // The widths 7, 5, 9, 9 and 9 are those of the setw calls in the rows below. Change both
    // together, or the headings no longer stand over their figures.
    out << std::string(wordingIndent, ' ') << right(trMark("Answer"), 7) << right(trMark("Key"), 5)
        << right(trMark("Marked"), 9) << right(trMark("Top"), 9) << right(trMark("Bottom"), 9) << "  "
        << tr("Text") << "\n";
    for (int i = 0; i < q.answerCount; ++i) {
        const AnswerStats& a = q.answers[i];
        // setw holds for the next item only, so it is repeated for each column. It pads on the
        // left because writeQuestion has set the stream back to std::right. The answers are
        // numbered from 1.
        out << std::string(wordingIndent, ' ') << std::setw(7) << i + 1 << std::setw(5)
            << (a.correct ? "$" : "?") << std::setw(9) << countAndShare(a.marked, a.markedPercent())
            << std::setw(9) << countAndShare(a.topMarked, a.topPercent()) << std::setw(9)
            << countAndShare(a.bottomMarked, a.bottomPercent()) << "  " << fitColumns(a.text, textColumns)
            << "\n";
    }
}

// Each wording of a group on its own line, when the question has more than one.
void writeWordings(const QuestionStats& q, std::ostream& out) {
    if (q.wordings.size() < 2) return;
    for (const auto& [text, w] : q.wordings)
        out << std::string(wordingIndent, ' ') << "~ "
            << fitColumns(trf("{1} attempts, facility {2}, sd {3}: {4}", w.attempts,
                              percentText(w.facility()), percentText(w.standardDeviation()), text),
                          lineWidth - wordingIndent - 2)
            << "\n";
}

void writeQuestion(int record, const QuestionStats& q, std::ostream& out) {
    // std::left is wanted for the record number only and lasts until changed. Without the
    // std::right after it, the later columns here, those of writeAnswers and the next topic's
    // histogram labels would all align left.
    out << "\n"
        << std::left << std::setw(7) << ("*" + std::to_string(record)) << std::right << std::setw(6)
        << q.attempts << std::setw(8) << figureText(q.meanScore()) << std::setw(7) << dashed(q.facility())
        << std::setw(6) << dashed(q.standardDeviation()) << std::setw(7) << dashed(q.randomGuessScore())
        << std::setw(7) << dashed(q.intendedWeight()) << std::setw(7) << dashed(q.effectiveWeight)
        << std::setw(7) << dashed(q.discrimination()) << std::setw(7) << dashed(q.discriminativeEfficiency())
        << std::setw(7) << dashed(q.upperLower()) << "\n";
    for (const std::string& line : wrapped(q.wording, lineWidth - wordingIndent))
        out << std::string(wordingIndent, ' ') << line << "\n";
    writeWordings(q, out);
    writeAnswers(q, out);
    for (const Flag& f : q.flags()) out << std::string(wordingIndent, ' ') << "! " << flagText(f) << "\n";
    // The caution is empty for a question with enough attempts, and then no brackets are written.
    if (auto caution = questionCaution(q); !caution.empty())
        out << std::string(wordingIndent, ' ') << "(" << caution << ")\n";
}

void writeTopic(const TopicStats& t, std::ostream& out) {
    out << std::string(lineWidth, '=') << "\n";
    out << fitColumns(t.file + "  " + t.title, lineWidth) << "\n";
    for (const std::string& line :
         wrapped(trf("Tests: {1} rated ({2} finished, {3} ended early by the supervisor), {4} stopped by a "
                     "signal, {5} never ended",
                     t.rated(), t.finished, t.endedEarly, t.interrupted, t.unended),
                 lineWidth))
        out << line << "\n";
    // A count of zero is left out rather than printed.
    if (t.passedOver) out << trf("Later attempts passed over: {1}", t.passedOver) << "\n";
    out << trf("Final rating: mean {1}, median {2}, standard deviation {3}", dashed(t.mean()),
               dashed(t.median()), dashed(t.standardDeviation()))
        << "\n";
    writeReliability(t, out);
    if (auto caution = topicCaution(t); !caution.empty())
        for (const std::string& line : wrapped(caution, lineWidth)) out << line << "\n";
    auto bins = t.histogram();
    // Starting at 1 rather than 0 keeps the division below defined when every bin is empty.
    long most = 1;
    for (long b : bins) most = std::max(most, b);
    for (int i = 0; i < TopicStats::histogramBins; ++i) {
        // Rounded up, so that a bin with even one test shows a mark: with a fullest bin of 120,
        // one test gives (50 + 119) / 120 = 1, and an empty bin gives 0. The fullest bin comes to
        // exactly 50, so the padding after the bar can't go below zero.
        auto bar = static_cast<std::size_t>((bins[i] * static_cast<long>(histogramWidth) + most - 1) / most);
        out << std::setw(11) << TopicStats::binLabel(i) << " |" << std::string(bar, '#')
            << std::string(histogramWidth - bar, ' ') << " " << bins[i] << "\n";
    }
    if (!t.groups.empty()) {
        out << "\n"
            << left(trMark("Group"), 30) << right(trMark("Tests"), 8) << right(trMark("Mean"), 9) << "\n";
        for (const auto& [name, g] : t.groups) {
            // setw counts bytes, a Cyrillic letter two: the name is padded by characters.
            out << padColumns(fitColumns(name, 29), 30) << std::setw(8) << g.tests << std::setw(9)
                << figureText(g.mean()) << "\n";
        }
    }
    // The question table is the last part of a topic, so returning here skips nothing else.
    if (t.questions.empty()) return;
    // These widths repeat the setw values of writeQuestion, 76 columns in all. They are padded
    // through left and right since the headings are translated.
    out << "\n"
        << left(trMark("Record"), 7) << right(trMark("Tries"), 6) << right(trMark("Mean"), 8)
        << right(trMark("Facil"), 7) << right(trMark("SD"), 6) << right(trMark("Guess"), 7)
        << right(trMark("Int.w"), 7) << right(trMark("Eff.w"), 7) << right(trMark("Discr"), 7)
        << right(trMark("D.eff"), 7) << right(trMark("Up-lo"), 7) << "\n";
    out << tr("(all but Tries and Mean in %; the columns are explained at the top)") << "\n";
    for (const auto& [record, q] : t.questions) writeQuestion(record, q, out);
}

// What each column of the question tables means, before the first.
void writeLegend(std::ostream& out) {
    out << std::string(lineWidth, '=') << "\n";
    // Entries name the columns by their headings, so a heading renamed in writeTopic or
    // writeAnswers must be renamed here and in the translations too. The texts are only marked in
    // this list; tr is applied as each is written.
    for (const char* line :
         {trMark("Tries: attempts at the question. Mean: the mean score, -100 to 100."),
          trMark("Facil: facility, the mean score as a share of the range -100..100."),
          trMark("SD: the scores' standard deviation as a share of the range."),
          trMark("Guess: the facility of one who marks as many answers as are correct, at random."),
          trMark("Int.w, Eff.w: intended weight (100 / questions in the test) and effective weight, the "
                 "question's share of the spread of the tests' totals."),
          trMark("Discr: discrimination, the correlation of the score with the rest of the test."),
          trMark("D.eff: discriminative efficiency, Discr against the most the scores allow."),
          trMark("Up-lo: the top third's mean score minus the bottom third's, as a share of the range."),
          trMark("Marked, Top, Bottom: how many marked the answer, of everyone and of the top and bottom "
                 "thirds by final rating."),
          trMark("See the README for every formula.")})
        for (const std::string& l : wrapped(tr(line), lineWidth)) out << l << "\n";
}

}  // namespace

void writeStatsText(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out) {
    for (const std::string& line : wrapped(readingText(stats, heading), lineWidth)) out << line << "\n";
    out << periodText(stats) << "\n";
    if (auto f = filterText(heading.filter); !f.empty()) out << trf("Selected: {1}", f) << "\n";
    // With no topics there is no table to explain, and the report ends after the lines on what was
    // read, the period and the selection.
    if (!stats.topics.empty()) writeLegend(out);
    for (const auto& t : stats.topics) writeTopic(t, out);
}

}  // namespace testoria

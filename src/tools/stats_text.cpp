/*
 * Lays out journal statistics as plain text: a heading with the row count and the filters in
 * force, then a block for each topic with totals, a histogram, a table of groups and a table of
 * questions with their answers. writeStatsText leads and hands each topic to writeTopic. The
 * figures come from the statistics types, and the code here turns them into columns.
 */
#include <iomanip>
#include <ostream>
#include <sstream>

#include "tools/stats_output.h"

namespace testoria {

namespace {

constexpr std::size_t lineWidth = 80;
constexpr std::size_t histogramWidth = 50;
constexpr std::size_t wordingIndent = 6;

std::string dashed(const std::optional<double>& v) {
    return v ? figureText(v) : "-";
}

std::string percentText(const std::optional<double>& v) {
    return v ? figureText(v) + "%" : "-";
}

// Joins the filters that are set, as in "topic 11, since 2026-12-25". With none set the text is
// empty, and the caller then leaves out its line.
std::string filterText(const StatsFilter& f) {
    std::string text;
    auto add = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        text += text.empty() ? "" : ", ";
        text += std::string(name) + " " + value;
    };
    add("topic", f.topic);
    add("group", f.group);
    add("since", f.since);
    add("until", f.until);
    return text;
}

void writeTopic(const TopicStats& t, std::ostream& out) {
    out << std::string(lineWidth, '=') << "\n";
    out << fitColumns(t.file + "  " + t.title, lineWidth) << "\n";
    out << "Tests: " << t.rated() << " rated (" << t.finished << " finished, " << t.endedEarly
        << " ended early), " << t.interrupted << " interrupted, " << t.unended << " without an end row\n";
    out << "Final rating: mean " << dashed(t.mean()) << ", median " << dashed(t.median())
        << ", standard deviation " << dashed(t.standardDeviation()) << "\n";
    auto bins = t.histogram();
    // Starting from 1 keeps the division below valid when the bins are all 0.
    long most = 1;
    for (long b : bins) most = std::max(most, b);
    for (int i = 0; i < TopicStats::histogramBins; ++i) {
        // Rounded up, so that a bin with a single test still shows a mark: with most at 200, a
        // count of 1 gives (50 + 199) / 200 = 1 and a count of 200 gives 50. No bar is longer than
        // histogramWidth, which the unsigned subtraction for the padding depends on.
        auto bar = static_cast<std::size_t>((bins[i] * static_cast<long>(histogramWidth) + most - 1) / most);
        out << std::setw(11) << TopicStats::binLabel(i) << " |" << std::string(bar, '#')
            << std::string(histogramWidth - bar, ' ') << " " << bins[i] << "\n";
    }
    if (!t.groups.empty()) {
        out << "\n"
            << std::left << std::setw(30) << "Group" << std::right << std::setw(8) << "Tests" << std::setw(9)
            << "Mean"
            << "\n";
        for (const auto& [name, g] : t.groups) {
            // setw counts bytes, a Cyrillic letter two: the name is padded by characters.
            out << padColumns(fitColumns(name, 29), 30) << std::setw(8) << g.tests << std::setw(9)
                << figureText(g.mean()) << "\n";
        }
    }
    // Leaves before the headings, so they do not stand over an empty table.
    if (t.questions.empty()) return;
    out << "\n"
        << "Question  Attempts    Mean  Facility  Discrimination  Upper-lower\n";
    for (const auto& [record, q] : t.questions) {
        // Alignment holds until it is changed, while setw serves one field. It must go back to
        // right after the record number, or the figures here and in the answer lines would not end
        // under their headings.
        out << std::left << std::setw(8) << ("*" + std::to_string(record)) << std::right << std::setw(10)
            << q.attempts << std::setw(8) << figureText(q.meanScore()) << std::setw(10)
            << percentText(q.facility()) << std::setw(16) << percentText(q.discrimination()) << std::setw(13)
            << percentText(q.upperLower()) << "\n";
        if (!q.wording.empty())
            out << std::string(wordingIndent, ' ') << fitColumns(q.wording, lineWidth - wordingIndent)
                << "\n";
        out << std::string(wordingIndent, ' ') << "Answer  Key  Marked     Top  Bottom\n";
        // Answers are stored from 0 and shown from 1; "$" in the key column marks a correct one.
        for (int i = 0; i < q.answerCount; ++i) {
            const AnswerStats& a = q.answers[i];
            out << std::string(wordingIndent, ' ') << std::setw(6) << i + 1 << std::setw(5)
                << (a.correct ? "$" : "?") << std::setw(8) << percentText(a.markedPercent()) << std::setw(8)
                << percentText(a.topPercent()) << std::setw(8) << percentText(a.bottomPercent()) << "\n";
        }
        for (const Flag& f : q.flags()) out << std::string(wordingIndent, ' ') << "! " << flagText(f) << "\n";
    }
}

}  // namespace

void writeStatsText(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out) {
    out << heading.journal << ": " << stats.reading.rows << " rows";
    if (stats.reading.leftOut)
        out << ", " << stats.reading.leftOut << (stats.reading.leftOut == 1 ? " line" : " lines")
            << " left out";
    out << "\n";
    if (auto f = filterText(heading.filter); !f.empty()) out << "Selected: " << f << "\n";
    if (stats.topics.empty()) out << "No tests.\n";
    for (const auto& t : stats.topics) writeTopic(t, out);
}

}  // namespace testoria

#include <iomanip>
#include <ostream>
#include <sstream>

#include "messages/translate.h"
#include "stats/stats_output.h"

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

// The headings of the columns are translated; setw counts bytes, a Cyrillic
// letter two, so they are aligned by characters.
std::string right(const char* heading, std::size_t columns) {
    std::string text = tr(heading);
    std::size_t shown = columnsOf(text);
    return shown < columns ? std::string(columns - shown, ' ') + text : text;
}

std::string left(const char* heading, std::size_t columns) {
    return padColumns(tr(heading), columns);
}

std::string filterText(const StatsFilter& f) {
    std::string text;
    auto add = [&](const char* pattern, const std::string& value) {
        if (value.empty()) return;
        text += text.empty() ? "" : ", ";
        text += trf(pattern, value);
    };
    add(trMark("topic {1}"), f.topic);
    add(trMark("group {1}"), f.group);
    add(trMark("since {1}"), f.since);
    add(trMark("until {1}"), f.until);
    return text;
}

void writeTopic(const TopicStats& t, std::ostream& out) {
    out << std::string(lineWidth, '=') << "\n";
    out << fitColumns(t.file + "  " + t.title, lineWidth) << "\n";
    out << trf("Tests: {1} rated ({2} finished, {3} ended early), {4} interrupted, {5} without an end row",
               t.rated(), t.finished, t.endedEarly, t.interrupted, t.unended)
        << "\n";
    out << trf("Final rating: mean {1}, median {2}, standard deviation {3}", dashed(t.mean()),
               dashed(t.median()), dashed(t.standardDeviation()))
        << "\n";
    auto bins = t.histogram();
    long most = 1;
    for (long b : bins) most = std::max(most, b);
    for (int i = 0; i < TopicStats::histogramBins; ++i) {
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
    if (t.questions.empty()) return;
    out << "\n"
        << left(trMark("Question"), 8) << right(trMark("Attempts"), 10) << right(trMark("Mean"), 8)
        << right(trMark("Facility"), 10) << right(trMark("Discrimination"), 16)
        << right(trMark("Upper-lower"), 13) << "\n";
    for (const auto& [record, q] : t.questions) {
        out << std::left << std::setw(8) << ("*" + std::to_string(record)) << std::right << std::setw(10)
            << q.attempts << std::setw(8) << figureText(q.meanScore()) << std::setw(10)
            << percentText(q.facility()) << std::setw(16) << percentText(q.discrimination()) << std::setw(13)
            << percentText(q.upperLower()) << "\n";
        if (!q.wording.empty())
            out << std::string(wordingIndent, ' ') << fitColumns(q.wording, lineWidth - wordingIndent)
                << "\n";
        out << std::string(wordingIndent, ' ') << right(trMark("Answer"), 6) << right(trMark("Key"), 5)
            << right(trMark("Marked"), 8) << right(trMark("Top"), 8) << right(trMark("Bottom"), 8) << "\n";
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
    out << trn("{2}: {1} row", "{2}: {1} rows", stats.reading.rows, heading.journal);
    if (stats.reading.leftOut)
        out << trn(", {1} line left out", ", {1} lines left out", stats.reading.leftOut);
    out << "\n";
    if (auto f = filterText(heading.filter); !f.empty()) out << trf("Selected: {1}", f) << "\n";
    if (stats.topics.empty()) out << tr("No tests.") << "\n";
    for (const auto& t : stats.topics) writeTopic(t, out);
}

}  // namespace testoria

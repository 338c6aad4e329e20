#include <algorithm>
#include <cmath>
#include <ostream>

#include "messages/translate.h"
#include "stats/stats_output.h"

namespace testoria {

namespace {

// Nothing may leave the page: no script, no fetch, no image or font from
// anywhere; only the page's own style sheet.
constexpr const char* pageHead =
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
    "'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

constexpr const char* styleSheet = R"(<style>
body { font-family: sans-serif; margin: 1.5em; color: #000; background: #fff; }
h1 { font-size: 1.4em; } h2 { font-size: 1.2em; border-bottom: 2px solid #333; margin-top: 2em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #999; padding: 2px 6px; text-align: right; vertical-align: top; }
th { background: #eee; } td.text, th.text { text-align: left; } td.wording { min-width: 18em; }
.flag { color: #a00; font-weight: bold; }
svg text { font-size: 11px; font-family: sans-serif; }
.bar { fill: #3a6ea5; } .top { fill: #2e8b57; } .bottom { fill: #c0504d; } .negative { fill: #c0504d; }
.axis { stroke: #333; stroke-width: 1; }
section.topic { page-break-before: auto; }
tr.question td { border-top: 2px solid #333; }
@media print { body { margin: 0; font-size: 9pt; } svg.bars { width: 60px; } h2 { page-break-after: avoid; } tr { page-break-inside: avoid; }
  th { background: #ddd; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  svg rect { -webkit-print-color-adjust: exact; print-color-adjust: exact; } }
</style>
)";

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string cell(const std::optional<double>& v, const char* unit = "") {
    return v ? figureText(v) + unit : "&ndash;";
}

// The ratings' histogram: one bar per bin, its count above it.
void writeHistogram(const TopicStats& t, std::ostream& out) {
    constexpr int barWidth = 44, gap = 6, height = 120, top = 16, labelRoom = 30;
    auto bins = t.histogram();
    long most = 1;
    for (long b : bins) most = std::max(most, b);
    const int width = TopicStats::histogramBins * (barWidth + gap) + gap;
    out << "<svg class=\"histogram\" width=\"" << width << "\" height=\"" << top + height + labelRoom
        << "\" role=\"img\" aria-label=\"" << escaped(tr("Final ratings")) << "\">\n";
    for (int i = 0; i < TopicStats::histogramBins; ++i) {
        const int h = static_cast<int>(bins[i] * height / most);
        const int x = gap + i * (barWidth + gap), y = top + height - h;
        out << "<rect class=\"bar\" x=\"" << x << "\" y=\"" << y << "\" width=\"" << barWidth
            << "\" height=\"" << h << "\"><title>" << TopicStats::binLabel(i) << ": " << bins[i]
            << "</title></rect>";
        out << "<text x=\"" << x + barWidth / 2 << "\" y=\"" << y - 3 << "\" text-anchor=\"middle\">"
            << bins[i] << "</text>";
        out << "<text x=\"" << x + barWidth / 2 << "\" y=\"" << top + height + 14
            << "\" text-anchor=\"middle\">" << TopicStats::binLabel(i) << "</text>\n";
    }
    out << "<line class=\"axis\" x1=\"0\" y1=\"" << top + height << "\" x2=\"" << width << "\" y2=\""
        << top + height << "\"/>\n</svg>\n";
}

// A horizontal bar from 0 to `value` on a scale of -100..100 (or 0..100).
void writeBar(std::ostream& out, const std::optional<double>& value, bool signedScale, const char* cls) {
    constexpr int width = 80, height = 10;
    out << "<svg class=\"bars\" width=\"" << width << "\" height=\"" << height << "\">";
    if (value) {
        const double v = std::clamp(*value, signedScale ? -100.0 : 0.0, 100.0);
        const double zero = signedScale ? width / 2.0 : 0.0;
        const double scale = signedScale ? width / 200.0 : width / 100.0;
        const double from = std::min(zero, zero + v * scale), length = std::abs(v * scale);
        out << "<rect class=\"" << (v < 0 ? "negative" : cls) << "\" x=\"" << figureText(from)
            << "\" y=\"1\" width=\"" << figureText(length) << "\" height=\"" << height - 2 << "\"/>";
        if (signedScale)
            out << "<line class=\"axis\" x1=\"" << width / 2 << "\" y1=\"0\" x2=\"" << width / 2 << "\" y2=\""
                << height << "\"/>";
    }
    out << "</svg>";
}

void writeTopic(const TopicStats& t, std::ostream& out) {
    out << "<section class=\"topic\">\n<h2>" << escaped(t.file) << " &mdash; " << escaped(t.title)
        << "</h2>\n";
    out << "<table>\n<tr>";
    for (const char* heading :
         {trMark("Rated tests"), trMark("Finished"), trMark("Ended early"), trMark("Interrupted"),
          trMark("Without end row"), trMark("Mean"), trMark("Median"), trMark("Standard deviation")})
        out << "<th>" << escaped(tr(heading)) << "</th>";
    out << "</tr>\n";
    out << "<tr><td>" << t.rated() << "</td><td>" << t.finished << "</td><td>" << t.endedEarly << "</td><td>"
        << t.interrupted << "</td><td>" << t.unended << "</td><td>" << cell(t.mean()) << "</td><td>"
        << cell(t.median()) << "</td><td>" << cell(t.standardDeviation()) << "</td></tr>\n</table>\n";
    out << "<h3>" << escaped(tr("Final ratings")) << "</h3>\n";
    writeHistogram(t, out);
    if (!t.groups.empty()) {
        out << "<h3>" << escaped(tr("Groups")) << "</h3>\n<table>\n<tr><th class=\"text\">"
            << escaped(tr("Group")) << "</th><th>" << escaped(tr("Tests")) << "</th><th>"
            << escaped(tr("Mean")) << "</th></tr>\n";
        for (const auto& [name, g] : t.groups)
            out << "<tr><td class=\"text\">" << escaped(name) << "</td><td>" << g.tests << "</td><td>"
                << cell(g.mean()) << "</td></tr>\n";
        out << "</table>\n";
    }
    if (t.questions.empty()) {
        out << "</section>\n";
        return;
    }
    out << "<h3>" << escaped(tr("Questions")) << "</h3>\n<table class=\"questions\">\n<tr><th>"
        << escaped(tr("Record")) << "</th><th class=\"text\">" << escaped(tr("Answer / wording")) << "</th>";
    for (const char* heading :
         {trMark("Key"), trMark("Attempts"), trMark("Mean"), trMark("Facility"), trMark("Discrimination"),
          trMark("Upper-lower"), trMark("Marked"), trMark("Top third"), trMark("Bottom third")})
        out << "<th>" << escaped(tr(heading)) << "</th>";
    out << "</tr>\n";
    for (const auto& [record, q] : t.questions) {
        std::string flags;
        for (const Flag& f : q.flags())
            flags += "<br><span class=\"flag\">" + escaped(flagText(f)) + "</span>";
        out << "<tr class=\"question\"><td>*" << record << "</td><td class=\"text wording\">"
            << escaped(q.wording) << flags << "</td><td>" << escaped(q.key) << "</td><td>" << q.attempts
            << "</td><td>" << cell(q.meanScore()) << "</td><td>" << cell(q.facility(), "%") << "<br>";
        writeBar(out, q.facility(), false, "bar");
        out << "</td><td>" << cell(q.discrimination(), "%") << "<br>";
        writeBar(out, q.discrimination(), true, "bar");
        out << "</td><td>" << cell(q.upperLower(), "%") << "</td><td></td><td></td><td></td></tr>\n";
        for (int i = 0; i < q.answerCount; ++i) {
            const AnswerStats& a = q.answers[i];
            out << "<tr><td></td><td class=\"text\">" << escaped(trf("answer {1}", i + 1)) << "</td><td>"
                << (a.correct ? "$" : "?") << "</td><td>" << a.attempts
                << "</td><td></td><td></td><td></td><td></td><td>" << cell(a.markedPercent(), "%") << "<br>";
            writeBar(out, a.markedPercent(), false, "bar");
            out << "</td><td>" << cell(a.topPercent(), "%") << "<br>";
            writeBar(out, a.topPercent(), false, "top");
            out << "</td><td>" << cell(a.bottomPercent(), "%") << "<br>";
            writeBar(out, a.bottomPercent(), false, "bottom");
            out << "</td></tr>\n";
        }
    }
    out << "</table>\n</section>\n";
}

}  // namespace

void writeStatsHtml(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out) {
    // The page says which language its texts came out in.
    // TRANSLATORS: the language code of the statistics page (<html lang="en">): this catalog's own.
    const std::string language = tr("en");
    out << "<!DOCTYPE html>\n<html lang=\"" << escaped(language) << "\">\n<head>\n"
        << pageHead << "<title>" << escaped(trf("{1} statistics", heading.journal)) << "</title>\n"
        << styleSheet << "</head>\n<body>\n";
    out << "<h1>" << escaped(trn("{2}: {1} row", "{2}: {1} rows", stats.reading.rows, heading.journal));
    if (stats.reading.leftOut)
        out << escaped(trn(", {1} line left out", ", {1} lines left out", stats.reading.leftOut));
    out << "</h1>\n";
    const StatsFilter& f = heading.filter;
    if (!f.topic.empty() || !f.group.empty() || !f.since.empty() || !f.until.empty()) {
        const std::string any = tr("any");
        out << "<p>"
            << escaped(trf("Selected: topic {1}, group {2}, since {3}, until {4}",
                           f.topic.empty() ? any : f.topic, f.group.empty() ? any : f.group,
                           f.since.empty() ? "-" : f.since, f.until.empty() ? "-" : f.until))
            << "</p>\n";
    }
    if (stats.topics.empty()) out << "<p>" << escaped(tr("No tests.")) << "</p>\n";
    for (const TopicStats& t : stats.topics) writeTopic(t, out);
    out << "<p>"
        << escaped(
               tr("Facility: the mean score as a share of the range -100..100. Discrimination: the "
                  "correlation of the question's score with the mean score of the test's other questions. "
                  "Upper-lower: the mean score of the top third minus that of the bottom third, as a share "
                  "of the range."))
        << "</p>\n";
    out << "</body>\n</html>\n";
}

}  // namespace testoria

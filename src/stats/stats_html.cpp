/*
 * Writes the statistics as one self-contained HTML page, its style sheet inside it and its charts
 * drawn as inline SVG. The page is streamed from top to bottom: the head, the reading's summary,
 * links to the topics if there are several, then a section for each topic with its figures,
 * charts, groups, questions and tests. Helpers write straight to the stream, and some leave a tag
 * open for the next one to fill, so their order matters. Text is translated first and escaped
 * last, just before it is written. The stream is not checked here; the caller does that once the
 * page is done.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <utility>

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

// The page fits a window of 1024 pixels and an A4 sheet: the figures' tables
// and charts take what is left beside their legends, the wordings wrap, and
// the charts scale with their column.
constexpr const char* styleSheet = R"(<style>
@page { size: A4; margin: 12mm; }
body { font-family: sans-serif; font-size: 14px; margin: 1em auto; padding: 0 12px; max-width: 1400px;
  color: #000; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 0.3em; } h2 { font-size: 1.25em; border-bottom: 2px solid #333; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 1em 0 0.3em; }
header p { margin: 0.2em 0; } header .where { color: #333; }
nav ul { margin: 0.3em 0; padding-left: 1.2em; }
.with-legend { display: grid; grid-template-columns: minmax(0, 1fr) 15em; gap: 0 1.2em; align-items: start; }
aside.legend { font-size: 0.85em; background: #f4f4f4; border-left: 3px solid #888; padding: 0.4em 0.7em; }
aside.legend dt { font-weight: bold; margin-top: 0.4em; } aside.legend dd { margin: 0; }
aside.legend p { margin: 0.3em 0; }
.caution { background: #fff6d5; border: 1px solid #d9b300; padding: 0.4em 0.7em; margin: 0.5em 0; }
table { border-collapse: collapse; margin: 0.3em 0 0.8em; }
th, td { border: 1px solid #aaa; padding: 2px 4px; text-align: right; vertical-align: top; }
th { background: #eee; font-weight: normal; } td.text, th.text { text-align: left; }
table.questions { width: 100%; table-layout: auto; }
table.questions td.wording { overflow-wrap: anywhere; }
tr.question td { border-top: 2px solid #333; background: #fafafa; }
tr.choice td { font-size: 0.92em; } tr.choice td.text { padding-left: 1.2em; overflow-wrap: anywhere; }
tr.wording td { font-size: 0.92em; color: #333; font-style: italic; }
.flag { color: #a00; font-weight: bold; } .quiet { color: #555; font-style: italic; }
.charts { display: grid; grid-template-columns: 1fr 1fr; gap: 1em; }
figure { margin: 0; } figcaption { font-size: 0.9em; color: #333; }
svg.chart { width: 100%; height: auto; max-width: 520px; }
svg text { font-size: 11px; font-family: sans-serif; }
.bar, .bin { fill: #3a6ea5; } .top { fill: #2e8b57; } .bottom { fill: #c0504d; } .negative { fill: #c0504d; }
.axis { stroke: #333; stroke-width: 1; } .grid { stroke: #ccc; stroke-width: 1; }
.zone { fill: #e3f1e3; } .dot { fill: #3a6ea5; } .dot.flagged { fill: #c0504d; }
svg.bars { display: block; }
details.tests summary { cursor: pointer; font-weight: bold; margin: 1em 0 0.3em; }
.wide { overflow-x: auto; max-width: 100%; }
table.tests td.low { color: #a00; } table.tests td.none { background: #f4f4f4; }
@media print {
  body { font-size: 8pt; margin: 0; padding: 0; max-width: none; }
  .with-legend { grid-template-columns: minmax(0, 1fr) 11em; }
  nav { display: none; } h2 { page-break-after: avoid; break-after: avoid; } tr { break-inside: avoid; }
  section.topic { break-before: page; } section.topic:first-of-type { break-before: auto; }
  th, aside.legend, .caution, tr.question td, svg rect, svg circle {
    -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
</style>
)";

// Both kinds of quote are replaced, so the result fits in an attribute as well as between tags.
// Each input character is looked at once, so the "&" of an added entity is not escaped again;
// calling this twice on a text would do that, though. Bytes of UTF-8 letters pass unchanged.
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

// The result is markup ready to write: passing it through escaped() would turn the dash into the
// visible text "&ndash;". A missing value shows the dash without its unit.
std::string cell(const std::optional<double>& v, const char* unit = "") {
    return v ? figureText(v) + unit : "&ndash;";
}

// Used both for a section's id and for the link to it, so the two agree. A file named "ALG-1.TXT"
// gives "topic-ALG-1-TXT". The cast matters: isalnum is undefined for a negative char, which a
// byte of a non-ASCII name can be.
std::string anchorOf(const TopicStats& t) {
    std::string id = "topic-";
    for (char c : t.file) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return id;
}

// A legend: terms and what they mean, each translated.
void writeLegend(std::ostream& out, std::initializer_list<std::pair<const char*, const char*>> terms,
                 const std::string& note = {}) {
    // Terms and meanings arrive untranslated and are looked up here, before escaping, as an
    // apostrophe turned into an entity would no longer match the catalog. The note must arrive
    // translated, since it may already have numbers filled in.
    out << "<aside class=\"legend\"><dl>";
    for (const auto& [term, meaning] : terms)
        out << "<dt>" << escaped(tr(term)) << "</dt><dd>" << escaped(tr(meaning)) << "</dd>";
    out << "</dl>";
    if (!note.empty()) out << "<p>" << escaped(note) << "</p>";
    out << "</aside>\n";
}

// The ratings' histogram: one bar per bin, its count above it.
void writeHistogram(const TopicStats& t, std::ostream& out) {
    // Lengths in the chart's own units, which the style sheet scales to the column. The room at
    // the top holds the count over the tallest bar, the room below holds the labels under the
    // axis.
    constexpr int barWidth = 40, gap = 6, height = 120, top = 16, labelRoom = 30;
    auto bins = t.histogram();
    // Starting from 1 rather than 0 avoids a division by zero when no test was rated.
    long most = 1;
    for (long b : bins) most = std::max(most, b);
    // Each bar brings the gap on its left; the last gap closes the right edge. Ten bins would make
    // 10 * 46 + 6 = 466.
    const int width = TopicStats::histogramBins * (barWidth + gap) + gap;
    out << "<figure><svg class=\"chart histogram\" viewBox=\"0 0 " << width << " " << top + height + labelRoom
        << "\" role=\"img\" aria-label=\"" << escaped(tr("Final ratings")) << "\">\n";
    for (int i = 0; i < TopicStats::histogramBins; ++i) {
        // The fullest bin gets the whole height and the others their share, rounded down. With 8
        // as the most, a bin of 3 is 3 * 120 / 8 = 45 high; dividing first would give 0 in whole
        // numbers.
        const int h = static_cast<int>(bins[i] * height / most);
        // SVG counts y downwards, so a bar starts at the base line less its height: for a height
        // of 45, y is 16 + 120 - 45 = 91.
        const int x = gap + i * (barWidth + gap), y = top + height - h;
        out << "<rect class=\"bin\" x=\"" << x << "\" y=\"" << y << "\" width=\"" << barWidth
            << "\" height=\"" << h << "\"><title>" << TopicStats::binLabel(i) << ": " << bins[i]
            << "</title></rect>";
        out << "<text x=\"" << x + barWidth / 2 << "\" y=\"" << y - 3 << "\" text-anchor=\"middle\">"
            << bins[i] << "</text>";
        out << "<text x=\"" << x + barWidth / 2 << "\" y=\"" << top + height + 14
            << "\" text-anchor=\"middle\">" << TopicStats::binFrom(i) << "</text>\n";
    }
    out << "<line class=\"axis\" x1=\"0\" y1=\"" << top + height << "\" x2=\"" << width << "\" y2=\""
        << top + height << "\"/>\n</svg><figcaption>"
        << escaped(tr("Final ratings: the tests in each band of 20 points, from -100 at the left to 100."))
        << "</figcaption></figure>\n";
}

// Facility (across) against discrimination (up), a dot per question with its
// record number; the band where a question does its work is shaded.
void writeItemChart(const TopicStats& t, std::ostream& out) {
    constexpr int left = 34, right = 10, top = 10, bottom = 30, plotWidth = 400, plotHeight = 200;
    // Facility 0 to 100 runs over the plot's width from the left margin: 50 falls at 34 + 200 =
    // 234.
    auto x = [&](double facility) { return left + facility * plotWidth / 100.0; };
    // Discrimination spans 200 points, from -100 to 100, and is turned over because y grows
    // downwards: 100 lies at 10, 0 at 110 and -100 at 210.
    auto y = [&](double discrimination) { return top + (100 - discrimination) * plotHeight / 200.0; };
    out << "<figure><svg class=\"chart items\" viewBox=\"0 0 " << left + plotWidth + right << " "
        << top + plotHeight + bottom << "\" role=\"img\" aria-label=\""
        << escaped(tr("Facility and discrimination of each question")) << "\">\n";
    // Facility 30 to 70 % and discrimination from 30 %: the usual good band.
    out << "<rect class=\"zone\" x=\"" << x(30) << "\" y=\"" << y(100) << "\" width=\"" << x(70) - x(30)
        << "\" height=\"" << y(30) - y(100) << "\"/>\n";
    // Five lines across, from -100 to 100; the one at 0 is drawn darker, as below it the weak did
    // better than the strong.
    for (int d = -100; d <= 100; d += 50)
        out << "<line class=\"" << (d == 0 ? "axis" : "grid") << "\" x1=\"" << left << "\" y1=\"" << y(d)
            << "\" x2=\"" << left + plotWidth << "\" y2=\"" << y(d) << "\"/><text x=\"" << left - 4
            << "\" y=\"" << y(d) + 4 << "\" text-anchor=\"end\">" << d << "</text>\n";
    for (int f = 0; f <= 100; f += 25)
        out << "<line class=\"grid\" x1=\"" << x(f) << "\" y1=\"" << top << "\" x2=\"" << x(f) << "\" y2=\""
            << top + plotHeight << "\"/><text x=\"" << x(f) << "\" y=\"" << top + plotHeight + 14
            << "\" text-anchor=\"middle\">" << f << "</text>\n";
    out << "<text x=\"" << left + plotWidth / 2 << "\" y=\"" << top + plotHeight + 27
        << "\" text-anchor=\"middle\">" << escaped(tr("facility, %")) << "</text>\n";
    // The dots come after the band and the grid, since SVG paints in document order and what came
    // later would cover them.
    for (const auto& [record, q] : t.questions) {
        auto f = q.facility(), d = q.discrimination();
        // A question lacking either figure has no place on the chart; it still has its row in the
        // questions' table, with a dash for the figure.
        if (!f || !d) continue;
        const bool flagged = !q.flags().empty();
        out << "<circle class=\"dot" << (flagged ? " flagged" : "") << "\" cx=\"" << figureText(x(*f))
            << "\" cy=\"" << figureText(y(*d)) << "\" r=\"4\"><title>*" << record << ": " << figureText(f)
            << "%, " << figureText(d) << "%</title></circle><text x=\"" << figureText(x(*f) + 5) << "\" y=\""
            << figureText(y(*d) - 4) << "\">" << record << "</text>\n";
    }
    out << "</svg><figcaption>"
        << escaped(
               tr("Each question by its record number: facility across, discrimination up; the shaded band "
                  "(facility 30 to 70%, discrimination from 30%) is where a question tells the strong from "
                  "the weak best. Red: flagged."))
        << "</figcaption></figure>\n";
}

// A horizontal bar from 0 to `value` on a scale of -100..100 (or 0..100).
void writeBar(std::ostream& out, const std::optional<double>& value, bool signedScale, const char* cls) {
    constexpr int width = 60, height = 8;
    // Nothing is drawn for a missing value; the dash the caller has written beside it says enough.
    if (!value) return;
    out << "<svg class=\"bars\" width=\"" << width << "\" height=\"" << height << "\">";
    // A value beyond the scale is cut to its end, so that the bar stays inside its 60 pixels.
    const double v = std::clamp(*value, signedScale ? -100.0 : 0.0, 100.0);
    // On the signed scale 0 lies in the middle, at 30, and bars grow to either side; otherwise
    // they grow from the left edge.
    const double zero = signedScale ? width / 2.0 : 0.0;
    const double scale = signedScale ? width / 200.0 : width / 100.0;
    // A rectangle cannot have a negative width, so a bar below 0 starts at its far end. For -40 on
    // the signed scale, at 0.3 pixels a point, that is from 18 with a length of 12; for 50 on the
    // unsigned one, from 0 with a length of 30.
    const double from = std::min(zero, zero + v * scale), length = std::abs(v * scale);
    out << "<rect class=\"" << (v < 0 ? "negative" : cls) << "\" x=\"" << figureText(from)
        << "\" y=\"1\" width=\"" << figureText(length) << "\" height=\"" << height - 2 << "\"/>";
    // The line marks 0, without which a short bar would not show which side it is on.
    if (signedScale)
        out << "<line class=\"axis\" x1=\"" << width / 2 << "\" y1=\"0\" x2=\"" << width / 2 << "\" y2=\""
            << height << "\"/>";
    out << "</svg>";
}

// Fills both columns of a two-column grid: the inner div with the table and the caution takes the
// left one, the legend the right one. The grid lays out its children in order, so the inner div
// must be closed before the legend is written.
void writeSummary(const TopicStats& t, std::ostream& out) {
    out << "<div class=\"with-legend\"><div>\n<table class=\"summary\">\n";
    // The name is translated and escaped here, but the value is written as it comes, because it
    // may be an entity such as the dash. Only numbers and ready markup may be passed as values.
    auto row = [&](const char* name, const std::string& value) {
        out << "<tr><th class=\"text\">" << escaped(tr(name)) << "</th><td>" << value << "</td></tr>\n";
    };
    row(trMark("Rated tests"), std::to_string(t.rated()));
    row(trMark("Finished"), std::to_string(t.finished));
    row(trMark("Ended early by the supervisor"), std::to_string(t.endedEarly));
    row(trMark("Stopped by a signal (not rated)"), std::to_string(t.interrupted));
    row(trMark("Never ended: the station stopped (not rated)"), std::to_string(t.unended));
    // Shown only when there were such attempts, unlike the rows above, which appear even with a 0.
    if (t.passedOver) row(trMark("Later attempts passed over"), std::to_string(t.passedOver));
    row(trMark("Mean rating"), cell(t.mean()));
    row(trMark("Median"), cell(t.median()));
    row(trMark("Standard deviation"), cell(t.standardDeviation()));
    // Written out because cell() takes no number of decimals, and these two need a second one to
    // tell small values apart.
    row(trMark("Skewness"), t.skewness() ? figureText(t.skewness(), '.', 2) : "&ndash;");
    row(trMark("Kurtosis"), t.kurtosis() ? figureText(t.kurtosis(), '.', 2) : "&ndash;");
    row(trMark("Cronbach's alpha"), cell(t.alpha(), "%"));
    row(trMark("Error ratio"), cell(t.errorRatio(), "%"));
    row(trMark("Standard error"), cell(t.standardError()));
    out << "</table>\n";
    if (auto caution = topicCaution(t); !caution.empty())
        out << "<p class=\"caution\">" << escaped(caution) << "</p>\n";
    out << "</div>\n";
    // The note about how the reliability was worked out is passed only when there is a test length
    // to name; otherwise it is empty, and writeLegend leaves its paragraph out.
    writeLegend(
        out,
        {{trMark("Test rating"), trMark("a test's final rating, the mean of its scores, -100 to 100")},
         {trMark("Skewness"), trMark("below 0: a long tail of low ratings; above 0: of high ones")},
         {trMark("Kurtosis"), trMark("above 0: ratings bunched in the middle with long tails")},
         {trMark("Cronbach's alpha"),
          trMark("how consistently the questions measure the same: from 75%, a test tells students "
                 "apart well; below 60%, it is mostly chance")},
         {trMark("Error ratio, standard error"),
          trMark("the share of the spread that is chance, and the points a rating may be off by")}},
        t.reliabilityLength()
            ? trf("Alpha, the error ratio and the standard error are taken over the {1} tests of {2} "
                  "questions, position by position (the questions are drawn at random).",
                  t.reliabilityTests(), t.reliabilityLength())
            : std::string());
    out << "</div>\n";
}

// Writes a question's row, then one for each of its wordings if there are several, then one for
// each answer. All three kinds must add up to the table's twelve columns, colspans included; an
// answer's row is 4 single cells, 3 pairs and an empty pair. A column added to one kind has to be
// added to the others and to both heading rows.
void writeQuestionRow(int record, const QuestionStats& q, std::ostream& out) {
    std::string notes;
    // The notes are collected as markup with their texts already escaped, so they are written
    // after the wording without another escaping.
    for (const Flag& f : q.flags()) notes += "<br><span class=\"flag\">" + escaped(flagText(f)) + "</span>";
    if (auto caution = questionCaution(q); !caution.empty())
        notes += "<br><span class=\"quiet\">" + escaped(caution) + "</span>";
    out << "<tr class=\"question\"><td>*" << record << "</td><td class=\"text wording\" colspan=\"2\">"
        << escaped(q.wording) << notes << "</td><td>" << q.attempts << "</td><td>" << cell(q.facility());
    // The table cell is still open at this point, which puts the bar under its figure; the next
    // line closes it. Discrimination below is done the same way, but on the signed scale, as it
    // can be negative.
    writeBar(out, q.facility(), false, "bar");
    out << "</td><td>" << cell(q.standardDeviation()) << "</td><td>" << cell(q.randomGuessScore())
        << "</td><td>" << cell(q.intendedWeight()) << "</td><td>" << cell(q.effectiveWeight) << "</td><td>"
        << cell(q.discrimination());
    writeBar(out, q.discrimination(), true, "bar");
    out << "</td><td>" << cell(q.discriminativeEfficiency()) << "</td><td>" << cell(q.upperLower())
        << "</td></tr>\n";
    // The last six columns stay empty: a wording has only its attempts, facility and spread to
    // show.
    if (q.wordings.size() > 1)
        for (const auto& [text, w] : q.wordings)
            out << "<tr class=\"wording\"><td></td><td class=\"text\" colspan=\"2\">" << escaped(text)
                << "</td><td>" << w.attempts << "</td><td>" << cell(w.facility()) << "</td><td>"
                << cell(w.standardDeviation()) << "</td><td colspan=\"6\"></td></tr>\n";
    for (int i = 0; i < q.answerCount; ++i) {
        const AnswerStats& a = q.answers[i];
        // Writes one pair of columns: the count, its share and a bar. 12 marks that are 30% show
        // both numbers and a bar of 18 pixels. Without a share the count is left out as well, and
        // only a dash appears.
        auto counted = [&](long n, const std::optional<double>& share, const char* cls) {
            out << "<td colspan=\"2\">"
                << (share ? std::to_string(n) + " &middot; " + figureText(share) + "%" : "&ndash;");
            writeBar(out, share, false, cls);
            out << "</td>";
        };
        out << "<tr class=\"choice\"><td></td><td class=\"text\">" << escaped(answerName(i + 1, a))
            << "</td><td>" << (a.correct ? "$" : "?") << "</td><td>" << a.attempts << "</td>";
        // The class gives the bar its colour, so the best third and the weakest third can be told
        // apart at a glance.
        counted(a.marked, a.markedPercent(), "bar");
        counted(a.topMarked, a.topPercent(), "top");
        counted(a.bottomMarked, a.bottomPercent(), "bottom");
        out << "<td colspan=\"2\"></td></tr>\n";
    }
}

// The table has two heading rows because questions and their answers share its columns but fill
// them differently: "Marked" stands over the same two columns as "Facility" and "SD".
void writeQuestions(const TopicStats& t, std::ostream& out) {
    out << "<h3>" << escaped(tr("Questions")) << "</h3>\n<div class=\"with-legend\"><div>\n"
        << "<table class=\"questions\">\n<tr><th>" << escaped(tr("Record")) << "</th><th class=\"text\">"
        << escaped(tr("Wording; its answers below")) << "</th><th>" << escaped(tr("Key")) << "</th>";
    // These follow Record, Wording and Key, in the order in which writeQuestionRow writes its
    // figures; changing one order means changing the other.
    for (const char* heading :
         {trMark("Tries"), trMark("Facility"), trMark("SD"), trMark("Guess"), trMark("Int. w."),
          trMark("Eff. w."), trMark("Discr."), trMark("D. eff."), trMark("Up-low")})
        out << "<th>" << escaped(tr(heading)) << "</th>";
    // The second heading row, for the answers: 1 + 3 + 2 + 2 + 2 + 2 makes the same twelve columns
    // as the first.
    out << "</tr>\n<tr><th></th><th class=\"text\" colspan=\"3\"></th><th colspan=\"2\">"
        << escaped(tr("Marked")) << "</th><th colspan=\"2\">" << escaped(tr("Top third"))
        << "</th><th colspan=\"2\">" << escaped(tr("Bottom third")) << "</th><th colspan=\"2\"></th></tr>\n";
    for (const auto& [record, q] : t.questions) writeQuestionRow(record, q, out);
    out << "</table>\n</div>\n";
    // The number of attempts in the note comes from the constant attemptsForFlags, so the text
    // follows if that is changed.
    writeLegend(
        out,
        {{trMark("Tries"), trMark("the attempts at the question")},
         {trMark("Facility"), trMark("the mean score as a share of the range -100..100: 100% when all "
                                     "were right, 50% for a mean of 0")},
         {trMark("SD"), trMark("the spread of the scores, as a share of the range")},
         {trMark("Guess"), trMark("the facility of one who marks as many answers as are correct, at "
                                  "random")},
         {trMark("Int. w., Eff. w."),
          trMark("the weight meant (100%, shared by the questions of a test) and the question's actual share "
                 "in the spread of the tests' totals")},
         {trMark("Discr."), trMark("discrimination: the correlation of the score with the rest of the test; "
                                   "from 30%: good, below 0: the weak did better")},
         {trMark("D. eff."), trMark("discriminative efficiency: Discr. against the most these scores "
                                    "allow")},
         {trMark("Up-low"), trMark("the top third's mean score minus the bottom third's, as a share of "
                                   "the range")},
         {trMark("Marked, Top third, Bottom third"),
          trMark("how many marked the answer ($ correct, ? not) and their share, of everyone and of "
                 "the best and the weakest third by final rating")}},
        trf("Figures in %. A question is flagged once it has {1} attempts; with fewer, the flags would "
            "mostly report chance. The README gives every formula.",
            attemptsForFlags));
    out << "</div>\n";
}

// The table of each test, folded away until opened: a row for each of the
// latest tests, a column for each question by its record; the box scrolls
// across when the columns are more than the page is wide.
void writeTests(const TopicStats& t, std::ostream& out) {
    // The heading and every row go through this one list, which keeps each score under its own
    // question even though the tests did not all ask the same ones.
    const std::vector<int> records = testTableRecords(t);
    const long shown = static_cast<long>(t.keptTests.size());
    // A details element opens and closes without a script, which the page's own policy would
    // refuse.
    out << "<details class=\"tests\"><summary>"
        << escaped(trn("Each test: its rating and its score on each question ({1} test)",
                       "Each test: its rating and its score on each question ({1} tests)", shown))
        << "</summary>\n<p class=\"quiet\">";
    // The total is not stored but added up: 200 tests shown and 50 not kept read as the latest 200
    // of 250.
    if (t.testsNotKept)
        out << escaped(trf("The latest {1} of {2} tests; every one of them as CSV with --grades.", shown,
                           shown + t.testsNotKept))
            << " ";
    out << escaped(tr("Scores -100 to 100 by the question's record; a dash where the test did not ask it."))
        << "</p>\n<div class=\"wide\"><table class=\"tests\">\n<tr><th class=\"text\">"
        << escaped(tr("Surname")) << "</th><th class=\"text\">" << escaped(tr("Group"))
        << "</th><th class=\"text\">" << escaped(tr("Faculty")) << "</th><th>" << escaped(tr("Date"))
        << "</th><th>" << escaped(tr("Rating")) << "</th>";
    for (int record : records) out << "<th>*" << record << "</th>";
    out << "</tr>\n";
    for (const TestScores& test : t.keptTests) {
        // Of the clock only the first five characters are shown, so "10:32:07" becomes "10:32". A
        // shorter or empty clock is harmless, as substr from 0 takes what there is.
        const TestTime when = splitTestTime(test.time);
        out << "<tr><td class=\"text\">" << escaped(test.surname) << "</td><td class=\"text\">"
            << escaped(test.group) << "</td><td class=\"text\">" << escaped(test.faculty) << "</td><td>"
            << escaped(when.date) << " " << escaped(when.clock.substr(0, 5)) << "</td><td>" << test.rating
            << "</td>";
        for (int record : records) {
            // An empty text stands for a question this test did not ask, which is not the same as
            // a score of 0. It has to be handled first, because front() below needs at least one
            // character.
            const std::string score = scoreCell(test, record);
            if (score.empty())
                out << "<td class=\"none\">&ndash;</td>";
            else
                out << "<td" << (score.front() == '-' || score == "0" ? " class=\"low\"" : "") << ">"
                    << escaped(score) << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table></div>\n</details>\n";
}

// Writes one topic's section, under the id that the links at the top of the page point to. Summary
// and charts are written in any case, and manage without data; groups, questions and tests get no
// heading when there are none.
void writeTopic(const TopicStats& t, std::ostream& out) {
    out << "<section class=\"topic\" id=\"" << anchorOf(t) << "\">\n<h2>" << escaped(t.file) << " &mdash; "
        << escaped(t.title) << "</h2>\n";
    writeSummary(t, out);
    out << "<div class=\"charts\">\n";
    writeHistogram(t, out);
    writeItemChart(t, out);
    out << "</div>\n";
    if (!t.groups.empty()) {
        out << "<h3>" << escaped(tr("Groups")) << "</h3>\n<table>\n<tr><th class=\"text\">"
            << escaped(tr("Group")) << "</th><th>" << escaped(tr("Tests")) << "</th><th>"
            << escaped(tr("Mean rating")) << "</th></tr>\n";
        for (const auto& [name, g] : t.groups)
            out << "<tr><td class=\"text\">" << escaped(name) << "</td><td>" << g.tests << "</td><td>"
                << cell(g.mean()) << "</td></tr>\n";
        out << "</table>\n";
    }
    if (!t.questions.empty()) writeQuestions(t, out);
    if (!t.keptTests.empty()) writeTests(t, out);
    out << "</section>\n";
}

}  // namespace

// The journal's name, the filter and the topics' texts all pass through escaped() on their way
// out; only the constant head and style sheet are written as they are.
void writeStatsHtml(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out) {
    // The page says which language its texts came out in.
    // TRANSLATORS: the language code of the statistics page (<html lang="en">): this catalog's own.
    const std::string language = tr("en");
    // The head's constant part goes before the title, so the browser has read the character set by
    // the time it meets the journal's name.
    out << "<!DOCTYPE html>\n<html lang=\"" << escaped(language) << "\">\n<head>\n"
        << pageHead << "<title>" << escaped(trf("Test statistics: {1}", heading.journal)) << "</title>\n"
        << styleSheet << "</head>\n<body>\n<header>\n";
    out << "<h1>" << escaped(trf("Test statistics: {1}", heading.journal)) << "</h1>\n";
    out << "<p class=\"where\">" << escaped(readingText(stats, heading)) << "</p>\n";
    out << "<p class=\"when\">" << escaped(periodText(stats)) << "</p>\n";
    if (auto f = filterText(heading.filter); !f.empty())
        out << "<p>" << escaped(trf("Selected: {1}", f)) << "</p>\n";
    // With one topic the list would have a single link to the section right below it, so it is
    // left out.
    if (stats.topics.size() > 1) {
        out << "<nav><ul>";
        for (const TopicStats& t : stats.topics)
            out << "<li><a href=\"#" << anchorOf(t) << "\">" << escaped(t.file) << " &mdash; "
                << escaped(t.title) << "</a> (" << escaped(trn("{1} test", "{1} tests", t.rated()))
                << ")</li>";
        out << "</ul></nav>\n";
    }
    out << "</header>\n";
    // Same order as in the list of links above, since both walk stats.topics.
    for (const TopicStats& t : stats.topics) writeTopic(t, out);
    out << "</body>\n</html>\n";
}

}  // namespace testoria

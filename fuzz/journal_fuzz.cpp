// The journal's reader and the statistics on any JOURNAL.CSV: every line is
// a row or named as left out, every figure within its range, and each of the
// three outputs is written, never a crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "fuzz_content_dir.h"
#include "results/journal_columns.h"
#include "stats/journal_statistics.h"
#include "stats/stats_output.h"

using namespace testoria;

namespace {

void within(const std::optional<double>& v, double low, double high) {
    constexpr double slack = 1e-9;
    if (v && (!std::isfinite(*v) || *v < low - slack || *v > high + slack)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzContentDir dir;
    dir.write(journalFileName, data, size);
    std::ostringstream err;
    auto stats = computeStatistics(dir.path() / journalFileName, {}, &err);
    if (!stats) std::abort();
    if (stats->reading.rows + stats->reading.leftOut > stats->reading.lines) std::abort();
    for (const TopicStats& t : stats->topics) {
        within(t.mean(), -100, 100);
        within(t.median(), -100, 100);
        for (const auto& [record, q] : t.questions) {
            within(q.facility(), 0, 100);
            within(q.discrimination(), -100, 100);
            within(q.upperLower(), -100, 100);
            for (int i = 0; i < q.answerCount; ++i) within(q.answers[i].markedPercent(), 0, 100);
            q.flags();
        }
    }
    std::ostringstream out;
    StatsHeading heading{journalFileName, {}};
    writeStatsText(*stats, heading, out);
    writeStatsCsv(*stats, out, excelCsv);
    writeStatsHtml(*stats, heading, out);
    return 0;
}

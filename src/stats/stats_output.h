// The three forms of `testoria --stats`: a table for an 80-column terminal,
// CSV for a spreadsheet, and one self-contained HTML page (no script, no
// request leaves it: the histograms and bars are inline SVG; it prints well).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "stats/journal_statistics.h"
#include "text/csv.h"

namespace testoria {

// What the output says it was made from: the journal's name and the filter.
struct StatsHeading {
    std::string journal;
    StatsFilter filter;
};

void writeStatsText(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out);
void writeStatsCsv(const JournalStatistics& stats, std::ostream& out, const CsvStyle& style = plainCsv);
void writeStatsHtml(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out);

// A figure with one decimal ("41.3", "-2.0"), the decimal mark given; "" for none.
std::string figureText(const std::optional<double>& value, char decimalMark = '.');
// `utf8` cut to `columns` characters (each character one column).
std::string fitColumns(std::string_view utf8, std::size_t columns);
// The characters of `utf8`; `utf8` with blanks after it up to `columns`.
std::size_t columnsOf(std::string_view utf8);
std::string padColumns(std::string_view utf8, std::size_t columns);

}  // namespace testoria

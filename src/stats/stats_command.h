// `testoria --stats [DIR]`: the statistics of DIR/JOURNAL.CSV on standard
// output, as a table, CSV or an HTML page; or, with --grades, the table of
// each test as CSV.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "stats/journal_statistics.h"
#include "text/csv.h"

namespace testoria {

enum class StatsFormat { text, csv, html };

struct StatsRequest {
    std::filesystem::path directory = ".";
    StatsFilter filter;
    StatsFormat format = StatsFormat::text;
    CsvStyle csvStyle = plainCsv;
    // Instead of the figures, the table of each test as CSV.
    bool testTable = false;
};

// Returns the exit status: 0 when every line was read, 1 when some were left
// out (each named on `err`), 2 when the journal cannot be read.
int runStatistics(const StatsRequest& request, std::ostream& out, std::ostream& err);

}  // namespace testoria

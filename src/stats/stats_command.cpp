#include "stats/stats_command.h"

#include <ostream>

#include "console/text_files.h"
#include "messages/translate.h"
#include "results/journal_columns.h"
#include "stats/stats_output.h"
#include "text/exit_status.h"

namespace testoria {

int runStatistics(const StatsRequest& request, std::ostream& out, std::ostream& err) {
    const auto path = TextFiles(request.directory).resolve(journalFileName);
    std::string why;
    StatsReading reading;
    if (request.testTable)
        reading.testsToKeep = allTests;
    else if (request.format == StatsFormat::html)
        reading.testsToKeep = testsOnThePage;
    auto stats = computeStatistics(path, request.filter, &err, &why, reading);
    if (!stats) {
        err << trf("{1}: error: {2}", path.string(), trf("cannot read the journal: {1}", why)) << "\n";
        return exitUnreadable;
    }
    std::error_code ec;
    const auto folder = std::filesystem::absolute(path, ec).parent_path();
    StatsHeading heading{path.filename().string(), request.filter, ec ? std::string() : folder.string()};
    if (request.testTable) {
        writeTestTableCsv(*stats, out, request.csvStyle);
        return stats->reading.leftOut ? exitError : exitSuccess;
    }
    switch (request.format) {
        case StatsFormat::text:
            writeStatsText(*stats, heading, out);
            break;
        case StatsFormat::csv:
            writeStatsCsv(*stats, out, request.csvStyle);
            break;
        case StatsFormat::html:
            writeStatsHtml(*stats, heading, out);
            break;
    }
    return stats->reading.leftOut ? exitError : exitSuccess;
}

}  // namespace testoria

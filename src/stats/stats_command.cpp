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
    auto stats = computeStatistics(path, request.filter, &err, &why);
    if (!stats) {
        err << trf("{1}: error: {2}", path.string(), trf("cannot read the journal: {1}", why)) << "\n";
        return exitUnreadable;
    }
    std::error_code ec;
    const auto folder = std::filesystem::absolute(path, ec).parent_path();
    StatsHeading heading{path.filename().string(), request.filter, ec ? std::string() : folder.string()};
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

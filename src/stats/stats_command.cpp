#include "stats/stats_command.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "console/text_files.h"
#include "messages/translate.h"
#include "results/journal_columns.h"
#include "stats/scratch_file.h"
#include "stats/stats_output.h"
#include "stats/test_table_spill.h"
#include "text/exit_status.h"

namespace testoria {

namespace {

void cannotKeepTable(std::ostream& err, const std::string& folder, const std::string& problem) {
    err << "testoria: "
        << trf("cannot keep the table of each test in a temporary file in {1}: {2}", folder, problem) << "\n";
}

// Whether everything written to `out` got there; the reason on `err` if not
// (the error of the write that failed, which nothing since has undone), so
// that a full disk never passes for a whole table.
bool outputWritten(std::ostream& out, std::ostream& err) {
    if (out) {
        errno = 0;
        out.flush();
        if (out) return true;
    }
    const int error = errno;
    err << "testoria: " << tr("cannot write to standard output")
        << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return false;
}

}  // namespace

int runStatistics(const StatsRequest& request, std::ostream& out, std::ostream& err) {
    const auto path = TextFiles(request.directory).resolve(journalFileName);
    std::string why;
    StatsReading reading;
    // The table of each test is held on disk while the journal is read, so
    // the memory stays the same however many tests it has.
    ScratchFile scratch;
    std::unique_ptr<TestTableSpill> table;
    if (request.testTable) {
        scratch = openScratchFile();
        if (scratch.fd < 0) {
            cannotKeepTable(err, scratch.folder, scratch.problem);
            return exitError;
        }
        table = std::make_unique<TestTableSpill>(scratch.fd);
        reading.table = table.get();
        reading.figures = false;
    } else if (request.format == StatsFormat::html) {
        reading.testsToKeep = testsOnThePage;
    }
    auto stats = computeStatistics(path, request.filter, &err, &why, reading);
    if (!stats) {
        err << trf("{1}: error: {2}", path.string(), trf("cannot read the journal: {1}", why)) << "\n";
        return exitUnreadable;
    }
    std::error_code ec;
    const auto folder = std::filesystem::absolute(path, ec).parent_path();
    StatsHeading heading{path.filename().string(), request.filter, ec ? std::string() : folder.string()};
    if (table) {
        if (!table->ok() || !writeTestTableCsv(*stats, *table, out, request.csvStyle)) {
            cannotKeepTable(err, scratch.folder, table->problem());
            return exitError;
        }
    } else {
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
    }
    if (!outputWritten(out, err)) return exitError;
    return stats->reading.leftOut ? exitError : exitSuccess;
}

}  // namespace testoria

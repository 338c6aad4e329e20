/*
 * Counts the records still waiting to be appended to a file and reports them in one line.
 * noteKeptRecords takes its number from keptRecordCount, which resolves the target once and asks
 * two working folders about it.
 */
#include "report/kept_records_note.h"

#include <ostream>

#include "console/kept_appends.h"
#include "console/working_folder.h"
#include "messages/translate.h"

namespace testoria {

int keptRecordCount(const std::filesystem::path& file) {
    const auto target = keptAppendTarget(file);
    const std::filesystem::path group = groupWorkingFolder(target.parent_path()), own = usualWorkingFolder();
    int count = keptAppendCount(group, target);
    std::error_code ec;
    // One folder reached by two paths must count once. This overload returns false on an error
    // instead of throwing, so a failed comparison still adds the user's own folder.
    if (!std::filesystem::equivalent(group, own, ec)) count += keptAppendCount(own, target);
    return count;
}

void noteKeptRecords(const std::filesystem::path& file, std::ostream& err) {
    const int count = keptRecordCount(file);
    if (count == 0) return;
    err << trn("{2}: {1} record is not in the file yet: a station could not have the file's lock in time and "
               "keeps it; the next station to start or to write appends it",
               "{2}: {1} records are not in the file yet: a station could not have the file's lock in time "
               "and "
               "keeps them; the next station to start or to write appends them",
               count, file.string())
        << "\n";
}

}  // namespace testoria

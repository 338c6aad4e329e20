// The results journal: JOURNAL.CSV beside PROTOCOL.QZ, UTF-8 and RFC 4180
// (the columns: results/journal_columns.h). One row per question answered
// and one per end of a test, each appended on its own, all or nothing under
// the lock, and on disk before the screen that follows. The header line is
// written when the file is new or empty.
//
// The journal stands beside the protocol and never in the station's way: a
// row that cannot be written is dropped without a sign on the screen or a
// sound (the protocol record, which the final screen warns about, is the
// one the supervisor must not lose).
#pragma once

#include <array>
#include <string>

#include "results/journal_columns.h"

namespace testoria {

using JournalFields = std::array<std::string, journalColumnCount>;

// One row as it stands in the file: the fields, then CR LF.
std::string journalLine(const JournalFields& fields);
// The header line, CR LF included.
std::string journalHeaderLine();

}  // namespace testoria

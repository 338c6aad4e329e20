// `testoria --report`: PROTOCOL.QZ as CSV in UTF-8 for a spreadsheet.
// One row per record: date (ISO), time, surname, group, faculty, rating and
// the whole record, so nothing the record held is lost. Lines that are not
// well-formed records are named on the error stream and left out.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "text/csv.h"

namespace testoria {

struct ProtocolRecord {
    std::string date;     // YYYY-MM-DD
    std::string time;     // HH:MM:SS
    std::string surname;  // the texts below in CP866, as recorded
    std::string group;    // the leading run of digits of group and faculty
    std::string faculty;  // the rest of it
    int rating = 0;
};

// One line of PROTOCOL.QZ without its line end; nothing when malformed, with
// the reason in `why`.
std::optional<ProtocolRecord> parseProtocolRecord(std::string_view line, std::string* why = nullptr);

// Writes the CSV of the protocol file at `path` to `out`, in `style`; problems
// go to `err` as "FILE:LINE: what". A record's group and faculty come from
// the journal at `journal` where it holds the same test, else the group is
// the record's leading digits and the faculty the rest. Returns the exit
// status: 0 when every line was a record, 1 when some were left out, 2 when
// the file cannot be read.
int writeProtocolReport(const std::string& path, std::ostream& out, std::ostream& err,
                        const std::filesystem::path& journal = {}, const CsvStyle& style = plainCsv);

}  // namespace testoria

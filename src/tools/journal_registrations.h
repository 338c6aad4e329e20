// The registrations of finished tests as the journal holds them, so that
// `--report` can tell a record's group from its faculty: the protocol record
// runs the two together ("9А" and "ШКОЛА" become "9АШКОЛА"), the journal
// keeps each in its own column.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tools/protocol_report.h"

namespace testoria {

struct Registration {
    std::string group, faculty;  // UTF-8
};

class JournalRegistrations {
public:
    // The end rows of the journal at `path` whose test wrote its protocol
    // record; none when there is no journal.
    explicit JournalRegistrations(const std::filesystem::path& path);

    // The group and faculty of the test `record` is of: an end row of the
    // same date, surname, group and faculty run together and rating, written
    // at the record's time or up to a few seconds after it (the station
    // writes the end row right after the record). Each row serves one record.
    std::optional<Registration> take(const ProtocolRecord& record);

private:
    struct Candidate {
        int seconds;  // of the day
        Registration registration;
        bool taken = false;
    };
    // date, surname, group and faculty run together, rating
    using Key = std::tuple<std::string, std::string, std::string, int>;
    std::map<Key, std::vector<Candidate>> rows_;
};

}  // namespace testoria

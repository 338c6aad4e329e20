// The registrations of finished tests as the journal holds them, so that
// `--report` can tell a record's group from its faculty: the protocol record
// runs the two together ("9А" and "ШКОЛА" become "9АШКОЛА"), the journal
// keeps each in its own column.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace testoria {

struct Registration {
    std::string group, faculty;  // UTF-8
};

// A finished test as a protocol record holds it: the texts in CP866, as
// recorded, group and faculty run together.
struct RecordedTest {
    std::string_view date;  // YYYY-MM-DD
    std::string_view time;  // HH:MM:SS
    std::string_view surname;
    std::string_view groupAndFaculty;
    int rating = 0;
};

class JournalRegistrations {
public:
    // The end rows of the journal at `path` whose test wrote its protocol
    // record; none when there is no journal.
    explicit JournalRegistrations(const std::filesystem::path& path);

    // The group and faculty of the test: an end row of the same date,
    // surname, group and faculty run together and rating, written at the
    // record's time or up to a few seconds after it (the station writes the
    // end row right after the record). Each row serves one record.
    std::optional<Registration> take(const RecordedTest& test);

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

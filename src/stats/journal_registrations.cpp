/*
 * Loads the journal's end rows once, at construction, into a map keyed by date, surname, joined
 * group and faculty, and rating, and then gives protocol records their group and faculty apart.
 * take() turns the record's CP866 texts into UTF-8 to look up the key, and marks the row it picks
 * as taken.
 */
#include "stats/journal_registrations.h"

#include "stats/journal_reader.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// An end row follows its record within this many seconds.
constexpr int mostSecondsAfterRecord = 5;

// "HH:MM:SS" as seconds of the day; -1 when it is not a time.
int secondsOfDay(std::string_view hhmmss) {
    if (hhmmss.size() < 8 || hhmmss[2] != ':' || hhmmss[5] != ':') return -1;
    auto two = [&](std::size_t at) {
        const char a = hhmmss[at], b = hhmmss[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || m < 0 || s < 0) return -1;
    return h * 3600 + m * 60 + s;
}

}  // namespace

JournalRegistrations::JournalRegistrations(const std::filesystem::path& path) {
    JournalReadOptions options;
    options.endRowsOnly = true;
    readJournal(path, options, [&](const JournalRow& r) {
        if (!r.protocolWritten) return;
        std::string_view time = r[timeColumn];
        // Ten characters of date, a separator and eight of time; anything shorter cannot be
        // matched.
        if (time.size() < 19) return;
        const int seconds = secondsOfDay(time.substr(11, 8));
        if (seconds < 0) return;
        Key key{std::string(time.substr(0, 10)), std::string(r[surnameColumn]),
                std::string(r[groupColumn]) + std::string(r[facultyColumn]), r.rating};
        rows_[key].push_back({seconds, {std::string(r[groupColumn]), std::string(r[facultyColumn])}});
    });
}

std::optional<Registration> JournalRegistrations::take(const RecordedTest& test) {
    Key key{std::string(test.date), cp866ToUtf8(test.surname), cp866ToUtf8(test.groupAndFaculty),
            test.rating};
    auto it = rows_.find(key);
    if (it == rows_.end()) return std::nullopt;
    const int seconds = secondsOfDay(test.time);
    Candidate* best = nullptr;
    for (Candidate& c : it->second) {
        const int after = c.seconds - seconds;
        if (c.taken || after < 0 || after > mostSecondsAfterRecord) continue;
        // With free rows 1 and 4 seconds after the record, the one at 1 is chosen; a second record
        // of the same key and time then gets the other.
        if (!best || c.seconds < best->seconds) best = &c;
    }
    if (!best) return std::nullopt;
    best->taken = true;
    return best->registration;
}

}  // namespace testoria

/*
 * Turns the lines of a protocol file into CSV rows. writeProtocolReport reads the whole file,
 * writes the header, then hands each line that is not empty to parseProtocolRecord, which checks
 * fixed positions from the left and looks for the rating from the right. A matching journal row,
 * when there is one, replaces the split of group and faculty made at the leading digits. Texts
 * stay in CP866, one byte a character, until a row is written.
 */
#include "report/protocol_report.h"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "console/file_opening.h"
#include "messages/error_text.h"
#include "messages/translate.h"
#include "stats/journal_registrations.h"
#include "text/cp866.h"
#include "text/exit_status.h"
#include "text/line_ends.h"
#include "text/station_error.h"

namespace testoria {

namespace {

// An empty text is refused, so a true result means at least one digit. The cast is needed because
// CP866 letters may be negative as char, which isdigit must not be given.
bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::optional<ProtocolRecord> parseProtocolRecord(std::string_view line, std::string* why) {
    // The reason is stored untranslated, only marked for translation; writeProtocolReport
    // translates it when it prints the line.
    auto fail = [&](const char* reason) -> std::optional<ProtocolRecord> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // MM-DD-YYYYHH:MM:SS/surname/groupfaculty±rating/
    if (line.size() < 19 || line[2] != '-' || line[5] != '-' || line[12] != ':' || line[15] != ':' ||
        line[18] != '/')
        return fail(trMark("no date and time at the start of the record"));
    // The year ends at index 9 and the hour starts at 10 with nothing between them:
    // 12-21-198714:05:09 gives 1987 and 14.
    std::string_view month = line.substr(0, 2), day = line.substr(3, 2), year = line.substr(6, 4);
    std::string_view hh = line.substr(10, 2), mm = line.substr(13, 2), ss = line.substr(16, 2);
    if (!digits(month) || !digits(day) || !digits(year) || !digits(hh) || !digits(mm) || !digits(ss))
        return fail(trMark("the date or time is not made of digits"));
    if (line.back() != '/') return fail(trMark("the record does not end with '/'"));
    // Drops the 19 leading characters and the closing '/'. In a line of exactly 19 characters the
    // length wraps round to a huge value, but substr from the end still yields an empty view, and
    // the surname check below refuses it.
    std::string_view rest = line.substr(19, line.size() - 20);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0) return fail(trMark("no surname between '/' marks"));
    std::string_view surname = rest.substr(0, slash);
    std::string_view tail = rest.substr(slash + 1);
    if (tail.find('/') != std::string_view::npos) return fail(trMark("more '/' marks than a record has"));
    // The rating is the last run of digits, so a faculty may hold digits too: "ФИЗ 2 100" gives
    // 100 and leaves "ФИЗ 2". The character before the run must exist, since it carries the sign.
    std::size_t end = tail.size();
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(tail[start - 1]))) --start;
    if (start == end || start == 0 || (tail[start - 1] != ' ' && tail[start - 1] != '-'))
        return fail(trMark("no rating before the closing '/'"));
    std::string_view ratingDigits = tail.substr(start);
    // Checked before the conversion, so that a long run of digits cannot make std::stoi throw.
    if (ratingDigits.size() > 3) return fail(trMark("the rating has more than three digits"));
    int rating = std::stoi(std::string(ratingDigits));
    // The separator doubles as the sign: "ФИЗ 67" is 67, "ФИЗ-12" is -12.
    if (tail[start - 1] == '-') rating = -rating;
    if (rating < -100 || rating > 100) return fail(trMark("the rating lies outside -100..100"));
    std::string_view groupAndFaculty = tail.substr(0, start - 1);
    if (groupAndFaculty.empty()) return fail(trMark("no group and faculty"));
    // Stays 0 when the text starts with a letter, which leaves the group empty; a text of digits
    // alone leaves the faculty empty instead.
    std::size_t groupEnd = 0;
    while (groupEnd < groupAndFaculty.size() &&
           std::isdigit(static_cast<unsigned char>(groupAndFaculty[groupEnd])))
        ++groupEnd;

    ProtocolRecord r;
    r.date = std::string(year) + "-" + std::string(month) + "-" + std::string(day);
    r.time = std::string(hh) + ":" + std::string(mm) + ":" + std::string(ss);
    r.surname = std::string(surname);
    r.group = std::string(groupAndFaculty.substr(0, groupEnd));
    r.faculty = std::string(groupAndFaculty.substr(groupEnd));
    r.rating = rating;
    return r;
}

int writeProtocolReport(const std::string& path, std::ostream& out, std::ostream& err,
                        const std::filesystem::path& journal, const CsvStyle& style) {
    std::string data;
    // The file is read before anything goes to `out`, so an unreadable one leaves no header
    // behind.
    try {
        data = readRegularFile(path, path);
    } catch (const StationError& e) {
        err << trf("{1}: error: {2}", path, trf("cannot read the protocol file: {1}", describe(e))) << "\n";
        return exitUnreadable;
    }
    // One object serves the whole loop, because a journal row taken for one record must not serve
    // a later one.
    JournalRegistrations registrations(journal);

    const char sep = style.separator;
    if (style.byteOrderMark) out << byteOrderMark;
    out << "date" << sep << "time" << sep << "surname" << sep << "group" << sep << "faculty" << sep
        << "rating" << sep << "record\r\n";
    // Set to exitError by a malformed line and never set back; the good rows before and after it
    // are still written.
    int status = exitSuccess;
    // Lines split as the station splits every file; a Ctrl-Z that an old
    // program left where the file ended is passed over with a word, since
    // records appended after it are records all the same.
    forEachLine(data, false, [&](long lineNumber, std::string_view text) {
        std::string line(text);
        if (const auto z = line.find(ctrlZ); z != std::string::npos) {
            err << path << ":" << lineNumber << ": "
                << tr("a Ctrl-Z (end of file for older programs) passed over; the records after it are "
                      "read too")
                << "\n";
            // Removes every Ctrl-Z in the line, though the note above is given once. A line that
            // held nothing else is then empty and skipped without changing the status.
            line.erase(std::remove(line.begin(), line.end(), ctrlZ), line.end());
        }
        if (line.empty()) return;
        std::string why;
        auto record = parseProtocolRecord(line, &why);
        if (!record) {
            err << path << ":" << lineNumber << ": " << trf("{1}; line left out", tr(why.c_str())) << "\n";
            status = exitError;
            return;
        }
        // The journal keeps group and faculty apart; without it, the group is
        // the leading digits.
        Registration split{cp866ToUtf8(record->group), cp866ToUtf8(record->faculty)};
        // The record does not show where the group ends, so the journal is asked with both joined:
        // "9А" with "ШКОЛА" and "9" with "АШКОЛА" give the same text.
        const std::string groupAndFaculty = record->group + record->faculty;
        if (auto fromJournal = registrations.take(
                {record->date, record->time, record->surname, groupAndFaculty, record->rating}))
            split = *fromJournal;
        // Date, time and rating hold only digits, '-' and ':', so they go out as they are; the
        // texts may contain the separator and pass through csvField.
        out << record->date << sep << record->time << sep << csvField(cp866ToUtf8(record->surname), sep)
            << sep << csvField(split.group, sep) << sep << csvField(split.faculty, sep) << sep
            << record->rating << sep << csvField(cp866ToUtf8(line), sep) << "\r\n";
    });
    return status;
}

}  // namespace testoria

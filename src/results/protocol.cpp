/*
 * Builds one text record from a finished test, appends it to the protocol file and later tells on
 * screen if that went wrong. appendProtocolRecord clears protocolProblem and protocolKept, then
 * sets at most one of them: the reason of a failure, or the mark that the record waits.
 * showProtocolWarning decides by those two fields alone, so it must run after the append it
 * reports on.
 */
#include "results/protocol.h"

#include <string>

#include "console/open_file.h"
#include "results/journal_columns.h"
#include "state/guarded.h"
#include "text/cp866.h"
#include "text/station_error.h"

namespace testoria {

namespace {

constexpr int warningRow = 13, reasonRow = 14, warningColumn = 5;

// Why the record was not written, short and in the supervisor's language.
std::string problemText(const StationError& e) {
    std::string reason;
    switch (e.number()) {
        case errors::permissionDenied:
            reason = "запись в файл запрещена"_cp866;
            break;
        case errors::diskFull:
            reason = "диск переполнен"_cp866;
            break;
        case errors::pathAccessError:
        case errors::pathNotFound:
            reason = "файл недоступен"_cp866;
            break;
        default:
            reason = "ошибка записи"_cp866;
            break;
    }
    return std::string(protocolFileName) + ": " + reason + " (ошибка "_cp866 + std::to_string(e.number()) +
           ")";
}

}  // namespace

std::string protocolRecord(std::string_view dateAndTime, const StudentRegistration& student,
                           const Rating& rating) {
    // Only the rating's own first character, a space or a minus, parts it from the faculty, and
    // nothing parts faculty from group: 101, ХИМ and -100 give "101ХИМ-100/".
    return std::string(dateAndTime) + "/" + student.surname + "/" + student.groupNumber + student.faculty +
           rating.ratingText + "/";
}

void appendProtocolRecord(Station& st) {
    guarded(st, [&] {
        State& s = st.state;
        Console& c = st.console;
        s.protocolProblem.clear();
        s.protocolKept = false;
        try {
            OpenFile protocol(c, protocolFileName, protocolFileNumber, FileMode::append);
            std::string when = c.dateText();  // the date first, then the time, as the record reads
            when += c.timeText();
            c.writeFileText(protocolFileNumber, protocolRecord(when, s.registration, s.rating));
            c.writeFileLineEnd(protocolFileNumber);
            // The record reaches the disk here, or waits in the working
            // folder while another station holds the file.
            s.protocolKept = !protocol.close();
        } catch (const StationError& e) {
            // The reason is stored before the error goes on to guarded, because the final screen
            // reads it later.
            s.protocolProblem = problemText(e);
            throw;
        }
    });
}

void showProtocolWarning(Station& st) {
    Console& c = st.console;
    if (st.state.protocolKept) {
        c.moveCursor(warningRow, warningColumn);
        c.writeText("Результат ещё не записан в протокол: файл занят другой станцией."_cp866);
        c.moveCursor(reasonRow, warningColumn);
        c.writeText("Он сохранён и будет дописан, как только файл освободится."_cp866);
        return;
    }
    if (st.state.protocolProblem.empty()) return;
    c.moveCursor(warningRow, warningColumn);
    c.writeText("ВНИМАНИЕ! Результат НЕ ЗАПИСАН в протокол. Запишите его вручную."_cp866);
    c.moveCursor(reasonRow, warningColumn);
    // From column 5 there is room for 75 characters up to column 79, and CP866 has one byte per
    // character, so the cut never splits a letter.
    c.writeText(st.state.protocolProblem.substr(0, 80 - warningColumn));
}

void appendKeptRecords(Station& st) {
    for (const char* name : {protocolFileName, journalFileName}) {
        // The try sits inside the loop so that a failure on the protocol does not keep the journal
        // from its turn.
        try {
            st.console.files().appendKept(name);
        } catch (const std::exception&) {
            // Kept still, for the next append or start.
        }
    }
}

}  // namespace testoria

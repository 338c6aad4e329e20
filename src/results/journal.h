// The results journal: JOURNAL.CSV beside PROTOCOL.QZ, UTF-8 and RFC 4180
// (the columns: results/journal_columns.h). One row per question answered
// and one per end of a test, each appended on its own through the console's
// append (one write under the lock, on disk when the file closes), before
// the screen that follows. The header line is written when the file is new
// or empty. A row that cannot have the file's lock in time is kept in the
// working folder and appended, in its place, before the next one.
//
// The journal stands beside the protocol and never in the station's way: it
// changes no screen, sound or wait, and a row that cannot be written is
// dropped without a sign (the protocol record, which the final screen warns
// about, is the one the supervisor must not lose; it is written first).
#pragma once

#include <array>
#include <string>

#include "console/clock.h"
#include "results/journal_columns.h"
#include "state/shown_question.h"
#include "state/station.h"

namespace testoria {

using JournalFields = std::array<std::string, journalColumnCount>;

// One row as it stands in the file: the fields, then CR LF.
std::string journalLine(const JournalFields& fields);
// The header line, CR LF included.
std::string journalHeaderLine();
// "2026-12-24T10:15:42+03:00".
std::string journalTime(const WallClock& w);
// An id no other test shares, on any station or after any restart: the
// host, the process, the start time, the test's count in the process and 64
// random bits.
std::string newJournalTestId(const WallClock& start);

// How one question of the test went, beside what was shown of it.
struct AnsweredQuestion {
    int questionNumber = 0;  // its number in the test, 1 the first
    int score = 0;           // its rating, -100 to 100
    double seconds = 0;      // the time the answer entry took
    bool timedOut = false;   // the entry ended when the time ran out
};

// The columns of a question row that tell of the question (question to
// timed_out, answer_1 to answer_9): from the question as it was shown and
// marked, and how it went.
void fillQuestionColumns(JournalFields& fields, const ShownQuestion& question,
                         const AnsweredQuestion& answered);

// A test begins for the journal once its question set is ready.
void beginJournalTest(Station& st);
// The row of the question just checked.
void appendJournalQuestion(Station& st, const ShownQuestion& question, const AnsweredQuestion& answered);
// The end row of the test under way, if one is; the test is then over for
// the journal.
void appendJournalEnd(Station& st, TestEnding ending, bool protocolWritten);

}  // namespace testoria

// One question of a test, read from the working file (file 2, held open by
// the test run): its text or one wording of its wording group in the work
// area, its answers shuffled below it as "-" and up to 74 characters each,
// then the status line. Leaves the question shown in st.state.question
// (state/shown_question.h: its record number, the lines of its text, the
// answers with their markers and places in the record, the first answer's
// row) for the answer entry, the checking and the journal; questionLine
// keeps the header of the next record, where the next call goes on.
//
// A record with more than nine answer lines shows the first nine; an empty
// answer line is an incorrect answer with no text. The last record of the
// working file without any answer line is no question: the work area is
// left clear and answerCount 0.
//
// The station and the content check read a record by the same steps: the
// station draws what they read, measureQuestion counts the rows it takes.
#pragma once

#include <cstddef>
#include <string>

#include "state/station.h"

namespace testoria {

// The answers shown, and the characters of each after its marker.
inline constexpr int mostAnswers = 9;
inline constexpr std::size_t answerRoom = 74;
// Question text and the wordings of larger groups start in column 2, a
// sole wording in column 3.
inline constexpr int textColumn = 2, soleWordingColumn = 3;

void presentQuestion(Station& st);
// Shows the record that begins with `header`, read last from the working
// file, as presentQuestion shows a question, and with wording `wording` of
// its group (2 up to the group's count; a group of one shows its only
// wording). Lowers abortFlag first; false when an error raised it (the trap
// armed).
bool presentRecord(Station& st, const std::string& header, int wording);
// Exchanges the answers (text and place) shown at places a and b, both
// round((answerCount - 1) * r + 1) counted from 1, answerCount times. The
// ends are picked half as often as the others.
void shuffleAnswers(Station& st);
// The wordings a group whose first line counts `count` can show, the one
// rule the station, the checker and the bank export follow: wording 1 alone
// when the count is 1, else wordings 2 to the count (2 alone for a count of
// 0 or 2), so wording 1 of a larger group never shows.
struct WordingRange {
    int first = 1, last = 1;
    bool holds(int wording) const { return wording >= first && wording <= last; }
};
inline WordingRange wordingsShown(int count) {
    return count == 1 ? WordingRange{1, 1} : WordingRange{2, count > 2 ? count : 2};
}
// The wording a group whose first line counts `count` wordings (not 1)
// shows for the random fraction r: round(count * r), halves to even, and
// wording 2 when that is below 2; always one of wordingsShown(count).
int chosenWording(int count, double r);
// With questionLine holding a group's first wording line ("#k..."): shows
// wording 1 when k is 1, else wording max(2, round(k * r)), or wording
// max(2, `wording`) when one is given, with its continuation lines, and
// returns with questionLine at the first answer line.
void showWording(Station& st, int wording = 0);

// The lines a question is read from: the working file's, one after the
// other. Past the last, readLine raises the error the file reader raises.
class QuestionLines {
public:
    virtual ~QuestionLines() = default;
    virtual void readLine(std::string& line) = 0;
    virtual bool atEnd() const = 0;
};
// The rows the question of the record whose header `line` holds takes as
// presentQuestion shows it, with wording `wording` of its group, read on
// from `lines` (`line` then holds the next header): the last row its answers
// reach, counted on past the screen's foot, and how many it shows. No answers
// when `line` is the closing line, or the record reads on into it first.
struct QuestionRows {
    int answers = 0;
    int lastRow = 0;
};
QuestionRows measureQuestion(QuestionLines& lines, std::string& line, int wording);

}  // namespace testoria

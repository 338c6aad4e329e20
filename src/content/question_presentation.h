// One question of a test, read from the working file (file 2, held open by
// the test run): its text or one wording of its wording group in the work
// area, its answers shuffled below it as "-" and up to 74 characters each,
// then the status line. Leaves answerText (markers included), answerCount
// and firstAnswerRow for the answer entry and the checking; questionLine
// keeps the header of the next record, where the next call goes on.
//
// A record with more than nine answer lines shows the first nine; an empty
// answer line is an incorrect answer with no text.
#pragma once

#include "state/station.h"

namespace testoria {

void presentQuestion(Station& st);
// Exchanges answerText elements a and b, both round((answerCount - 1) * r + 1),
// answerCount times. The ends are picked half as often as the others.
void shuffleAnswers(Station& st);
// With questionLine holding a group's first wording line ("#k..."): shows
// wording 1 when k is 1, else wording max(2, round(k * r)), with its
// continuation lines, and returns with questionLine at the first answer line.
void showWording(Station& st);

}  // namespace testoria

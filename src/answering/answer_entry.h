// Answer entry: the student moves a pointer over the answer lines with Up and
// Down, marks an answer with Right, erases a mark with Left and finishes with
// Enter, or the answer time runs out. The marks are left in the question's
// answerMark (state/shown_question.h), one for each answer row.
#pragma once

#include "state/station.h"

namespace testoria {

// Places for marks: a question shows at most nine answers.
inline constexpr int markPlaces = 9;

// The signs of an answer line as CP866 codes: the pointer in column 2, the
// student's mark in column 3; the checking puts the same mark before each
// correct answer.
inline constexpr char pointerSign = '\x1A';  // →
inline constexpr char markSign = '\xFB';     // √

// Answer rows the entry and the checking work on: answerCount kept to 1..9,
// so the pointer stays on a row and no mark is stored outside the nine places.
int answerRows(const ShownQuestion& q);

// Runs the entry of one question, from the cleared marks to Enter or the
// time-out; on return the arrow-key events and the answer-time tick are off.
void enterAnswers(Station& st);

// The arrow-key handlers installed by enterAnswers.
void movePointerUp(Station& st);
void movePointerDown(Station& st);
void markAnswer(Station& st);
void unmarkAnswer(Station& st);

}  // namespace testoria

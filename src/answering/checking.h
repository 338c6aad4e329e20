// Checking and rating one question: the correct answers are shown with a
// blinking √ in column 4, the student's marks are compared with them and the
// question is rated in the rating's questionScore, from -100 (every answer judged wrongly)
// to 100 (exactly the correct answers marked); 0 when nothing is marked.
#pragma once

#include "state/station.h"

namespace testoria {

// Shows the correct answers of the question on screen and puts its rating
// (rateMarks) in the rating's questionScore (state/rating.h).
void checkAnswers(Station& st);

// The rating of the student's marks on `q`: each answer row of the entry
// agrees when it is marked exactly if its answer is correct.
int rateMarks(const ShownQuestion& q);

// The rating of marks that agree with the answers' correctness `matches`
// times and disagree `mismatches` times, `marked` of them marked.
int questionRating(int matches, int mismatches, int marked);

}  // namespace testoria

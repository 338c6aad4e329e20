// The student's rating in the test under way: the score of the question just
// checked (checkAnswers, answering/checking.h), the sum of the scores, their
// average over the questions asked and its text as the screens show it
// (updateRating, main/exam.h). Read by the status line, the result prompt,
// the journal's rows, the protocol record and the final screen.
#pragma once

#include <string>

namespace testoria {

struct Rating {
    int questionScore = 0;  // -100 to 100
    long long scoreSum = 0;
    int averageRating = 0;   // scoreSum over the questions asked, halves to even
    std::string ratingText;  // averageRating as numberText writes it
};

}  // namespace testoria

// The exam, one student's test run: the topic choice, the question set drawn
// into the working file, then question by question the presentation, the
// answer entry, the checking, the running rating and the result prompt, which
// goes on by itself after resultWaitSeconds. Esc and the supervisor's code on a
// result prompt make that question the last. Leaves the final rating in
// ratingText and the working file closed.
#pragma once

#include "state/station.h"

namespace testoria {

void runTest(Station& st);

// Adds questionScore to scoreSum and sets averageRating (scoreSum over
// `questionNumber`, the questions asked so far, halves to the even
// neighbour) and ratingText.
void updateRating(Rating& rating, int questionNumber);

}  // namespace testoria

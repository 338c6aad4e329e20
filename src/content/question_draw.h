// The stratified draw of a test's questions: the numbers 1 to N are cut into
// `count` consecutive runs of nearly equal length and one number is drawn
// from each, so the numbers are distinct, increasing and spread over the
// whole file. Random numbers are taken in a fixed order (per run: one for
// lengthening it, one inside randomBetween), which tests rely on.
#pragma once

#include "state/station.h"

namespace testoria {

// lo + floor(r * (hi - lo + 1)) with one new r; lo when hi = lo - 1.
int randomBetween(Station& st, int lo, int hi);

// Fills drawnNumbers[1..count] and sets drawnCount to count. count must be
// 1 to 1000 (the room of drawnNumbers); N at least count gives distinct numbers.
void drawQuestionNumbers(Station& st, int questionCount, int count);

}  // namespace testoria

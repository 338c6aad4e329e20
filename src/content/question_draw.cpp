/*
 * Turns random fractions into the question numbers of a test: the draw moves a pair of bounds
 * upwards run by run and has one number picked uniformly between them.
 */
#include "content/question_draw.h"

#include <cmath>
#include <string>

#include "text/station_error.h"

namespace testoria {

int randomBetween(Station& st, int lo, int hi) {
    double r = st.console.randomFraction();
    // hi is widened before the subtraction, so the length of the range is worked out in double and
    // cannot overflow int.
    return lo + static_cast<int>(std::floor(r * (static_cast<double>(hi) - lo + 1)));
}

void drawQuestionNumbers(Station& st, int questionCount, int count) {
    State& s = st.state;
    if (count < 1) throw StationError(errors::divisionByZero, "Division by zero: no questions to draw");
    if (count >= static_cast<int>(s.drawnNumbers.size()))
        throw StationError(errors::illegalFunctionCall,
                           "Cannot draw " + std::to_string(count) + " questions (at most 1000)");
    s.drawnCount = count;
    int step = questionCount / count;
    int extra = questionCount - count * step;
    // Set once for all runs, though extra shrinks: 10 questions with 3 drawn give step 3, extra 1
    // and a chance of 1/3.
    const float extraChance = static_cast<float>(extra) / static_cast<float>(count);
    int lo = 1, hi = step;
    for (int k = 1; k <= count; ++k) {
        // Drawn even when no question is left over, so every run takes two.
        double r = st.console.randomFraction();
        if (r < extraChance && extra > 0) {
            ++hi;
            --extra;
        }
        s.drawnNumbers[k] = randomBetween(st, lo, hi);
        lo = hi + 1;
        hi += step;
    }
}

}  // namespace testoria

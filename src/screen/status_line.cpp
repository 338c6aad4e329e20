/*
 * Draws the status line, taking the bar's length from the question's rows and its answers and
 * storing that same number as timeLeft.
 */
#include "screen/status_line.h"

#include <string>

#include "screen/colours.h"
#include "screen/time_budget.h"
#include "text/cp866.h"

namespace testoria {

namespace {
constexpr char fullBlock = '\xDB';
constexpr int ratingColumn = 50;
}  // namespace

void showStatusLine(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    // With the first answer on row 9 and 3 answers, 9 + 3 - 5 gives 7 steps.
    const int steps = timeBudgetSteps(s.question.firstAnswerRow, s.question.answerCount());
    s.timeLeft = static_cast<float>(steps);
    c.moveCursor(statusRow, 3);
    c.writeText("Оставшееся время : "_cp866);
    c.setColour(timeBarRed);
    c.writeText(std::string(steps, fullBlock));
    useColour(c, normalColour);
    if (s.questionNumber > 1) {
        c.moveCursor(statusRow, ratingColumn);
        c.writeText("Текущий рейтинг ="_cp866 + s.rating.ratingText);
        c.newLine();
    }
}

}  // namespace testoria

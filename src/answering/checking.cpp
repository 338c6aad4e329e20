#include "answering/checking.h"

#include <string>

#include "answering/answer_entry.h"
#include "screen/colours.h"
#include "state/guarded.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

constexpr int correctSignColumn = 4;

// An answer line is correct when its marker is "$"; an empty line has no
// marker and counts as incorrect.
int isCorrect(const std::string& answer) {
    return !answer.empty() && answer[0] == correctMark ? 1 : 0;
}

// The correctness of each answer, 1 for a correct one, beside its mark.
using Correctness = decltype(State::answerMark);

void rate(State& s, const Correctness& correct, int rows) {
    int markCount = 0, matchCount = 0, mismatchCount = 0;
    for (int i = 1; i <= rows; ++i) {
        markCount += s.answerMark[i];
        if (s.answerMark[i] == correct[i])
            ++matchCount;
        else
            ++mismatchCount;
    }
    s.questionScore = questionRating(matchCount, mismatchCount, markCount);
}

}  // namespace

int questionRating(int matches, int mismatches, int marked) {
    if (marked == 0 || matches + mismatches == 0) return 0;
    // Computed in floating point and held in single precision before rounding.
    float score = static_cast<float>(100.0 * (matches - mismatches) / (mismatches + matches));
    return static_cast<int>(roundHalfEven(score));
}

void checkAnswers(Station& st) {
    guarded(st, [&] {
        State& s = st.state;
        Console& c = st.console;
        const int rows = s.answerCount < 1 ? 0 : answerRows(s);
        // The rating comes first, so a drawing error cannot leave the score of
        // an earlier question behind.
        Correctness correct{};
        for (int i = 1; i <= rows; ++i) correct[i] = isCorrect(s.answerText[i]);
        rate(s, correct, rows);
        for (int i = 1; i <= rows; ++i) {
            c.moveCursor(s.firstAnswerRow + i - 1, 1);
            c.writeText("  ");
        }
        c.setColour(blinkingLightCyan);
        for (int i = 1; i <= rows; ++i) {
            c.moveCursor(s.firstAnswerRow + i - 1, correctSignColumn);
            c.writeText(std::string(1, correct[i] ? markSign : ' '));
        }
        c.setColour(plainGrey);
    });
}

}  // namespace testoria

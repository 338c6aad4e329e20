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

// The rows the checking judges: those of the answer entry, none for a
// question without answers.
int checkedRows(const ShownQuestion& q) {
    return q.answerCount() < 1 ? 0 : answerRows(q);
}

}  // namespace

int rateMarks(const ShownQuestion& q) {
    int markCount = 0, matchCount = 0, mismatchCount = 0;
    const int rows = checkedRows(q);
    for (int i = 0; i < rows; ++i) {
        const int mark = q.marked(i) ? 1 : 0;
        markCount += mark;
        if (mark == isCorrect(i < q.answerCount() ? q.answerText[i] : std::string()))
            ++matchCount;
        else
            ++mismatchCount;
    }
    return questionRating(matchCount, mismatchCount, markCount);
}

int questionRating(int matches, int mismatches, int marked) {
    if (marked == 0 || matches + mismatches == 0) return 0;
    // Computed in floating point and held in single precision before rounding.
    float score = static_cast<float>(100.0 * (matches - mismatches) / (mismatches + matches));
    return static_cast<int>(roundHalfEven(score));
}

void checkAnswers(Station& st) {
    guarded(st, [&] {
        const ShownQuestion& q = st.state.question;
        Console& c = st.console;
        const int rows = checkedRows(q);
        // The rating comes first, so a drawing error cannot leave the score of
        // an earlier question behind.
        st.state.rating.questionScore = rateMarks(q);
        for (int i = 0; i < rows; ++i) {
            c.moveCursor(q.firstAnswerRow + i, 1);
            c.writeText("  ");
        }
        c.setColour(blinkingLightCyan);
        for (int i = 0; i < rows; ++i) {
            c.moveCursor(q.firstAnswerRow + i, correctSignColumn);
            c.writeText(std::string(1, i < q.answerCount() && isCorrect(q.answerText[i]) ? markSign : ' '));
        }
        c.setColour(plainGrey);
    });
}

}  // namespace testoria

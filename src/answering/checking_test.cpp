#include "answering/checking.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "answering/answer_entry.h"
#include "console/virtual/virtual_console.h"
#include "text/station_error.h"

namespace testoria {
namespace {

constexpr int firstRow = 7;

struct Question {
    int answers;
    std::set<int> correct, marked;
};

// Answer lines on the screen as the entry leaves them: the pointer on the
// first row, the student's marks in column 3, "-" and the text from column 4.
struct Desk {
    VirtualConsole console;
    Station st{console};

    explicit Desk(const Question& q) {
        ShownQuestion& s = st.state.question;
        s.firstAnswerRow = firstRow;
        for (int i = 1; i <= q.answers; ++i) {
            s.answerText.push_back((q.correct.count(i) ? "$answer " : "?answer ") + std::to_string(i));
            // A tenth answer has no mark: the station marks nine at most.
            const bool marked = i <= markPlaces && q.marked.count(i);
            if (i <= markPlaces) s.answerMark.push_back(marked ? 1 : 0);
            console.moveCursor(firstRow + i - 1, 2);
            console.writeText(std::string(1, i == 1 ? pointerSign : ' ') + (marked ? markSign : ' ') +
                              "-answer " + std::to_string(i));
        }
    }
};

TEST(Checking, WorkedRatings) {
    // Scores from the answers judged rightly and wrongly: (right - wrong) / all.
    struct Case {
        Question q;
        int score;
    } cases[] = {
        {{5, {1, 3}, {1, 2}}, 20},  // 3 right, 2 wrong
        {{3, {2}, {2}}, 100},
        {{3, {2}, {1}}, -33},
        {{3, {2}, {1, 3}}, -100},
        {{3, {2}, {}}, 0},  // nothing marked
        {{6, {1, 2, 3, 4, 5}, {1, 2, 3, 4}}, 67},
        {{4, {}, {}}, 0},
        {{4, {}, {1}}, 50},
        {{4, {1, 2, 3, 4}, {1, 2, 3, 4}}, 100},  // all correct, all marked
        {{4, {}, {1, 2, 3, 4}}, -100},           // none correct, all marked
        {{4, {1, 2, 3, 4}, {}}, 0},              // all correct, nothing marked
        {{9, {1, 5, 9}, {1, 5}}, 78},
        {{7, {2, 4}, {1, 2, 3}}, 14},
        {{1, {1}, {1}}, 100},
        {{1, {}, {1}}, -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.q.answers) + " answers, expected " + std::to_string(c.score));
        Desk d(c.q);
        d.st.state.rating.questionScore = 12345;
        checkAnswers(d.st);
        EXPECT_EQ(d.st.state.rating.questionScore, c.score);
        for (int i = 1; i <= c.q.answers; ++i)
            EXPECT_EQ(d.console.cells(firstRow + i - 1, 4, 4), c.q.correct.count(i) ? "√" : " ") << i;
    }
}

TEST(Checking, OnlyTheDollarMarksACorrectAnswer) {
    // "$", "?", a letter, a blank, an empty line, "$" again.
    Desk d({6, {}, {}});
    const std::vector<std::string> lines = {"$yes", "?no", "Sno", " no", "", "$"};
    d.st.state.question.answerText = lines;
    d.st.state.question.answerMark = {1, 0, 0, 0, 1, 0};
    checkAnswers(d.st);
    EXPECT_EQ(d.st.state.rating.questionScore, 33);  // 4 right, 2 wrong
    std::string signs;
    for (int i = 0; i < 6; ++i) signs += d.console.cells(firstRow + i, 4, 4);
    EXPECT_EQ(signs, "√    √");
}

TEST(Checking, ShowsTheCorrectAnswersWithBlinkingMarks) {
    Desk d({4, {2, 3}, {1, 3}});
    d.console.moveCursor(firstRow + 2, 1);
    d.console.writeText("x");  // whatever stands in columns 1-2 goes
    checkAnswers(d.st);
    const std::vector<std::string> rows = {"  √ answer 1", "   √answer 2", "  √√answer 3", "    answer 4"};
    for (int i = 0; i < 4; ++i) {
        int r = firstRow + i;
        EXPECT_EQ(d.console.cells(r, 1, 12), rows[i]) << r;
        std::uint8_t a = d.console.cell(r, 4).attr;
        EXPECT_EQ(attrForeground(a), 11) << r;
        EXPECT_TRUE(attrBlinking(a)) << r;
        EXPECT_EQ(attrBackground(a), 0) << r;
        EXPECT_EQ(d.console.cell(r, 3).attr, 0x07) << r;  // the student's own marks are left alone
    }
    EXPECT_EQ(d.console.row(firstRow - 1), "");
    EXPECT_EQ(d.console.row(firstRow + 4), "");
    EXPECT_EQ(d.console.screen().attribute(), 0x07);
}

TEST(Checking, KeepsTheBackgroundAndRestoresTextColourSeven) {
    Desk d({2, {1}, {1}});
    d.console.setColour(14, 3);
    checkAnswers(d.st);
    EXPECT_EQ(d.console.cell(firstRow, 4).attr, 0x80 | 0x30 | 11);
    EXPECT_EQ(d.console.screen().attribute(), 0x37);
}

TEST(Checking, ATenthAnswerIsNeitherRatedNorStored) {
    Desk d({10, {10}, {}});
    d.st.state.question.answerMark[8] = 1;
    d.st.state.question.answerText[8] = "$nine";
    checkAnswers(d.st);
    EXPECT_EQ(d.st.state.rating.questionScore, 100);         // rated over nine: a tenth would make it 80
    EXPECT_EQ(d.console.cells(firstRow + 9, 1, 4), "   -");  // the tenth row is not touched
}

TEST(Checking, ADrawingErrorIsTrappedAfterTheRating) {
    // Three answers from row 24: the third would stand below the screen.
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "trap armed" : "trap not armed");
        VirtualConsole console;
        Station st{console};
        st.state.trapArmed = armed;
        st.state.question.firstAnswerRow = 24;
        st.state.question.answerText = {"$yes", "?no", "?no"};
        st.state.question.answerMark = {1, 0, 0};
        st.state.rating.questionScore = 12345;
        if (armed)
            EXPECT_NO_THROW(checkAnswers(st));
        else
            EXPECT_THROW(checkAnswers(st), StationError);
        EXPECT_EQ(st.state.rating.questionScore, 100);  // rated before the drawing failed
        EXPECT_EQ(console.bells().size(), armed ? 1u : 0u);
    }
}

}  // namespace
}  // namespace testoria

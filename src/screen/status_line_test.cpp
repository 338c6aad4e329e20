/*
 * Checks the status line cell by cell on a virtual screen: the bar's length and colour, when the
 * rating appears, and where it ends. Tests that go through several cases make a new console and
 * station for each, so no cells remain from the case before; the others use the fixture's show.
 */
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include "console/virtual/virtual_console.h"
#include "screen/colours.h"
#include "text/cp866.h"

namespace testoria {
namespace {

struct StatusLineTest : ::testing::Test {
    VirtualConsole console;
    Station st{console};

    void show(int firstAnswerRow, int answerCount, int questionNumber = 1, const std::string& rating = " 0") {
        st.state.question.firstAnswerRow = firstAnswerRow;
        // Only the number of answers counts for the bar, so their text is a mere filler.
        st.state.question.answerText.assign(answerCount, "?");
        st.state.questionNumber = questionNumber;
        st.state.rating.ratingText = rating;
        showStatusLine(st);
    }
};

// The cases reach both limits: 11 + 4 - 5 = 10 is cut to 8, and 6 + 1 - 5 = 2 is raised to 4.
// Between them 8 + 3 - 5 gives 6.
TEST_F(StatusLineTest, TimeBarFollowsTheQuestionsRowsWithinFourToEight) {
    struct Case {
        int firstAnswerRow, answerCount, blocks;
    } cases[] = {{7, 2, 4}, {8, 3, 6}, {9, 3, 7}, {11, 4, 8}, {6, 1, 4}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.firstAnswerRow) + "/" + std::to_string(c.answerCount));
        VirtualConsole con;
        Station s{con};
        s.state.question.firstAnswerRow = c.firstAnswerRow;
        s.state.question.answerText.assign(c.answerCount, "?");
        s.state.questionNumber = 1;
        showStatusLine(s);
        EXPECT_FLOAT_EQ(s.state.timeLeft, static_cast<float>(c.blocks));
        EXPECT_EQ(con.cells(19, 3, 21), "Оставшееся время : ");
        EXPECT_EQ(
            con.row(19), "  Оставшееся время : " + [&] {
                // The block takes several bytes in UTF-8, so the bar is put together from strings,
                // not from a repeated char.
                std::string bar;
                for (int i = 0; i < c.blocks; ++i) bar += "█";
                return bar;
            }());
        for (int col = 22; col < 22 + c.blocks; ++col) {
            EXPECT_EQ(attrForeground(con.cell(19, col).attr), timeBarRed) << col;
            EXPECT_EQ(attrBackground(con.cell(19, col).attr), 0) << col;
        }
        EXPECT_EQ(con.cell(19, 3).attr, 0x07);
        EXPECT_EQ(con.screen().attribute(), 0x07);  // normal colour left set
    }
}

TEST_F(StatusLineTest, RatingShownOnlyFromTheSecondQuestion) {
    for (int number : {0, 1}) {
        VirtualConsole con;
        Station s{con};
        s.state.question.firstAnswerRow = 8;
        s.state.question.answerText.assign(3, "?");
        s.state.questionNumber = number;
        s.state.rating.ratingText = " 75";
        showStatusLine(s);
        // Six blocks from column 22 end in column 27, so the 53 cells from 28 to 80 must be blank.
        EXPECT_EQ(con.cells(19, 28, 80), std::string(53, ' ')) << number;
    }
    show(8, 3, 2, " 75");
    EXPECT_EQ(console.cells(19, 50, 69), "Текущий рейтинг = 75");
    EXPECT_EQ(console.cell(19, 50).attr, 0x07);
    EXPECT_EQ(console.cursorRow(), 20);  // the next row begins after the rating
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(StatusLineTest, RatingTextRightAfterTheLabel) {
    struct Case {
        std::string rating;
        int lastColumn;
    } cases[] = {{" 0", 68}, {" 100", 70}, {"-33", 69}};
    // The label fills columns 50 to 66, so the rating begins in 67 and " 100" with its four
    // characters ends in 70.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        VirtualConsole con;
        Station s{con};
        s.state.question.firstAnswerRow = 8;
        s.state.question.answerText.assign(3, "?");
        s.state.questionNumber = 3;
        s.state.rating.ratingText = c.rating;
        showStatusLine(s);
        EXPECT_EQ(con.cells(19, 50, 66), "Текущий рейтинг =");
        EXPECT_EQ(con.cells(19, 67, c.lastColumn), c.rating);
        EXPECT_EQ(con.row(19).size(), con.cells(19, 1, c.lastColumn).size());  // nothing after it
    }
}

TEST_F(StatusLineTest, ThirdQuestionExampleOfSixStepsAndMinus33) {
    // 9 + 2 - 5 gives six steps, in columns 22 to 27.
    show(9, 2, 3, "-33");
    EXPECT_EQ(console.cells(19, 22, 27), "██████");
    EXPECT_EQ(console.cells(19, 28, 49), std::string(22, ' '));
    EXPECT_EQ(console.cells(19, 67, 69), "-33");
}

}  // namespace
}  // namespace testoria

/*
 * Runs question presentation on a virtual console with a working file on disk, then compares the
 * screen rows, the question state and the header left in questionLine. A case writes its records,
 * queues the random fractions and presents a record. The fractions are taken in order, one for the
 * wording of a larger group and then two per answer shown, so a marker value queued last shows
 * that exactly the right number was used. The last test feeds the same records to measureQuestion
 * from memory and holds its count to what the screen did.
 */
#include "content/question_presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/virtual/virtual_console.h"
#include "content/working_file.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"
#include "text/station_error.h"

namespace testoria {
namespace {

struct PresentationTest : ::testing::Test {
    // The order of these members matters: the console is built from the directory's path, and the
    // station from the console.
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};

    // Writes the working file and opens it for reading, as the test run does.
    void working(const std::string& utf8) {
        // In CP866 a Cyrillic letter is one byte, so the byte counts behind columns and the
        // 74-character limit are character counts.
        ContentDir::writeBytes(console.workingFilePath(), utf8ToCp866(utf8));
        console.openFile(console.workingFilePath().string(), workingFile, FileMode::input);
    }
    void present(int number, std::vector<double> randoms = {}) {
        console.queueRandom(std::move(randoms));
        // Number 1 makes presentQuestion read the first header from the file. Any other number
        // goes on from the header in questionLine, so records must be presented in file order.
        st.state.questionNumber = number;
        presentQuestion(st);
    }
    std::vector<std::string> answers() {
        std::vector<std::string> out;
        for (const std::string& answer : st.state.question.answerText) out.push_back(cp866ToUtf8(answer));
        return out;
    }
};

TEST_F(PresentationTest, WorkedExampleTwoQuestions) {
    working(workedExampleWorkingFile);
    // Shuffle: exchange 1 and 3, then twice 1 with itself.
    present(1, {0.0, 0.99, 0.0, 0.0, 0.0, 0.0});
    // A sole wording starts in column 3, where the cursor already stands, so it stays on row 5.
    EXPECT_EQ(console.row(5), "  Что изучает кинематика?");
    EXPECT_EQ(console.row(6), "   -Равновесие тел");
    EXPECT_EQ(console.row(7), "   -Причины движения тел");
    EXPECT_EQ(console.row(8), "   -Движение тел без учёта его причин");
    EXPECT_EQ(st.state.question.firstAnswerRow, 6);
    EXPECT_EQ(st.state.question.answerCount(), 3);
    EXPECT_EQ(answers(), (std::vector<std::string>{"?Равновесие тел", "?Причины движения тел",
                                                   "$Движение тел без учёта его причин"}));
    // The header that ended the first record's answers; the second call starts from it without
    // reading another.
    EXPECT_EQ(st.state.questionLine, "*3");
    EXPECT_EQ(console.row(19), "  Оставшееся время : ████");  // 6 + 3 - 5 = 4 steps
    EXPECT_FLOAT_EQ(st.state.timeLeft, 4);

    // Set between the two questions because the status line is drawn at the end of each
    // presentation.
    st.state.rating.ratingText = " 50";
    present(2, {0.0, 0.0, 0.0, 0.0});
    // Plain text starts in column 2, which the cursor at column 3 has already passed, so the text
    // moves down to row 6 and row 5 stays empty.
    EXPECT_EQ(console.row(5), "");
    EXPECT_EQ(console.row(6), " Ускорение - это");
    EXPECT_EQ(console.row(7), "   -скорость тела");
    EXPECT_EQ(console.row(8), "   -изменение скорости за единицу времени");
    EXPECT_EQ(console.row(9), "");  // nothing of the closing line
    EXPECT_EQ(st.state.question.firstAnswerRow, 7);
    EXPECT_EQ(st.state.questionLine, "*999999");
    EXPECT_EQ(console.cells(19, 50, 69), "Текущий рейтинг = 50");
}

TEST_F(PresentationTest, WordingChoice) {
    struct Case {
        std::string digit;  // the group's second character
        // A negative r marks the group of one, which takes no random number for its wording.
        int wordings;       // wording lines in the file
        double r;
        int shown;
    } cases[] = {
        {"1", 1, -1, 1},   {"2", 2, 0.0, 2},   {"2", 2, 0.99, 2},  {"3", 3, 0.1, 2},
        {"3", 3, 0.5, 2},  {"3", 3, 0.9, 3},   {"4", 4, 0.375, 2}, {"4", 4, 0.625, 2},  // 2.5 goes to 2
        {"4", 4, 0.7, 3},  {"4", 4, 0.875, 4},                                          // 3.5 goes to 4
        {"4", 4, 0.99, 4}, {"x", 2, 0.9, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("group " + c.digit + ", r = " + std::to_string(c.r));
        std::string file = "*1\r\n";
        for (int w = 1; w <= c.wordings; ++w) {
            // Only the first line's second character is read as the count. The reader drops two
            // characters from the wording it shows, so the digits on later lines never reach the
            // screen.
            file += "#" + (w == 1 ? c.digit : std::to_string(w)) + "Вопрос " + std::to_string(w) + "\r\n";
            // Every wording gets a continuation line, so the case also shows that those of the
            // wordings passed over are skipped.
            file += "продолжение " + std::to_string(w) + "\r\n";
        }
        file += "$ответ\r\n*999999";
        // A console and station of its own for each case, so no rows or queued fractions carry
        // over from the one before.
        ContentDir caseDir;
        VirtualConsole con{caseDir.path()};
        Station s{con};
        ContentDir::writeBytes(con.workingFilePath(), utf8ToCp866(file));
        con.openFile(con.workingFilePath().string(), workingFile, FileMode::input);
        if (c.r >= 0) con.queueRandom({c.r});
        con.queueRandom({0.0, 0.0, 0.25});  // the shuffle of one answer, then a mark
        s.state.questionNumber = 1;
        presentQuestion(s);
        std::string n = std::to_string(c.shown);
        if (c.shown == 1) {
            EXPECT_EQ(con.row(5), "  Вопрос 1");
        } else {
            // A larger group's wording starts in column 2 and so drops to row 6, like plain text.
            // The "x" group goes this way too: it takes a fraction and shows wording 2.
            EXPECT_EQ(con.row(5), "");
            EXPECT_EQ(con.row(6), " Вопрос " + n);
        }
        EXPECT_EQ(con.row(c.shown == 1 ? 6 : 7), " продолжение " + n);
        EXPECT_EQ(con.row(c.shown == 1 ? 7 : 8), "   -ответ");  // later wordings never shown
        EXPECT_EQ(con.randomFraction(), 0.25);
    }
}

TEST_F(PresentationTest, PlainTextThenASoleWording) {
    working("*1\r\nЧто верно?\r\n#1Выберите все верные ответы\r\n$да\r\n*999999");
    present(1, {0.0, 0.0});
    EXPECT_EQ(console.row(6), " Что верно?");
    // The text before it has already moved the cursor to row 7, so the sole wording follows there
    // instead of on row 5.
    EXPECT_EQ(console.row(7), "  Выберите все верные ответы");
    EXPECT_EQ(st.state.question.firstAnswerRow, 8);
}

TEST_F(PresentationTest, RecordWithoutQuestionText) {
    working("*1\r\n$да\r\n?нет\r\n*999999");
    present(1, {0.0, 0.0, 0.0, 0.0});
    // Answers start in column 4, to the right of the cursor's column 3, so without any text the
    // first one stays on row 5.
    EXPECT_EQ(st.state.question.firstAnswerRow, 5);
    EXPECT_EQ(console.row(5), "   -да");
    EXPECT_EQ(console.row(6), "   -нет");
}

TEST_F(PresentationTest, AnswerShowsAtMost74Characters) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += static_cast<char>('A' + i % 26);
    working("*1\r\n?" + text + "\r\n*999999");
    present(1, {0.0, 0.0});
    EXPECT_EQ(console.cells(5, 1, 4), "   -");
    // The dash takes column 4, so 74 characters fill columns 5 to 78.
    EXPECT_EQ(console.cells(5, 5, 78), text.substr(0, 74));
    EXPECT_EQ(console.cells(5, 79, 80), "  ");
    EXPECT_EQ(answers()[0], "?" + text);  // kept whole, marker included
}

TEST_F(PresentationTest, LongQuestionLineWrapsAndLeavesAnEmptyRow) {
    working("*1\r\n" + std::string(79, 'q') + "\r\n$a\r\n*999999");
    present(1, {0.0, 0.0});
    // From column 2, 79 characters end exactly in column 80. The line end that follows then leaves
    // row 7 empty and the answers start on row 8.
    EXPECT_EQ(console.cells(6, 2, 80), std::string(79, 'q'));
    EXPECT_EQ(console.row(7), "");
    EXPECT_EQ(st.state.question.firstAnswerRow, 8);
}

TEST_F(PresentationTest, MoreThanNineAnswersShowsTheFirstNine) {
    std::string file = "*1\r\nВопрос\r\n";
    for (int i = 1; i <= 12; ++i) file += "?ответ " + std::to_string(i) + "\r\n";
    file += "*2\r\nВторой\r\n$x\r\n*999999";
    working(file);
    // Nine answers shown make nine exchanges of two fractions each; the three passed over take
    // none.
    present(1, std::vector<double>(18, 0.0));
    EXPECT_EQ(st.state.question.answerCount(), 9);
    EXPECT_EQ(answers().back(), "?ответ 9");
    // Text on row 6 and answers from row 7 put the ninth on 7 + 9 - 1 = 15.
    EXPECT_EQ(console.row(15), "   -ответ 9");
    EXPECT_EQ(console.row(16), "");

    present(2, {0.0, 0.0});  // the next record is where it should be
    EXPECT_EQ(console.row(6), " Второй");
    EXPECT_EQ(answers(), std::vector<std::string>{"$x"});
}

TEST_F(PresentationTest, EmptyAnswerLineIsAnIncorrectAnswerWithoutText) {
    working("*1\r\nВопрос\r\n$да\r\n\r\n?нет\r\n*999999");
    present(1, std::vector<double>(6, 0.0));
    // The empty line is stored as a lone "?", so each stored answer has a marker to cut off before
    // it is shown.
    EXPECT_EQ(answers(), (std::vector<std::string>{"$да", "?", "?нет"}));
    EXPECT_EQ(console.row(8), "   -");
}

TEST_F(PresentationTest, OneAnswerStaysAndStillTakesTwoRandomNumbers) {
    working("*1\r\nВопрос\r\n$единственный\r\n*999999");
    // With one answer both places are round(0 * r + 1) = 1 whatever r is, yet the pair is still
    // taken.
    present(1, {0.7, 0.3, 0.125});
    EXPECT_EQ(answers(), std::vector<std::string>{"$единственный"});
    EXPECT_EQ(console.randomFraction(), 0.125);
}

TEST_F(PresentationTest, ShuffleExchangeLoopRoundsHalfToEven) {
    struct Case {
        std::vector<double> randoms;
        std::vector<std::string> order;
    } cases[] = {
        // (3 - 1) * 0.25 + 1 = 1.5 -> 2 and (3 - 1) * 0.75 + 1 = 2.5 -> 2: nothing moves.
        {{0.25, 0.75, 0.25, 0.75, 0.25, 0.75}, {"a", "b", "c"}},
        {{0.0, 0.99, 0.5, 0.0, 0.0, 0.0}, {"b", "c", "a"}},
        {{0.5, 0.99, 0.0, 0.5, 0.6, 0.0}, {"a", "c", "b"}},
    };
    for (const auto& c : cases) {
        // Only the texts are set here, as shuffleAnswers sizes answerOrigin to match them.
        st.state.question.answerText = {"a", "b", "c"};
        console.queueRandom(c.randoms);
        console.queueRandom({0.875});
        shuffleAnswers(st);
        EXPECT_EQ(answers(), c.order);
        EXPECT_EQ(console.randomFraction(), 0.875);  // n pairs taken, no more
    }
}

// measureQuestion reads a record as presentQuestion does and counts the rows
// the screen shows it in: the last row its answers reach, as the station's
// screen has it (counted on past the foot where it scrolled), with every
// wording of a group, for texts that stay in their row, end in the last
// column, wrap, or reach below the screen.
TEST_F(PresentationTest, MeasuredRowsAreThoseTheScreenShows) {
    // The lines of one working file, read from memory.
    struct MemoryLines : QuestionLines {
        std::vector<std::string> lines;
        std::size_t next = 0;
        void readLine(std::string& line) override {
            if (atEnd()) throw StationError(errors::inputPastEnd, "Input past end of file");
            line = lines[next++];
        }
        // True as soon as the last line is handed out: the reader knows the closing line by being
        // at the end when it holds a header.
        bool atEnd() const override { return next == lines.size(); }
    };
    const auto x = [](std::size_t n) { return std::string(n, 'x'); };
    struct Case {
        std::string what;
        std::vector<std::string> record;  // after the header "*1"
        // Asked for only by groups of more than one wording; the other records ignore it.
        int wording = 2;
    };
    // The width cases sit on either side of column 80: a sole wording from column 3 fits 78
    // characters, text from column 2 fits 79.
    std::vector<Case> cases = {
        {"text", {"Вопрос", "$да", "?нет"}},
        {"answers alone", {"$да", "?нет"}},
        {"sole wording on row 5", {"#1" + x(60), "$да"}},
        {"sole wording to the last column", {"#1" + x(78), "$да"}},
        {"sole wording past it", {"#1" + x(79), "$да"}},
        {"text to the last column", {x(79), "$да"}},
        {"text past it", {x(80), "$да"}},
        {"text of 255", {x(255), x(100), "$да"}},
        {"twenty lines of text", std::vector<std::string>(20, "строка")},
        {"twelve answers", {"Вопрос"}},
        {"long and empty answers", {"Вопрос", "$" + x(100), "", "?" + x(74)}},
        {"wording 2 of 3", {"#3", "#2" + x(10), "продолжение", "#3" + x(200), "$да"}, 2},
        {"wording 3 of 3", {"#3", "#2" + x(10), "продолжение", "#3" + x(200), x(90), "$да"}, 3},
        {"a group without a digit", {"#", "#2" + x(78), "#3" + x(300), "$да", "?нет"}, 2},
        {"text, then a tall wording",
         {"Вопрос", "#2", "#2" + x(5), x(5), x(5), x(5), x(5), x(5), x(5), x(5), x(5), x(5), x(5), x(5),
          "$да", "?нет", "?нет"},
         2},
    };
    // These two records are completed by position, so a case inserted above them must shift the
    // indices. The twenty text lines need an answer line to end on.
    cases[8].record.push_back("$да");
    for (int i = 0; i < 12; ++i) cases[9].record.push_back("?ответ");
    for (const Case& c : cases) {
        MemoryLines lines;
        lines.lines = c.record;
        lines.lines.push_back("*2");
        std::string file = "*1\r\n";
        for (const std::string& l : lines.lines) file += l + "\r\n";
        file += "*999999";
        // Added only after the loop has built the file text, which already has its own closing
        // line.
        lines.lines.push_back("*999999");
        console.closeFile(workingFile);
        ContentDir::writeBytes(console.workingFilePath(), utf8ToCp866(file));
        console.openFile(console.workingFilePath().string(), workingFile, FileMode::input);
        // presentRecord is given the header and reads on from the line after it, so the header
        // must be consumed first.
        console.readFileLine(workingFile);
        // Zeros exchange place 1 with itself and keep the record's order. Enough for nine answers;
        // what a shorter case leaves over is zeros again.
        console.queueRandom(std::vector<double>(18, 0.0));
        const auto scrolls = console.screen().scrollCount();
        ASSERT_TRUE(presentRecord(st, "*1", c.wording)) << c.what;
        const int first = st.state.question.firstAnswerRow, count = st.state.question.answerCount();
        const int scrolled = static_cast<int>(console.screen().scrollCount() - scrolls);
        // Writing below row 24 scrolls: the rows a scroll moved count on.
        const int shownLast = first + count - 1 + scrolled - std::max(0, first + count - 24);

        std::string line = "*1";
        // Converted only now, since the file text was built from the UTF-8 lines. Left in UTF-8, a
        // Cyrillic letter would count as two columns.
        for (std::string& l : lines.lines) l = utf8ToCp866(l);
        const QuestionRows rows = measureQuestion(lines, line, c.wording);
        EXPECT_EQ(rows.answers, count) << c.what;
        EXPECT_EQ(rows.lastRow, shownLast) << c.what;
        // The count must stop at the same place as the station does, at the next record's header,
        // even when answers were passed over.
        EXPECT_EQ(line, "*2") << c.what;
    }
}

}  // namespace
}  // namespace testoria

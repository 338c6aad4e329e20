// A whole test on the virtual console: the topic choice from a small catalog,
// three questions drawn from a topic file of four, their screens, marks and
// blinking marks, the running rating and the final one; and a topic file too
// short for the test.
#include "main/exam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "screen/windows.h"
#include "support/content_test_dir.h"

namespace testoria {
namespace {

constexpr const char* catalog =
    "1 Механика\r\n2 Оптика\r\n# конец списка блоков\r\n"
    "1 Кинематика\r\n2 Динамика\r\n#\r\n"
    "1 Линзы\r\n#\r\n";

// Question 2 is not drawn; question 1 has a sole wording, 3 and 4 plain text.
constexpr const char* topic =
    "4\r\nЛинзы и движение\r\nВопросы для проверки\r\n"
    "*1\r\n#1Что изучает кинематика?\r\n"
    "$Движение тел без учёта его причин\r\n?Причины движения тел\r\n?Равновесие тел\r\n"
    "*2\r\nЧто такое сила?\r\n$Мера взаимодействия тел\r\n?Масса тела\r\n"
    "*3\r\nУскорение - это\r\n?скорость тела\r\n$изменение скорости за единицу времени\r\n"
    "*4\r\nЕдиница скорости:\r\n$метр в секунду\r\n?метр\r\n$километр в час\r\n?секунда\r\n"
    "*конец\r\n";

struct Scenario {
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};

    Scenario() {
        dir.write("CATALOG.QZ", catalog);
        dir.write("21.QZ", topic);
        st.state.configuration.testLength = 3;
        st.state.configuration.resultWaitSeconds = 90;
        st.state.configuration.supervisorCode = "K7q";
        // The draw: the first run of the four numbers is lengthened to {1, 2}
        // and gives 1, then 3 and 4. Question 1's answers: the first and the
        // third exchanged; the others stay in file order.
        std::vector<double> r = {0, 0, 0, 0, 0, 0, 0.9, 0, 0, 0, 0, 0};
        r.resize(200, 0.0);
        console.queueRandom(r);
        drawUpperWindow(st);
        drawLowerWindow(st);
    }

    // Keys up to the result prompt of question `upTo`.
    void script(int upTo) {
        console.type("2\r1\r");
        // Typed while question 1 waits before its entry: dropped.
        console.typeAt(5, "\r");
        console.pressAt(6, keys::down);
        // Question 1: the correct answer (now the last) marked.
        console.press(keys::up, 0.5);
        console.press(keys::right, 0.5);
        console.press(keys::enter, 0.5);
        if (upTo == 1) return;
        console.press(keys::enter, 2);  // the result prompt
        // Question 2: the wrong answer marked, the right one marked and erased.
        console.press(keys::right, 0.5);
        console.press(keys::down, 0.5);
        console.press(keys::right, 0.5);
        console.press(keys::left, 0.5);
        console.press(keys::enter, 0.5);
        if (upTo == 2) return;
        console.press(keys::enter, 2);
        // Question 3: one correct answer marked, then the time runs out.
        console.press(keys::right, 0.5);
    }

    // Runs until the script has no key for a wait.
    void runUntilTheScriptEnds() { EXPECT_THROW(runTest(st), ScriptEnded); }

    std::string signs(int row) { return console.cells(row, 1, 4); }
    bool blinkingCyan(int row, int col) { return console.cell(row, col).attr == (0x80 | 11); }
};

// Rows 5-19 of the work area, trailing blanks cut; rows not listed are empty.
void expectWorkArea(Scenario& s, const std::vector<std::pair<int, std::string>>& rows) {
    for (int r = workAreaTop; r <= workAreaBottom; ++r) {
        std::string want;
        for (const auto& [row, text] : rows)
            if (row == r) want = text;
        EXPECT_EQ(s.console.row(r), want) << "row " << r;
    }
}

void expectResultPrompt(Scenario& s, const std::string& counted) {
    EXPECT_EQ(s.console.row(21), "║" + counted + "║");
    EXPECT_EQ(s.console.row(22), "║" + std::string(14, ' ') +
                                     "Нажмите клавишу <ENTER> для продолжения работы" + std::string(18, ' ') +
                                     "║");
}

TEST(TestRunScenario, TheFirstQuestionWaitsForItsMarks) {
    Scenario s;
    s.console.type("2\r1\r");
    s.console.typeAt(5, "\r");
    s.console.pressAt(6, keys::down);
    s.console.setHorizonSeconds(3);
    s.runUntilTheScriptEnds();
    EXPECT_EQ(s.st.state.topicFileName, "21.QZ");
    EXPECT_EQ(s.console.cells(2, 31, 46), "Линзы и движение");
    // The keys typed before the entry did not end it or move the pointer.
    EXPECT_EQ(s.st.state.waitDone, 0);
    expectWorkArea(s, {{5, "  Что изучает кинематика?"},
                       {6, " → -Равновесие тел"},
                       {7, "   -Причины движения тел"},
                       {8, "   -Движение тел без учёта его причин"},
                       {19, "  Оставшееся время : ████"}});
    for (int c = 22; c <= 25; ++c) EXPECT_EQ(s.console.cell(19, c).attr, 0x04) << c;
    EXPECT_EQ(s.console.row(21), "║" + std::string(10, ' ') +
                                     "Строку выбирать ↑ и ↓.  НАЖМИТЕ → чтобы пометить ответ." +
                                     std::string(13, ' ') + "║");
    EXPECT_EQ(s.console.row(22),
              "║  Стирать метки клавишей ←. ПОСЛЕ расстановки ВСЕХ меток нажмите ENTER.       ║");
    EXPECT_FALSE(s.console.screen().cursorVisible());
    // One tone of 4000 Hz, a tick long, a second after the question appeared.
    ASSERT_EQ(s.console.tones().size(), 1u);
    EXPECT_EQ(s.console.tones()[0].hz, 4000);
    EXPECT_DOUBLE_EQ(s.console.tones()[0].startTick, static_cast<double>(secondsToTicks(1)));
    EXPECT_DOUBLE_EQ(s.console.tones()[0].endTick - s.console.tones()[0].startTick, 1.0);
}

TEST(TestRunScenario, EveryQuestionsResult) {
    // Question 1: the correct answer marked, 100. Question 2: the wrong one
    // marked, -100, running 0. Question 3: one of its two correct answers
    // marked before the time ran out, 50, running 17.
    struct Stage {
        int question;
        std::vector<std::pair<int, std::string>> workArea;
        std::string prompt;  // inside the frame of row 21
    } stages[] = {
        {1,
         {{5, "  Что изучает кинематика?"},
          {6, "    Равновесие тел"},
          {7, "    Причины движения тел"},
          {8, "  √√Движение тел без учёта его причин"},
          {19, "  Оставшееся время : ████"}},
         std::string(14, ' ') + "Вы ответили на  1 вопросов. Ваш рейтинг = 100%" + std::string(18, ' ')},
        {2,
         {{6, " Ускорение - это"},
          {7, "  √ скорость тела"},
          {8, "   √изменение скорости за единицу времени"},
          {19, "  Оставшееся время : ████" + std::string(24, ' ') + "Текущий рейтинг = 100"}},
         std::string(15, ' ') + "Вы ответили на  2 вопросов. Ваш рейтинг = 0%" + std::string(19, ' ')},
        {3,
         {{6, " Единица скорости:"},
          {7, "  √√метр в секунду"},
          {8, "    метр"},
          {9, "   √километр в час"},
          {10, "    секунда"},
          {19, "  Оставшееся время :" + std::string(29, ' ') + "Текущий рейтинг = 0"}},
         std::string(14, ' ') + "Вы ответили на  3 вопросов. Ваш рейтинг = 17%" + std::string(19, ' ')},
    };
    const int firstRows[] = {6, 7, 7};
    const int answerCounts[] = {3, 2, 4};
    for (const auto& stage : stages) {
        SCOPED_TRACE("question " + std::to_string(stage.question));
        Scenario s;
        s.script(stage.question);
        s.console.setHorizonSeconds(80);  // past the 60 s of question 3, short of the 90 s prompt
        s.runUntilTheScriptEnds();
        expectWorkArea(s, stage.workArea);
        int first = firstRows[stage.question - 1];
        for (int r = first; r < first + answerCounts[stage.question - 1]; ++r) {
            // Column 4, √ or blank, blinks; the mark and the text beside it do not.
            EXPECT_TRUE(s.blinkingCyan(r, 4)) << "row " << r;
            EXPECT_EQ(s.console.cell(r, 3).attr, 0x07) << "row " << r;
            EXPECT_EQ(s.console.cell(r, 5).attr, 0x07) << "row " << r;
        }
        expectResultPrompt(s, stage.prompt);
        EXPECT_EQ(s.console.screen().attribute(), 0x07);
    }
}

TEST(TestRunScenario, TheWholeTest) {
    Scenario s;
    s.script(3);  // the last result prompt goes on by itself after 90 s
    runTest(s.st);
    EXPECT_TRUE(s.console.scriptDone());
    EXPECT_EQ(s.st.state.rating.ratingText, " 17");
    EXPECT_EQ(s.st.state.rating.scoreSum, 50);
    EXPECT_TRUE(s.st.state.resultTimedOut);
    EXPECT_EQ(s.st.state.keyInput, "");
    EXPECT_FALSE(s.console.files().isOpen(2));
    int starts = 0, chirps = 0;
    for (const auto& t : s.console.tones()) {
        starts += t.hz == 4000;
        chirps += t.hz == 1400;
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(chirps, 6);  // question 3's six steps; the others ended within 10 s
    EXPECT_TRUE(s.console.bells().empty());
}

TEST(TestRunScenario, ATopicFileShorterThanTheTest) {
    Scenario s;
    s.dir.write(
        "21.QZ",
        "2\r\nКоротко\r\n*1\r\nПервый вопрос\r\n?нет\r\n$да\r\n*2\r\nВторой вопрос\r\n$да\r\n?нет\r\n*\r\n");
    s.st.state.configuration.testLength = 5;
    s.console.type("2\r1\r");
    s.console.press(keys::right, 0.5);  // the first question's answers come exchanged: "да" first
    s.console.press(keys::enter, 0.5);
    s.console.press(keys::enter, 1);
    s.console.press(keys::enter, 0.5);  // nothing marked
    s.console.press(keys::enter, 1);
    runTest(s.st);
    EXPECT_TRUE(s.console.scriptDone());
    EXPECT_EQ(s.st.state.rating.ratingText, " 50");
    expectWorkArea(s, {{6, " Второй вопрос"},
                       {7, "   √да"},
                       {8, "    нет"},
                       {19, "  Оставшееся время : ████" + std::string(24, ' ') + "Текущий рейтинг = 100"}});
    expectResultPrompt(
        s, std::string(14, ' ') + "Вы ответили на  2 вопросов. Ваш рейтинг = 50%" + std::string(19, ' '));
}

}  // namespace
}  // namespace testoria

/*
 * Checks the rules screen cell row by cell row after a title screen, as in a real visit. The
 * expected picture is built by hand in UTF-8, while the texts kept in the state are compared in
 * CP866.
 */
#include "main/rules_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/virtual/virtual_console.h"
#include "main/title_screen.h"
#include "support/screen_rows.h"
#include "text/cp866.h"

namespace testoria {
namespace {

using namespace screen_rows;

// The rules screen as it follows the title screen, trailing blanks cut.
std::vector<std::string> expectedRulesScreen() {
    const std::string top = frameTop();
    const std::string bottom = frameBottom();
    // One more than the 25 screen rows, so that an index equals its row number; entry 0 is unused.
    // Rows not set below, such as 4 and 13, must be blank.
    std::vector<std::string> rows(26);
    rows[1] = top;
    // The inside of a frame is 78 columns wide: 30 + 15 + 33 here, 20 + 33 + 25 and 13 + 48 + 17
    // for the hint lines.
    rows[2] = framed(std::string(30, ' ') + "Т Е С Т О Р И Я" + std::string(33, ' '));
    rows[3] = bottom;
    rows[5] = "После  проверки  компьютер  пометит  верные  ответы  и  покажет Ваш рейтинг,";
    rows[6] = "то есть показатель успешности  поиска  Вами  правильных  ответов.   При этом";
    rows[7] = "-100% соответствует выбору исключительно  ошибочных ответов,   0%  -  выбору";
    rows[8] = "равного  количества  верных  и  неверных  вариантов,   а +100%  -  полностью";
    rows[9] = "правильному выбору всех верных вариантов. Учтите, что пропущенный правильный";
    rows[10] = "ответ также уменьшает рейтинг. Если Вы не знаете  верного  ответа  на данный";
    rows[11] = "вопрос, Вы можете отказаться от ответа, нажав <ENTER> без  установки  меток.";
    rows[12] = "Однако, за этот вопрос Вы получите 0 баллов, что также уменьшит Ваш рейтинг.";
    // Placed at column 5, hence four leading blanks.
    rows[14] = "    Все ясно ? Если НЕТ, нажмите клавишу Esc (в верхнем левом углу).";
    rows[20] = top;
    rows[21] = framed(std::string(20, ' ') + "Нажмите <ENTER> для начала работы" + std::string(25, ' '));
    rows[22] = framed(std::string(13, ' ') + "или <ESC> для получения дополнительных ПОЯСНЕНИЙ" +
                      std::string(17, ' '));
    rows[23] = bottom;
    return rows;
}

class RulesScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The title goes first because showRulesScreen draws no frames itself, and because its
        // leftovers are what the clearing must remove.
        showTitleScreen(st);
        showRulesScreen(st);
    }
    // Declared before the station, which is constructed on it.
    VirtualConsole console;
    Station st{console};
};

TEST_F(RulesScreen, ReplacesTheTitleTextsAndKeepsTheWindows) {
    auto expected = expectedRulesScreen();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(console.row(r), expected[r]) << "row " << r;
}

TEST_F(RulesScreen, ColoursOfWindowsAndBody) {
    expectWindowAndBodyColours(console);
    // Text written after the rules screen must start in the normal colour, not in that of the
    // windows.
    EXPECT_EQ(console.screen().attribute(), normalAttr);
}

TEST_F(RulesScreen, SetsTheMessageAndHintTexts) {
    EXPECT_EQ(st.state.messageLine, "Т Е С Т О Р И Я"_cp866);
    EXPECT_EQ(st.state.hintLine1, "Нажмите <ENTER> для начала работы"_cp866);
    EXPECT_EQ(st.state.hintLine2, "или <ESC> для получения дополнительных ПОЯСНЕНИЙ"_cp866);
}

}  // namespace
}  // namespace testoria

/*
 * Runs showTitleScreen on a virtual console and compares the result with rows written out by hand
 * as UTF-8. The fixture gives each test its own console and station; the checks cover text,
 * colours, the state left behind and the fate of keys typed early. A snapshot of text and
 * attributes lets two drawings be compared as a whole.
 */
#include "main/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/virtual/virtual_console.h"
#include "support/screen_rows.h"
#include "text/cp866.h"

namespace testoria {
namespace {

using namespace screen_rows;

// The title screen as a student sees it, row by row, trailing blanks cut.
std::vector<std::string> expectedTitleScreen() {
    const std::string top = frameTop();
    const std::string bottom = frameBottom();
    // Index 0 is unused, so an index is the screen row from 1 to 25. Rows not assigned below stay
    // empty strings, which makes the comparison demand that they are blank on screen.
    std::vector<std::string> rows(26);
    rows[1] = top;
    // Between the frame's sides there are 78 cells: 8 blanks, 57 characters of greeting and 13
    // blanks.
    rows[2] = framed(std::string(8, ' ') + "Добро пожаловать! Сегодня компьютер проверит Ваши знания." +
                     std::string(13, ' '));
    rows[3] = bottom;
    // Text placed at column 7 has six blanks before it here, because the expected rows start at
    // column 1.
    rows[5] = "      Т Е С Т О Р И Я   верс.1, авт.Ю. Ксеноров";
    rows[6] = "      " + repeat("▄", 63);
    rows[7] = std::string(24, ' ') + "Дорогой пользователь!";
    rows[8] = "   Суть ТЕСТОРИИ заключается в том,  чтобы среди  предоставленных";
    rows[9] = "вариатов  ответов  безошибочно   выбирать  правильные.   При  этом Вы получите";
    rows[10] = "уникальный  набор  вопросов,  составляемых  компьютером  специально  для  Вас.";
    rows[11] = "Вариант  ответа  ВЫБИРАЙТЕ  клавишами   ↑  и  ↓.  Правильные  ответы отмечайте";
    rows[12] = "нажатием  →.  При  этом  ОТВЕТ ПОМЕТИТСЯ(!)  знаком √. Для  удаления  ошибочно";
    rows[13] = "введенного ответа нажмите ←. ПОСЛЕ ввода ВСЕХ ответов нажмите клавишу  <ENTER>.";
    rows[14] = "НИЖНЕЕ окно будет постоянно содержать ИНСТРУКЦИИ-подсказки для Вас.";
    rows[20] = top;
    rows[21] = framed(std::string(30, ' ') + "НАЖМИТЕ <ENTER>" + std::string(33, ' '));
    rows[22] = framed(std::string(78, ' '));
    rows[23] = bottom;
    return rows;
}

struct Snapshot {
    std::vector<std::string> text;
    std::vector<std::vector<std::uint8_t>> attrs;
    bool operator==(const Snapshot&) const = default;
};

// Attributes are taken for all 80 columns, so a change of colour under trailing blanks shows up
// even though the row text is cut. Column col lands at index col - 1 of its row.
Snapshot snapshot(const VirtualConsole& c) {
    Snapshot s{std::vector<std::string>(26), std::vector<std::vector<std::uint8_t>>(26)};
    for (int r = 1; r <= 25; ++r) {
        s.text[r] = c.row(r);
        for (int col = 1; col <= 80; ++col) s.attrs[r].push_back(c.cell(r, col).attr);
    }
    return s;
}

class TitleScreen : public ::testing::Test {
protected:
    // Declared before the station, which takes the console in its constructor.
    VirtualConsole console;
    Station st{console};
};

TEST_F(TitleScreen, ShowsEveryTextAtItsRowAndColumn) {
    showTitleScreen(st);
    auto expected = expectedTitleScreen();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(console.row(r), expected[r]) << "row " << r;
}

TEST_F(TitleScreen, WindowsInTheWindowColourAndTheBodyInTheNormalColour) {
    showTitleScreen(st);
    expectWindowAndBodyColours(console);
}

TEST_F(TitleScreen, NoBodyRowWraps) {
    showTitleScreen(st);
    // The longest text, row 13, ends in column 79; row 14 starts with its own text.
    EXPECT_EQ(console.cells(13, 79, 80), ". ");
    EXPECT_EQ(console.cells(14, 1, 6), "НИЖНЕЕ");
}

TEST_F(TitleScreen, LeavesTheNormalColourAndTheSecondHintLineEmpty) {
    // showTitleScreen does not write hintLine2, so the check below needs it emptied first.
    st.state.hintLine2.clear();
    showTitleScreen(st);
    EXPECT_EQ(console.screen().attribute(), normalAttr);
    EXPECT_TRUE(st.state.hintLine2.empty());
    EXPECT_EQ(st.state.hintLine1, "НАЖМИТЕ <ENTER>"_cp866);
    EXPECT_LE(st.state.messageLine.size(), 75u);
}

TEST_F(TitleScreen, DropsUpToTenKeysTypedBeforeIt) {
    struct Case {
        std::string typed, left;
    };
    for (const Case& k : {Case{"abcdefghijkl", "kl"}, Case{"abcdefghij", ""}, Case{"abc", ""}}) {
        // A new console for each case keeps the keys left by one, such as "kl", out of the next.
        VirtualConsole c;
        Station s{c};
        c.typeAt(0, k.typed);
        showTitleScreen(s);
        std::string left;
        while (c.keyWaiting()) left += c.pollKey();
        EXPECT_EQ(left, k.left) << "typed " << k.typed;
    }
}

TEST_F(TitleScreen, DrawnAgainAfterTheIdleScreenItIsTheSame) {
    showTitleScreen(st);
    Snapshot first = snapshot(console);
    // Clears the first drawing, then leaves other text and a moved cursor behind, so the second
    // call has to rebuild the screen from a different starting point with the state already
    // filled.
    console.clearScreen();
    console.moveCursor(15, 30);
    console.writeText("Нажмите любую клавишу"_cp866);
    console.clearScreen();
    showTitleScreen(st);
    EXPECT_EQ(snapshot(console), first);
}

}  // namespace
}  // namespace testoria

/*
 * Draws the title screen on a cleared console by filling the station's state and then calling the
 * window routines, which get their text through that state. The greeting and the hint are
 * therefore stored before the calls that show them. The body text goes straight to the console
 * from one table of row, column and CP866 text.
 */
#include "main/title_screen.h"

#include <string>
#include <vector>

#include "console/keys.h"
#include "main/placed_text.h"
#include "screen/windows.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// The station's greeting in the upper window.
const std::string titleMessage = "Добро пожаловать! Сегодня компьютер проверит Ваши знания."_cp866;

const std::vector<PlacedText>& titleTexts() {
    static const std::vector<PlacedText> texts = {
        {5, 7, "Т Е С Т О Р И Я   верс.1, авт.Ю. Ксеноров"_cp866},
        {6, 7, std::string(63, '\xDC')},  // the name underlined with ▄
        {7, 25, "Дорогой пользователь!"_cp866},
        {8, 1, "   Суть ТЕСТОРИИ заключается в том,  чтобы среди  предоставленных"_cp866},
        {9, 1, "вариатов  ответов  безошибочно   выбирать  правильные.   При  этом Вы получите"_cp866},
        {10, 1, "уникальный  набор  вопросов,  составляемых  компьютером  специально  для  Вас."_cp866},
        {11, 1, "Вариант  ответа  ВЫБИРАЙТЕ  клавишами   ↑  и  ↓.  Правильные  ответы отмечайте"_cp866},
        {12, 1, "нажатием  →.  При  этом  ОТВЕТ ПОМЕТИТСЯ(!)  знаком √. Для  удаления  ошибочно"_cp866},
        {13, 1, "введенного ответа нажмите ←. ПОСЛЕ ввода ВСЕХ ответов нажмите клавишу  <ENTER>."_cp866},
        {14, 1, "НИЖНЕЕ окно будет постоянно содержать ИНСТРУКЦИИ-подсказки для Вас."_cp866},
    };
    return texts;
}

}  // namespace

void showTitleScreen(Station& st) {
    Console& c = st.console;
    c.clearScreen();
    st.state.messageLine = titleMessage;
    drawUpperWindow(st);
    showMessageLine(st);
    // The count bounds the draining: with twelve keys waiting and a limit of ten, the last two
    // stay for the next reader.
    for (int i = 0; i < keys::typedAheadKeys; ++i) c.pollKey();

    writePlacedTexts(c, titleTexts());

    // hintLine2 is not set here and keeps what the caller left in it.
    st.state.hintLine1 = "НАЖМИТЕ <ENTER>"_cp866;
    drawLowerWindow(st);
    showHintLines(st);
}

}  // namespace testoria

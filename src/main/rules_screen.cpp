/*
 * Draws the rules over the windows left by the title screen, from a table of texts with fixed
 * positions. The message and hint texts go into the state first, because the functions that show
 * them take only the station.
 */
#include "main/rules_screen.h"

#include <string>
#include <vector>

#include "main/placed_text.h"
#include "screen/windows.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// Row 13 stays empty.
const std::vector<PlacedText>& rulesTexts() {
    // Built on the first call and shared by later ones. Each line is broken and padded by hand to
    // fit its row, as writePlacedTexts does no wrapping.
    static const std::vector<PlacedText> texts = {
        {5, 1, "После  проверки  компьютер  пометит  верные  ответы  и  покажет Ваш рейтинг,"_cp866},
        {6, 1, "то есть показатель успешности  поиска  Вами  правильных  ответов.   При этом"_cp866},
        {7, 1, "-100% соответствует выбору исключительно  ошибочных ответов,   0%  -  выбору"_cp866},
        {8, 1, "равного  количества  верных  и  неверных  вариантов,   а +100%  -  полностью "_cp866},
        {9, 1, "правильному выбору всех верных вариантов. Учтите, что пропущенный правильный"_cp866},
        {10, 1, "ответ также уменьшает рейтинг. Если Вы не знаете  верного  ответа  на данный"_cp866},
        {11, 1, "вопрос, Вы можете отказаться от ответа, нажав <ENTER> без  установки  меток."_cp866},
        {12, 1, "Однако, за этот вопрос Вы получите 0 баллов, что также уменьшит Ваш рейтинг."_cp866},
        {14, 5, "Все ясно ? Если НЕТ, нажмите клавишу Esc (в верхнем левом углу)."_cp866},
    };
    return texts;
}

}  // namespace

void showRulesScreen(Station& st) {
    // Needed first: the placed texts overwrite only their own cells, so longer title texts would
    // show through around them.
    clearWorkArea(st);
    st.state.messageLine = "Т Е С Т О Р И Я"_cp866;
    showMessageLine(st);
    writePlacedTexts(st.console, rulesTexts());
    st.state.hintLine1 = "Нажмите <ENTER> для начала работы"_cp866;
    st.state.hintLine2 = "или <ESC> для получения дополнительных ПОЯСНЕНИЙ"_cp866;
    showHintLines(st);
}

}  // namespace testoria

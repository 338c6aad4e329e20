#include "demo/demonstration.h"

#include <string>
#include <string_view>

#include "answering/answer_entry.h"
#include "answering/checking.h"
#include "screen/colours.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// The sample question: its answers in their fixed order, one per row from
// row 6, each shown as 18 characters from column 5.
struct SampleAnswer {
    char marker;  // '$' correct, '?' wrong
    std::string line;
    double hz;  // the answer's step in the rising run of tones
};
const SampleAnswer sampleAnswers[] = {
    {'$', "-ДИВАН            "_cp866, 2000}, {'$', "-ЧЕМОДАН          "_cp866, 2330},
    {'$', "-САКВОЯЖ          "_cp866, 2660}, {'?', "-КАСТЕТ           "_cp866, 3000},
    {'?', "-ПИСТОЛЕТ         "_cp866, 3330}, {'?', "-ПАТРОНТАШ        "_cp866, 3660},
    {'$', "-СОБАЧОНКУ        "_cp866, 4000},
};
constexpr int sampleFirstRow = 6, answerColumn = 5;

constexpr double signalHz = 4000;
constexpr double shortToneTicks = 0.5;
constexpr double walkToneTicks = 0.3;

struct Lesson {
    Station& st;
    Console& c = st.console;

    void tone(double hz) { c.playTone(hz, shortToneTicks); }
    // Writes at a position and starts a new line, as the lesson's script does.
    void writeAt(int row, int col, std::string_view text) {
        c.moveCursor(row, col);
        c.writeText(text);
        c.newLine();
    }
    void message(std::string text) {
        st.state.messageLine = std::move(text);
        showMessageLine(st);
    }
    void hints(std::string first, std::string second) {
        st.state.hintLine1 = std::move(first);
        st.state.hintLine2 = std::move(second);
        showHintLines(st);
    }
    void textColour(int fg) { c.setColour(fg); }
};

// The word of an answer line: the text after the hyphen, without the blanks.
std::string answerWord(std::string_view line) {
    std::string_view word = line.substr(1);
    return std::string(word.substr(0, word.find(' ')));
}

}  // namespace

void runDemonstration(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    Lesson l{st};

    l.hints("", "");
    clearWorkArea(st);
    l.message("Сейчас Вы все увидите сами. Попробуйте свои силы в игре"_cp866);
    l.tone(signalHz);
    l.hints("Внимательно читайте пояснения в этом окне"_cp866,
            "а затем ответьте на поставленый вопрос, пометив верные ответы."_cp866);
    c.delay(5);

    l.textColour(blinkingLightCyan);
    l.writeAt(5, 5, "В О П Р О С"_cp866);
    c.delay(2);
    l.tone(signalHz);
    l.textColour(normalColour.fg);
    l.writeAt(5, 3, "ЧТО  ДАМА  СДАВАЛА  В  БАГАЖ?"_cp866);
    l.textColour(blinkingLightCyan);
    l.writeAt(9, 6, "  О Т В Е Т Ы"_cp866);
    l.tone(signalHz);
    c.delay(2);
    // Most of the heading goes; its first letter stays until the fourth
    // answer covers it.
    l.writeAt(9, 10, std::string(19, ' '));
    l.textColour(normalColour.fg);

    ShownQuestion& q = s.question;
    q = ShownQuestion{};
    for (const auto& a : sampleAnswers) {
        l.tone(a.hz);
        l.writeAt(sampleFirstRow + q.answerCount(), answerColumn, a.line);
        q.answerOrigin.push_back(q.answerCount());
        q.answerText.push_back(a.marker + answerWord(a.line));
    }
    q.firstAnswerRow = sampleFirstRow;
    showStatusLine(st);

    l.message("Так выглядит вопрос. Теперь читайте пояснения в нижнем окне."_cp866);
    l.tone(signalHz);
    c.delay(5);
    l.hints("Сначала стрелку - КУРСОР подведите к ОТВЕТУ, который Вам кажется ВЕРНЫМ."_cp866,
            "Курсор передвигается НАЖАТИЕМ СТРЕЛОК ↑ И ↓"_cp866);
    l.tone(signalHz);
    c.delay(10);

    // The pointer walks down the answers in column 3, a second on each.
    const int lastRow = sampleFirstRow + q.answerCount() - 1;
    for (int row = sampleFirstRow; row <= lastRow; ++row) {
        l.writeAt(row, 3, std::string(1, pointerSign));
        c.playTone(100.0 * row, walkToneTicks);
        c.delay(1);
        l.writeAt(row, 3, " ");
    }

    l.hints("Подведя КУРСОР к ВЕРНОМУ ОТВЕТУ, нажмите СТРЕЛКУ →. Ответ пометится."_cp866,
            "Стирает ненужную метку ←. Пометив ВСЕ верные ОТВЕТЫ нажмите <ENTER>."_cp866);
    l.tone(signalHz);
    c.delay(7);
    l.tone(signalHz);
    l.message("А ТЕПЕРЬ П Р И С Т У П А Й Т Е   К  ВВОДУ ОТВЕТА!"_cp866);

    enterAnswers(st);
    checkAnswers(st);
    l.tone(signalHz);
    l.hints("МЕРЦАЮЩИЕ  МЕТКИ  УКАЗЫВАЮТ  ВЕРНЫЕ  ОТВЕТЫ"_cp866,
            "Для начала работы в основном режиме нажмите клавишу ENTER"_cp866);
    s.keyInput = c.waitKeys(1);
    clearWorkArea(st);
    l.message("");
    useColour(c, normalColour);
}

}  // namespace testoria

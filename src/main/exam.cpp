#include "main/exam.h"

#include <algorithm>
#include <string>

#include "answering/answer_entry.h"
#include "answering/checking.h"
#include "console/keys.h"
#include "console/open_file.h"
#include "content/catalog.h"
#include "content/question_presentation.h"
#include "content/topic_file.h"
#include "content/working_file.h"
#include "main/configuration.h"
#include "main/supervisor_code.h"
#include "results/journal.h"
#include "screen/colours.h"
#include "screen/windows.h"
#include "state/guarded.h"
#include "text/cp866.h"
#include "text/numbers.h"

namespace testoria {

namespace {

constexpr int getReadyColumn = 18, getReadyFirstRow = 13, getReadySecondRow = 15;
constexpr int rejectedRow = 12, rejectedColumn = 25;
constexpr double rejectedSeconds = 2;
constexpr double waitBeforeEntrySeconds = 1;
constexpr double startTone = 4000, startToneTicks = 1;

void writeAt(Console& c, int row, int col, std::string_view text) {
    c.moveCursor(row, col);
    c.writeText(text);
}

// The topic file could not be used: the student is told so for two seconds,
// in the station's own words only. What was wrong with the file is the
// teacher's to read, from the check (topicProblem keeps it).
void showRejectedTopic(Station& st) {
    Console& c = st.console;
    c.setColour(plainGrey);
    clearWorkArea(st);
    writeAt(c, rejectedRow, rejectedColumn, "Этого файла нет в каталоге!"_cp866);
    c.delay(rejectedSeconds);
}

// Topic choice until a topic file has given a question set.
void prepareQuestionSet(Station& st) {
    Console& c = st.console;
    while (true) {
        clearWorkArea(st);
        c.setCursorVisible(false);
        chooseTopic(st);
        clearWorkArea(st);
        c.setColour(blinkingLightCyan);
        writeAt(c, getReadyFirstRow, getReadyColumn, "С О Б Е Р И Т Е С Ь  ПЕРЕД  С Т А Р Т О М!!!"_cp866);
        writeAt(c, getReadySecondRow, getReadyColumn, "ЖДИТЕ ВОПРОСА,  НЕ   НАЖИМАЯ НИКАКИХ КЛАВИШ!"_cp866);
        // Shown before the draw, which reads the whole topic file: on a slow
        // network folder it is what the student looks at meanwhile.
        c.present();
        openTopic(st);
        clearWorkArea(st);
        if (st.state.abortFlag != 1) return;
        showRejectedTopic(st);
    }
}

// The result prompt's timeout: it goes on by itself, as for a key that is
// not Esc.
void resultTimeout(Station& st) {
    st.state.resultTimedOut = true;
}

// The result prompt's wait: a key in keyInput, or resultTimedOut raised by
// resultTimeout. The handler runs inside pollKey and idle.
void waitForResultKey(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    s.keyInput.clear();
    s.resultTimedOut = false;
    c.dropWaitingKeys();  // typed before the prompt was shown
    c.onTimer(s.configuration.resultWaitSeconds, st.handler(resultTimeout));
    while (s.keyInput.empty() && !s.resultTimedOut) {
        std::string key = c.pollKey();
        if (!key.empty())
            s.keyInput = key;
        else if (!s.resultTimedOut)
            c.idle();
    }
    c.timerOff();
}

// False when there is no question left to ask: the last record had no
// answer lines, so it is not asked and does not count.
bool askQuestion(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    presentQuestion(st);
    if (s.question.answerCount() == 0) return false;
    s.hintLine1 = "Строку выбирать ↑ и ↓.  НАЖМИТЕ → чтобы пометить ответ."_cp866;
    s.hintLine2 = "Стирать метки клавишей ←. ПОСЛЕ расстановки ВСЕХ меток нажмите ENTER."_cp866;
    showHintLines(st);
    c.delay(waitBeforeEntrySeconds);
    c.playTone(startTone, startToneTicks);
    const Tick entryStart = c.ticks();
    enterAnswers(st);
    const double entrySeconds = static_cast<double>(c.ticks() - entryStart) * secondsPerTick;
    checkAnswers(st);
    updateRating(s.rating, s.questionNumber);
    appendJournalQuestion(st, s.question,
                          {.questionNumber = s.questionNumber,
                           .score = s.rating.questionScore,
                           .seconds = entrySeconds,
                           .timedOut = s.timeLeft <= 0});
    s.hintLine1 = "Вы ответили на "_cp866 + numberText(s.questionNumber) + " вопросов. Ваш рейтинг ="_cp866 +
                  s.rating.ratingText + "%";
    s.hintLine2 = "Нажмите клавишу <ENTER> для продолжения работы"_cp866;
    showHintLines(st);
    return true;
}

}  // namespace

void updateRating(Rating& rating, int questionNumber) {
    rating.scoreSum += rating.questionScore;
    rating.averageRating = toInt16(static_cast<double>(rating.scoreSum) / questionNumber);
    rating.ratingText = numberText(rating.averageRating);
}

void runTest(Station& st) {
    guarded(st, [&] {
        State& s = st.state;
        Console& c = st.console;
        prepareQuestionSet(st);
        beginJournalTest(st);
        OpenFile working(c, c.workingFilePath().string(), workingFile, FileMode::input);
        // The working file may hold fewer records than testLength (a short
        // topic file): the test then ends with the last one.
        const int bound = std::min(s.configuration.testLength, s.recordsCopied);
        s.rating.ratingText =
            numberText(s.rating.averageRating);  // a rating even if no question can be shown
        for (s.questionNumber = 1; s.questionNumber <= bound; ++s.questionNumber) {
            // The working file has run out (a record without answers ran into
            // the next one): the test ends with the questions shown so far.
            if (c.atFileEnd(workingFile)) break;
            if (!askQuestion(st)) break;
            waitForResultKey(st);
            if (!s.keyInput.empty() && s.keyInput[0] == keys::escCode) {
                c.beep();
                if (supervisorCodeTyped(st)) {
                    s.endedBySupervisor = s.questionNumber < bound;  // before the last question
                    s.questionNumber = bound;
                }
            }
        }
        working.close();
    });
}

}  // namespace testoria

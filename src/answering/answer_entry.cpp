/*
 * Runs one question's entry as a polling loop that shares State with the handlers it installs. The
 * arrow handlers change pointerRow and answerMark and redraw columns 2 and 3, while the loop
 * itself acts on Enter alone. It ends once waitDone is nonzero, whether Enter or a handler set it.
 * The marks are sized before any handler goes in, because the handlers index them by pointerRow.
 */
#include "answering/answer_entry.h"

#include <algorithm>
#include <string>

#include "answering/answer_time.h"
#include "console/keys.h"
#include "state/guarded.h"

namespace testoria {

namespace {

constexpr int pointerColumn = 2;
constexpr int markColumn = 3;
constexpr double markTone = 5500, unmarkTone = 5000, signToneTicks = 2;
constexpr double answerTickSeconds = 10;

void writeAt(Console& c, int row, int col, char ch) {
    c.moveCursor(row, col);
    c.writeText(std::string(1, ch));
}

int lastAnswerRow(const State& s) {
    // First row 8 with three answers gives 8 + 3 - 1 = 10.
    return s.question.firstAnswerRow + answerRows(s.question) - 1;
}

// The mark place of the answer under the pointer, or -1 when there is none.
int answerUnderPointer(const State& s) {
    const int i = s.pointerRow - s.question.firstAnswerRow;
    return i >= 0 && i < static_cast<int>(s.question.answerMark.size()) ? i : -1;
}

void setMark(Station& st, char sign, int mark, double hz) {
    guarded(st, [&] {
        State& s = st.state;
        writeAt(st.console, s.pointerRow, markColumn, sign);
        // Stored after the sign is written: if the write throws, the mark keeps its old value.
        if (const int i = answerUnderPointer(s); i >= 0) s.question.answerMark[i] = mark;
        st.console.playTone(hz, signToneTicks);
    });
}

// Switches the entry's events off however the entry ends, an error included.
struct EntryEvents {
    Console& c;
    ~EntryEvents() {
        for (ArrowKey k : {ArrowKey::up, ArrowKey::down, ArrowKey::left, ArrowKey::right}) c.arrowKeyOff(k);
        c.timerOff();
    }
};

}  // namespace

int answerRows(const ShownQuestion& q) {
    // No answers still give one row, and ten give nine.
    return std::clamp(q.answerCount(), 1, markPlaces);
}

void enterAnswers(Station& st) {
    guarded(st, [&] {
        State& s = st.state;
        Console& c = st.console;
        s.question.answerMark.assign(answerRows(s.question), 0);
        // Created before the first event is switched on, so an error during the setup below also
        // switches them off.
        EntryEvents events{c};
        c.onTimer(answerTickSeconds, st.handler(answerTimeTick));
        s.waitDone = 0;
        s.pointerRow = s.question.firstAnswerRow;
        // Keys that arrived before this are typed-ahead keys, arrows included:
        // they stay in the key queue and are among the ten dropped below.
        c.onArrowKey(ArrowKey::up, st.handler(movePointerUp));
        c.onArrowKey(ArrowKey::left, st.handler(unmarkAnswer));
        c.onArrowKey(ArrowKey::down, st.handler(movePointerDown));
        c.onArrowKey(ArrowKey::right, st.handler(markAnswer));
        writeAt(c, s.pointerRow, pointerColumn, pointerSign);
        for (int i = 0; i < keys::typedAheadKeys; ++i) c.pollKey();
        while (s.waitDone == 0) {
            s.pressedKey = c.pollKey();
            if (s.pressedKey == keys::enter)
                s.waitDone = 1;
            else if (s.pressedKey.empty() && s.waitDone == 0)
                c.idle();
        }
    });
}

void movePointerUp(Station& st) {
    guarded(st, [&] {
        State& s = st.state;
        writeAt(st.console, s.pointerRow, pointerColumn, ' ');
        // The old pointer is blanked before the row changes. With rows 8 to 10, Up from 8 gives 7
        // and wraps to 10.
        if (--s.pointerRow < s.question.firstAnswerRow) s.pointerRow = lastAnswerRow(s);
        writeAt(st.console, s.pointerRow, pointerColumn, pointerSign);
    });
}

void movePointerDown(Station& st) {
    guarded(st, [&] {
        State& s = st.state;
        writeAt(st.console, s.pointerRow, pointerColumn, ' ');
        if (++s.pointerRow > lastAnswerRow(s)) s.pointerRow = s.question.firstAnswerRow;
        writeAt(st.console, s.pointerRow, pointerColumn, pointerSign);
    });
}

void markAnswer(Station& st) {
    setMark(st, markSign, 1, markTone);
}

void unmarkAnswer(Station& st) {
    setMark(st, ' ', 0, unmarkTone);
}

}  // namespace testoria

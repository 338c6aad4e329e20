#include "answering/answer_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "screen/status_line.h"
#include "text/station_error.h"

namespace testoria {
namespace {

// A station with a question's answer lines on the screen as the presentation
// leaves them: blanks in columns 1-3, "-" and the text from column 4, and the
// status line with its time bar.
struct Desk {
    VirtualConsole console;
    Station st{console};

    explicit Desk(int answers, int firstRow = 8) {
        ShownQuestion& q = st.state.question;
        q.firstAnswerRow = firstRow;
        for (int i = 1; i <= answers; ++i) {
            q.answerText.push_back("?answer " + std::to_string(i));
            console.moveCursor(firstRow + i - 1, 4);
            console.writeText("-answer " + std::to_string(i));
        }
        showStatusLine(st);
    }

    // Column `col` of every answer row, top to bottom, as UTF-8.
    std::string column(int col) {
        std::string out;
        for (int i = 0; i < st.state.question.answerCount(); ++i)
            out += console.cells(st.state.question.firstAnswerRow + i, col, col);
        return out;
    }

    int tonesOf(double hz) {
        int n = 0;
        for (const auto& t : console.tones()) n += t.hz == hz;
        return n;
    }

    const std::vector<int>& marks() { return st.state.question.answerMark; }
};

TEST(AnswerEntry, PointerMovesAndWrapsAround) {
    struct Case {
        int answers;
        std::vector<std::string> keys;
        std::string pointer;  // column 2 of the answer rows afterwards
    } cases[] = {
        {3, {}, "→  "},
        {3, {keys::up}, "  →"},  // first to last
        {3, {keys::down, keys::down}, "  →"},
        {3, {keys::down, keys::down, keys::down}, "→  "},  // last to first
        {3, {keys::down, keys::up, keys::up, keys::up}, " → "},
        {1, {keys::up, keys::down, keys::down, keys::up}, "→"},  // one answer: redrawn in place
    };
    for (const auto& c : cases) {
        Desk d(c.answers);
        for (const auto& k : c.keys) d.console.press(k, 0.2);
        d.console.press(keys::enter, 0.2);
        enterAnswers(d.st);
        SCOPED_TRACE(std::to_string(c.answers) + " answers, " + std::to_string(c.keys.size()) + " keys");
        EXPECT_EQ(d.column(2), c.pointer);
        EXPECT_EQ(d.column(1), std::string(c.answers, ' '));
        EXPECT_EQ(d.column(3), std::string(c.answers, ' '));
        // The blanks before the arrow are the rows above the pointer.
        EXPECT_EQ(d.st.state.pointerRow,
                  d.st.state.question.firstAnswerRow + static_cast<int>(c.pointer.find("→")));
        EXPECT_EQ(d.tonesOf(5500) + d.tonesOf(5000), 0);
    }
}

TEST(AnswerEntry, MarksAndTheirTones) {
    Desk d(4);
    // Right twice on answer 1: one mark, two tones. Left on the unmarked
    // answer 2: a blank, a tone, no mark. Answer 4 marked, then erased; answer
    // 3 marked.
    for (const auto& k : {keys::right, keys::right, keys::down, keys::left, keys::down, keys::down,
                          keys::right, keys::left, keys::up, keys::right})
        d.console.press(k, 0.3);
    d.console.press(keys::enter, 0.3);
    enterAnswers(d.st);
    EXPECT_EQ(d.column(3), "√ √ ");
    EXPECT_EQ(d.marks(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(d.tonesOf(5500), 4);
    EXPECT_EQ(d.tonesOf(5000), 2);
    for (const auto& t : d.console.tones())
        if (t.hz == 5500 || t.hz == 5000) {
            EXPECT_DOUBLE_EQ(t.endTick - t.startTick, 2.0);
        }
    // The answer texts are untouched.
    EXPECT_EQ(d.console.cells(8, 4, 11), "-answer ");
    EXPECT_EQ(d.console.cells(11, 4, 12), "-answer 4");
}

TEST(AnswerEntry, MarksOfAnEarlierQuestionNeverCarryOver) {
    Desk d(3);
    d.st.state.question.answerMark.assign(9, 1);
    d.console.press(keys::enter);
    enterAnswers(d.st);
    EXPECT_EQ(d.marks(), std::vector<int>(3, 0));
    EXPECT_EQ(d.column(3), "   ");
}

TEST(AnswerEntry, OtherKeysChangeNothing) {
    Desk d(3);
    std::vector<std::string> before;
    for (int r = 1; r <= 25; ++r) before.push_back(d.console.row(r));
    for (const auto& k : {keys::esc, std::string("a"), std::string("1"), std::string(" "), keys::f1,
                          keys::home, keys::pageDown, keys::backspace, keys::tab, std::string("\n")})
        d.console.press(k, 0.2);
    d.console.press(keys::enter, 0.2);
    enterAnswers(d.st);
    before[8 - 1] = " →" + before[8 - 1].substr(2);  // the pointer on answer 1 is the only change
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(d.console.row(r), before[r - 1]) << "row " << r;
    EXPECT_EQ(d.marks(), std::vector<int>(3, 0));
    EXPECT_TRUE(d.console.tones().empty());
    EXPECT_TRUE(d.console.bells().empty());
}

TEST(AnswerEntry, KeysTypedAhead) {
    struct Case {
        const char* name;
        std::vector<std::string> typedAhead;  // waiting when the entry begins
        bool endsAtOnce;                      // else the later Down and Enter run
    } cases[] = {
        {"Enter as the tenth key is dropped",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", keys::enter},
         false},
        {"Enter alone is dropped", {keys::enter}, false},
        {"Enter as the eleventh key ends the entry",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", keys::enter},
         true},
        {"arrows typed ahead do not act", {keys::down, keys::right, keys::down}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk d(3);
        for (const auto& k : c.typedAhead) d.console.pressAt(0, k);
        d.console.press(keys::down, 1);
        d.console.press(keys::enter, 1);
        enterAnswers(d.st);
        EXPECT_EQ(d.st.state.pointerRow, c.endsAtOnce ? 8 : 9);
        EXPECT_EQ(d.column(2), c.endsAtOnce ? "→  " : " → ");
        EXPECT_EQ(d.column(3), "   ");
        EXPECT_EQ(d.st.state.waitDone, 1);
        if (c.endsAtOnce) {
            EXPECT_EQ(d.console.now(), 0);
        }
    }
}

TEST(AnswerEntry, EventsAreOffAfterTheEntry) {
    Desk d(3);
    d.console.press(keys::enter, 1);
    enterAnswers(d.st);
    float timeLeft = d.st.state.timeLeft;
    d.console.pressAt(d.console.now(), keys::down);
    d.console.pressAt(d.console.now(), keys::right);
    EXPECT_EQ(d.console.pollKey(), keys::down);  // a plain key again, not an event
    EXPECT_EQ(d.console.pollKey(), keys::right);
    d.console.delay(30);  // no answer-time tick any more
    EXPECT_EQ(d.st.state.timeLeft, timeLeft);
    EXPECT_TRUE(d.console.tones().empty());
    EXPECT_EQ(d.column(2), "→  ");
    EXPECT_EQ(d.column(3), "   ");
}

TEST(AnswerEntry, NoMarkOutsideTheNinePlaces) {
    // A tenth answer line: the pointer keeps to the first nine rows.
    Desk d(10, 6);
    d.st.state.rating.questionScore = 42;
    for (const auto& k : {keys::up, keys::right, keys::down, keys::up, keys::right}) d.console.press(k, 0.2);
    d.console.press(keys::enter, 0.2);
    enterAnswers(d.st);
    EXPECT_EQ(d.st.state.pointerRow, 14);
    EXPECT_EQ(d.console.cells(14, 2, 3), "→√");
    EXPECT_EQ(d.console.cells(15, 1, 3), "   ");
    EXPECT_EQ(d.marks(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(d.st.state.rating.questionScore, 42);
    EXPECT_EQ(d.st.state.question.answerCount(), 10);
}

TEST(AnswerEntry, AnErrorInAKeyHandlerIsTrappedAndTheEntryGoesOn) {
    // Three answers from row 24: the third would stand below the screen.
    for (bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "trap armed" : "trap not armed");
        VirtualConsole console;
        Station st{console};
        st.state.trapArmed = armed;
        st.state.question.answerText.assign(3, "?");
        st.state.question.firstAnswerRow = 24;
        for (const auto& k : {keys::down, keys::down, keys::enter}) console.press(k, 0.2);
        if (!armed) {
            EXPECT_THROW(enterAnswers(st), StationError);
            continue;
        }
        enterAnswers(st);
        // The second Down failed with a beep; the entry went on to the Enter.
        EXPECT_EQ(console.bells().size(), 1u);
        EXPECT_EQ(st.state.abortFlag, 1);
        EXPECT_TRUE(console.scriptDone());
        EXPECT_EQ(console.cells(24, 2, 2), " ");
        EXPECT_EQ(console.cells(25, 2, 2), " ");
    }
}

}  // namespace
}  // namespace testoria

/*
 * Runs the time limit on a virtual console, first through enterAnswers with keys scheduled
 * beforehand, then by calling answerTimeTick directly. A fresh SixStepDesk for each case starts
 * with a full bar of six blocks, so what remains of the bar and of timeLeft shows how many ticks
 * have passed. The direct calls allow the cursor, colour and tones to be checked after each single
 * tick.
 */
#include "answering/answer_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answering/answer_entry.h"
#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "screen/status_line.h"

namespace testoria {
namespace {

constexpr Tick period = 182;  // 10 seconds of the 18.2 Hz clock

// Three answers from row 8: a budget of 6 steps, the bar in columns 22-27.
struct SixStepDesk {
    VirtualConsole console;
    Station st{console};

    SixStepDesk() {
        st.state.question.answerText.assign(3, "?");
        st.state.question.firstAnswerRow = 8;
        for (int i = 0; i < 3; ++i) {
            console.moveCursor(8 + i, 4);
            console.writeText("-answer");
        }
        showStatusLine(st);
    }

    // Seven columns are read for six blocks: the blank column 28 shows that the bar is not drawn
    // too long.
    std::string bar() { return console.cells(statusRow, 22, 28); }

    std::vector<double> chirpStarts() {
        std::vector<double> starts;
        // Only the first tone of a chirp is 1400 Hz, so each tick gives one entry.
        for (const auto& t : console.tones())
            if (t.hz == 1400) starts.push_back(t.startTick);
        return starts;
    }
};

// Padded to the seven columns that bar() reads; n must not exceed 7, or the padding length would
// wrap to a huge unsigned number.
std::string blocks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "█";
    return s + std::string(7 - n, ' ');
}

TEST(AnswerTime, TheBarShrinksEveryTenSeconds) {
    struct Case {
        double enterAt;  // seconds after the entry began; 0 for no Enter
        int blocksLeft;
    } cases[] = {{5, 6}, {9.9, 6}, {10.1, 5}, {25, 4}, {35, 3}, {55, 1}, {0, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.enterAt);
        SixStepDesk d;
        ASSERT_EQ(d.bar(), blocks(6));
        if (c.enterAt > 0) d.console.typeAtSeconds(c.enterAt, keys::enter);
        enterAnswers(d.st);
        // Enter at 25 s leaves 4 blocks, so 2 ticks have passed and chirps are expected at 182 and
        // 364.
        int ticks = 6 - c.blocksLeft;
        EXPECT_EQ(d.bar(), blocks(c.blocksLeft));
        EXPECT_EQ(d.st.state.timeLeft, static_cast<float>(c.blocksLeft));
        std::vector<double> expected;
        for (int k = 1; k <= ticks; ++k) expected.push_back(static_cast<double>(k * period));
        EXPECT_EQ(d.chirpStarts(), expected);
        if (c.enterAt == 0) {
            EXPECT_EQ(d.console.now(), 6 * period);  // the last block went at 60 s and the entry ended
        }
    }
}

TEST(AnswerTime, MarksMadeBeforeTheTimeOutStay) {
    SixStepDesk d;
    d.console.pressAt(100, keys::down);
    d.console.pressAt(120, keys::right);
    // No Enter is scheduled, so the entry ends by the time running out, with the mark on the
    // second answer (index 1, row 9) still in place.
    enterAnswers(d.st);
    EXPECT_EQ(d.st.state.waitDone, 1);
    EXPECT_EQ(d.st.state.question.answerMark[1], 1);
    EXPECT_EQ(d.console.cells(9, 2, 3), "→√");
}

TEST(AnswerTime, EachTickChirpsTakesABlockAndKeepsTheCursor) {
    SixStepDesk d;
    State& s = d.st.state;
    s.waitDone = 0;
    // A colour other than the normal one, so that the 0x07 expected below has to come from the
    // tick itself.
    d.console.setColour(14, 3);
    d.console.moveCursor(9, 40);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        std::size_t tonesBefore = d.console.tones().size();
        answerTimeTick(d.st);
        EXPECT_EQ(s.timeLeft, static_cast<float>(6 - k));
        EXPECT_EQ(d.bar(), blocks(6 - k));
        // Blocks go from the right: column 27 on the first tick, column 22 on the sixth.
        EXPECT_EQ(d.console.cell(statusRow, 28 - k).attr, 0x07);  // the blank in the normal colour
        EXPECT_EQ(d.console.screen().attribute(), 0x07);
        ASSERT_EQ(d.console.tones().size(), tonesBefore + 3);
        const ScheduledTone* t = &d.console.tones()[tonesBefore];
        struct {
            double hz, ticks;
        } chirp[] = {{1400, 0.5}, {1450, 1}, {1500, 1.5}};
        // The first start is taken as found; the others must follow without a gap, 0.5 and 1.5
        // ticks later.
        double start = t[0].startTick;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t[i].hz, chirp[i].hz);
            EXPECT_DOUBLE_EQ(t[i].startTick, start);
            EXPECT_DOUBLE_EQ(t[i].endTick, start + chirp[i].ticks);
            start = t[i].endTick;
        }
        if (k < 6) {
            EXPECT_EQ(s.waitDone, 0);
            EXPECT_EQ(d.console.cursorRow(), 9);
            EXPECT_EQ(d.console.cursorColumn(), 40);
            EXPECT_EQ(s.savedRow, 9);
            EXPECT_EQ(s.savedCol, 40);
        } else {
            EXPECT_EQ(s.waitDone, 1);
            EXPECT_EQ(d.console.cursorRow(), statusRow);  // the last tick leaves it after the bar's start
            EXPECT_EQ(d.console.cursorColumn(), 23);
        }
    }
    EXPECT_EQ(d.console.cells(statusRow, 3, 21), "Оставшееся время : ");
}

}  // namespace
}  // namespace testoria

/*
 * Plays the chirp, counts timeLeft down by one and blanks a block of the bar; at zero it sets
 * waitDone instead of putting the cursor back.
 */
#include "answering/answer_time.h"

#include "screen/colours.h"
#include "screen/status_line.h"

namespace testoria {

namespace {

// A short rising chirp, the same on every tick.
struct ChirpTone {
    double hz, ticks;
};
constexpr ChirpTone chirp[] = {{1400, 0.5}, {1450, 1}, {1500, 1.5}};

void blankBarColumn(Console& c, int col) {
    c.moveCursor(statusRow, col);
    c.writeText(" ");
}

}  // namespace

void answerTimeTick(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    for (auto tone : chirp) c.playTone(tone.hz, tone.ticks);
    s.timeLeft -= 1;
    useColour(c, normalColour);
    if (s.timeLeft <= 0) {
        s.waitDone = 1;
        blankBarColumn(c, timeBarColumn);
    } else {
        s.savedRow = c.cursorRow();
        s.savedCol = c.cursorColumn();
        // The reduced timeLeft is the block's offset: with six blocks in columns 22-27, the first
        // tick leaves 5 and blanks column 27.
        blankBarColumn(c, static_cast<int>(s.timeLeft) + timeBarColumn);
        c.moveCursor(s.savedRow, s.savedCol);
    }
}

}  // namespace testoria

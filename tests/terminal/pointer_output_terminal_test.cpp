// What a key costs on the wire: the station redraws only the cells a key
// changes, so moving the pointer over the answers writes a few bytes to the
// terminal, not the screen again. The figure does not depend on the
// machine's speed.
#include <gtest/gtest.h>

#include <chrono>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

using namespace std::chrono_literals;

// The cursor moves to the old pointer's cell, a blank, a move to the new
// one, the arrow (three bytes in UTF-8), perhaps a colour: a few dozen bytes.
// A repaint of the 80x25 screen writes thousands.
constexpr std::size_t mostBytesOfAPointerMove = 64;

int pointerRow(const PtySession& s) {
    for (int r = 5; r <= 18; ++r)
        if (s.cell(r, 2).text == "→") return r;
    return 0;
}

TEST(PointerOnTheTerminal, AMoveWritesOnlyTheCellsItChanges) {
    PtySession s(Launch::onCopyOfExamples());
    goToFirstQuestion(s);
    const int first = pointerRow(s);
    ASSERT_EQ(s.cell(first + 1, 4).text, "-") << "the first question needs a second answer\n" << s.dump();
    ASSERT_TRUE(s.waitForQuiet(300ms)) << s.dump();

    struct Move {
        VTermKey key;
        int from, to;
    };
    for (const Move& move : {Move{VTERM_KEY_DOWN, first, first + 1}, Move{VTERM_KEY_UP, first + 1, first}}) {
        const std::size_t before = s.outputBytes();
        s.key(move.key);
        ASSERT_TRUE(s.waitFor([&] { return pointerRow(s) == move.to && s.cell(move.from, 2).text == " "; }))
            << s.dump();
        ASSERT_TRUE(s.waitForQuiet(300ms)) << s.dump();
        const std::size_t written = s.outputBytes() - before;
        EXPECT_GT(written, 0u);
        EXPECT_LE(written, mostBytesOfAPointerMove) << "from row " << move.from << " to row " << move.to;
    }
}

}  // namespace
}  // namespace testoria::terminal

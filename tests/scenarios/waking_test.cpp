// How often a waiting station wakes: on the virtual clock the console counts
// the wake-ups a real station would have (each sleep of the terminal ends at
// the next event due or at a key), so the figure is the machine's own.
#include <gtest/gtest.h>

#include <string>

#include "answering/answer_entry.h"
#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"
#include "screen/status_line.h"

namespace testoria {
namespace {

TEST(Waking, TheTitleScreenSleepsUntilTheKey) {
    VirtualConsole console;
    Station st{console};
    console.typeAtSeconds(60, "\r");
    titleScreenAndWait(st);
    EXPECT_EQ(console.now(), secondsToTicks(60));
    // One sleep, ended by the key; no tick in between woke the station.
    EXPECT_EQ(console.wakeUps(), 1);
}

TEST(Waking, TheIdleScreenWakesOnlyForItsPromptsAndTones) {
    VirtualConsole console;
    Station st{console};
    constexpr double seconds = 180;
    console.setHorizonSeconds(seconds);
    EXPECT_THROW(titleScreenAndWait(st), ScriptEnded);
    // The idle screen from 90 s: a prompt every 15 s, each with its chirps.
    // 14: the prompts, their ends and the tones' waits.
    EXPECT_LE(console.wakeUps(), static_cast<long>(seconds / 5))
        << console.wakeUps() << " in " << seconds << " s";
    EXPECT_GT(console.wakeUps(), 5) << "the reminders came";
}

TEST(Waking, TheAnswerEntryWakesForItsTenSecondStepsOnly) {
    VirtualConsole console;
    Station st{console};
    ShownQuestion& s = st.state.question;
    s.firstAnswerRow = 8;
    for (int i = 1; i <= 7; ++i) {
        s.answerText.push_back("?answer " + std::to_string(i));
        console.moveCursor(s.firstAnswerRow + i - 1, 4);
        console.writeText("-answer " + std::to_string(i));
    }
    showStatusLine(st);
    enterAnswers(st);  // nobody answers: the time runs out
    const double seconds = console.seconds();
    EXPECT_GE(seconds, 40.0);
    // Each ten-second step wakes the station once: 8 in 80 s.
    EXPECT_LE(console.wakeUps(), static_cast<long>(seconds / 5))
        << console.wakeUps() << " in " << seconds << " s";
}

}  // namespace
}  // namespace testoria

#include "main/supervisor_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"

namespace testoria {
namespace {

TEST(SupervisorCode, TheWaitDoublesWithEveryWrongTryUpToAMinute) {
    const double waits[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (int tries = 1; tries <= 9; ++tries)
        EXPECT_EQ(wrongCodeWaitSeconds(tries), waits[tries - 1]) << tries;
    EXPECT_EQ(wrongCodeWaitSeconds(100000), 60);
}

// The final screen of a station whose code is "123".
struct FinalScreen {
    VirtualConsole console;
    Station st{console};

    FinalScreen() {
        st.state.surname = "X";
        st.state.ratingText = " 0";
        st.state.supervisorCode = "123";
    }
    bool opens() {
        try {
            finalScreen(st);
        } catch (const ScriptEnded&) {
            return false;
        }
        return true;
    }
};

std::string everyDigitCode() {
    std::string typed;
    for (int code = 0; code < 1000; ++code) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", code);
        typed += keys::esc + digits;
    }
    return typed;
}

TEST(SupervisorCode, APasteOfEscAndEveryDigitCodeDoesNotOpenTheFinalScreen) {
    for (bool waiting : {true, false}) {  // waiting when the screen opens, or pasted onto it
        SCOPED_TRACE(waiting ? "waiting" : "pasted");
        FinalScreen f;
        if (waiting)
            f.console.typeAt(0, everyDigitCode());
        else
            f.console.paste(everyDigitCode(), 5);
        EXPECT_FALSE(f.opens());
        EXPECT_EQ(f.st.state.wrongCodeTries, 0);  // the paste never even made a try
    }
}

TEST(SupervisorCode, ARightCodeAfterTheWaitOpensOneWithinTheWaitIsIgnored) {
    for (int wrongTries = 1; wrongTries <= 8; ++wrongTries) {
        for (double margin : {-0.5, 0.5}) {
            SCOPED_TRACE(std::to_string(wrongTries) + " wrong, margin " + std::to_string(margin));
            FinalScreen f;
            for (int t = 1; t <= wrongTries; ++t)
                f.console.type(keys::esc + "124", t == 1 ? 0 : wrongCodeWaitSeconds(t - 1) + 0.5);
            f.console.type(keys::esc + "123", wrongCodeWaitSeconds(wrongTries) + margin);
            EXPECT_EQ(f.opens(), margin > 0);
            if (margin > 0) {
                EXPECT_EQ(f.st.state.wrongCodeTries, 0);
            }
        }
    }
}

// A machine typing one try every two ticks, Esc and then a wrong code, for a
// whole 45-minute lesson: the waits let through no more than 51 of them.
TEST(SupervisorCode, InALessonAnAttackCanTryNoMoreThanFiftyOneCodes) {
    FinalScreen f;
    const Tick lesson = secondsToTicks(45 * 60);
    int scripted = 0;
    for (Tick t = 1; t + 1 < lesson; t += 2, ++scripted) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", scripted % 1000 == 123 ? 0 : scripted % 1000);
        f.console.typeAt(t, keys::esc);
        f.console.typeAt(t + 1, digits);
    }
    f.console.setHorizonSeconds(1);
    EXPECT_FALSE(f.opens());
    RecordProperty("wrongCodeTries", f.st.state.wrongCodeTries);
    RecordProperty("minutes", std::to_string(f.console.seconds() / 60));
    // 1 + 2 + 4 + 8 + 16 + 32 seconds for the first six, then a minute each.
    EXPECT_LE(f.st.state.wrongCodeTries, 6 + (45 * 60 - 63) / 60 + 1);
    EXPECT_GE(f.st.state.wrongCodeTries, 6 + (45 * 60 - 63) / 60 - 1);
    EXPECT_GT(scripted, 24000);
}

TEST(SupervisorCode, EscOnTheExitPromptCountsOnlyWhenTypedAfterItIsShown) {
    FinalScreen pasted;
    pasted.console.paste(
        "\x1b"
        "123\x1b");
    EXPECT_FALSE(pasted.opens());  // the paste's code is dropped with its Esc

    FinalScreen waiting;
    waiting.console.typeAt(0, "\x1b");  // typed before the prompt was shown
    EXPECT_THROW(exitPrompt(waiting.st), ScriptEnded);

    FinalScreen typed;
    typed.console.press("\x1b", 0.2);
    EXPECT_TRUE(exitPrompt(typed.st));
}

}  // namespace
}  // namespace testoria

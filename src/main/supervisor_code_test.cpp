#include "main/supervisor_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/code_budget.h"
#include "main/main_cycle.h"
#include "support/content_test_dir.h"

namespace testoria {
namespace {

TEST(CodeBudget, AFewWrongCodesAreFreeThenTheWaitDoublesUpToAMinute) {
    const double waits[] = {0, 0, 0, 1, 2, 4, 8, 16, 32, 60, 60, 60};
    CodeBudget budget;
    double now = 1e9;
    for (double wait : waits) {
        EXPECT_EQ(spendWrongCode(budget, now), wait) << budget.misses;
        EXPECT_EQ(budget.deafUntil, now + wait);
        now += wait + 1;
    }
}

TEST(CodeBudget, OneWrongCodeIsForgivenForEveryTwentyMinutesWithoutOne) {
    CodeBudget budget;
    double now = 1e9;
    for (int i = 0; i < 5; ++i) spendWrongCode(budget, now += 60);
    EXPECT_EQ(budget.misses, 5);
    EXPECT_EQ(spendWrongCode(budget, now += 20 * 60), 2);  // one forgiven, one more spent
    EXPECT_EQ(budget.misses, 5);
    EXPECT_EQ(spendWrongCode(budget, now += 3 * 3600), 0);  // all forgiven: free again
    EXPECT_EQ(budget.misses, 1);
}

TEST(CodeBudget, TheStationsClockInSecondsSince1970) {
    WallClock w{1987, 12, 21, 14, 5, 9, 0.5};
    EXPECT_EQ(secondsSince1970(w), 567093909.5);
    w.utcOffsetMinutes = 180;  // Moscow: three hours earlier in UTC
    EXPECT_EQ(secondsSince1970(w), 567093909.5 - 3 * 3600);
}

// The final screen of a station whose code is "123", its budget kept in a
// working folder that other consoles may share.
struct FinalScreen {
    VirtualConsole console;
    Station st{console};

    explicit FinalScreen(const std::filesystem::path& work = {}) : console(".", work) { prepare(st); }
    static void prepare(Station& station) {
        station.state.registration.surname = "X";
        station.state.rating.ratingText = " 0";
        station.state.configuration.supervisorCode = "123";
    }
    bool opens() { return opensOn(st); }
    static bool opensOn(Station& station) {
        try {
            finalScreen(station);
        } catch (const ScriptEnded&) {
            return false;
        }
        return true;
    }
    int misses() { return readCodeBudget(st).misses; }
};

// The station's clock at `seconds` since 1970, in UTC.
WallClock wallClockAt(double seconds) {
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm t{};
    ::gmtime_r(&whole, &t);
    return WallClock{t.tm_year + 1900,
                     t.tm_mon + 1,
                     t.tm_mday,
                     t.tm_hour,
                     t.tm_min,
                     t.tm_sec,
                     seconds - static_cast<double>(whole)};
}

std::string everyDigitCode() {
    std::string typed;
    for (int code = 0; code < 1000; ++code) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", code);
        typed += keys::esc + digits;
    }
    return typed;
}

// A supervisor who types Esc and a code as a person does, a key every 0.2 s.
void typeCode(VirtualConsole& c, const std::string& code, double afterSeconds = 0.2) {
    c.type(keys::esc, afterSeconds);
    for (char k : code) c.type(std::string(1, k), 0.2);
}

// When the final screen opens for a supervisor who first types `typos` wrong
// codes (or, with `harmless`, as many keys that are no code: Esc, Enter and
// two digits) at a person's pace, then the right one, which they type again
// every second while the station rings at their keys.
double opensAfter(int typos, bool harmless) {
    FinalScreen f;
    for (int t = 0; t < typos; ++t) typeCode(f.console, harmless ? "\r24" : "124");
    for (int retry = 0; retry < 80; ++retry) typeCode(f.console, "123", retry == 0 ? 0.2 : 1);
    EXPECT_TRUE(f.opens());
    return f.console.seconds();
}

// The figures of the closing note: the seconds each number of typos costs.
TEST(SupervisorCode, ThreeTyposCostTheSupervisorNothing) {
    for (int typos = 1; typos <= 4; ++typos) {
        const double seconds = opensAfter(typos, false) - opensAfter(typos, true);
        RecordProperty("secondsLostTo" + std::to_string(typos) + "Typos", std::to_string(seconds));
        if (typos <= freeWrongCodes) {
            EXPECT_NEAR(seconds, 0, 0.01) << typos;
        } else {
            // A second's wait, and part of the retry's second: the code
            // typed within the wait is not taken.
            EXPECT_GE(seconds, 1) << typos;
            EXPECT_LE(seconds, 2.2) << typos;
        }
    }
}

TEST(SupervisorCode, KeysIgnoredAfterAWrongCodeRingTheErrorBeep) {
    FinalScreen f;
    for (int t = 0; t < freeWrongCodes + 1; ++t) typeCode(f.console, "124");  // deaf for a second now
    f.console.type("1", 0.2);
    f.console.type("2", 0.2);
    EXPECT_FALSE(f.opens());
    EXPECT_EQ(f.console.bells().size(), 2u);
    EXPECT_EQ(f.st.state.wrongCodeTries, freeWrongCodes + 1);
}

// Keys a student presses at a result prompt after an Esc that are not three
// characters of a code (Enter, an arrow, Backspace, a function key, Esc and
// then Enter, a digit and then Enter) end the try and spend nothing.
TEST(SupervisorCode, AStudentsStrayKeysAfterEscSpendNothing) {
    FinalScreen f;
    const std::vector<std::vector<std::string>> accidents = {
        {keys::enter},     {keys::down}, {keys::backspace}, {keys::f1}, {keys::esc, keys::enter},
        {"1", keys::enter}};
    for (const auto& pressed : accidents) {
        for (const auto& key : pressed) f.console.press(key, 1);
        EXPECT_FALSE(supervisorCodeTyped(f.st)) << pressed.size();
    }
    EXPECT_EQ(f.misses(), 0);
    EXPECT_EQ(f.st.state.wrongCodeTries, 0);
    // The supervisor's first typo afterwards costs nothing.
    typeCode(f.console, "124", 1);
    typeCode(f.console, "123");
    EXPECT_TRUE(f.opens());
}

TEST(SupervisorCode, TheBudgetOutlivesTheRestartAndTheProcess) {
    ContentDir content;
    FinalScreen f(content.work());
    for (int t = 0; t < freeWrongCodes + 1; ++t) typeCode(f.console, "124");
    EXPECT_FALSE(f.opens());
    EXPECT_EQ(f.misses(), freeWrongCodes + 1);

    // The restart for the next student: the budget stays spent, the next
    // typo waits two seconds.
    restart(f.st);
    FinalScreen::prepare(f.st);
    EXPECT_EQ(f.misses(), freeWrongCodes + 1);
    typeCode(f.console, "124", 2);
    typeCode(f.console, "123", 0.5);  // within the wait: ignored, ringing
    EXPECT_FALSE(f.opens());
    EXPECT_EQ(f.misses(), freeWrongCodes + 2);

    // A new station process on the same terminal, started at once: the
    // wait still runs, and the budget is the same.
    VirtualConsole next(".", content.work());
    next.setStartTime(wallClockAt(readCodeBudget(f.st).lastMiss));  // at the moment of the typo
    Station st(next);
    FinalScreen::prepare(st);
    typeCode(next, "123", 0.1);
    EXPECT_FALSE(FinalScreen::opensOn(st));
    EXPECT_GE(next.bells().size(), 1u);
    typeCode(next, "123", 1);
    EXPECT_TRUE(FinalScreen::opensOn(st));
    EXPECT_EQ(readCodeBudget(st).misses, 0);  // the right code forgives them all
}

TEST(SupervisorCode, APasteIsOneTry) {
    for (bool waiting : {true, false}) {  // waiting when the screen opens, or pasted onto it
        SCOPED_TRACE(waiting ? "waiting" : "pasted");
        FinalScreen f;
        if (waiting)
            f.console.typeAt(0, everyDigitCode());
        else
            f.console.paste(everyDigitCode(), 5);
        EXPECT_FALSE(f.opens());
        // Typed before the screen: never a try; pasted onto it: the first code.
        EXPECT_EQ(f.st.state.wrongCodeTries, waiting ? 0 : 1);
        EXPECT_EQ(f.misses(), waiting ? 0 : 1);
    }
}

TEST(SupervisorCode, EscAndTheCodeInOneWriteAreReadAsTheCode) {
    FinalScreen f;
    f.console.paste(keys::esc + "123", 1);
    EXPECT_TRUE(f.opens());
    EXPECT_EQ(f.st.state.wrongCodeTries, 0);
}

// A machine typing one try every two ticks, Esc and then a wrong code, for
// an hour: the three free codes, then 1 + 2 + 4 + 8 + 16 + 32 seconds for
// the next six, then a minute each.
TEST(SupervisorCode, AMachineTriesAboutSixtyEightCodesAnHour) {
    FinalScreen f;
    const Tick hour = secondsToTicks(3600);
    int scripted = 0;
    for (Tick t = 1; t + 1 < hour; t += 2, ++scripted) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", scripted % 1000 == 123 ? 0 : scripted % 1000);
        f.console.typeAt(t, keys::esc);
        f.console.typeAt(t + 1, digits);
    }
    f.console.setHorizonSeconds(1);
    EXPECT_FALSE(f.opens());
    RecordProperty("codesInAnHour", f.st.state.wrongCodeTries);
    const int expected = freeWrongCodes + 6 + (3600 - 63) / 60;
    EXPECT_LE(f.st.state.wrongCodeTries, expected + 1);
    EXPECT_GE(f.st.state.wrongCodeTries, expected - 1);
    EXPECT_GT(scripted, 30000);
}

TEST(SupervisorCode, EscOnTheExitPromptCountsOnlyWhenTypedAfterItIsShown) {
    FinalScreen pasted;
    pasted.console.paste(keys::esc + "123" + keys::esc);
    EXPECT_TRUE(pasted.opens());                       // the code came with its Esc
    EXPECT_THROW(exitPrompt(pasted.st), ScriptEnded);  // the Esc pasted after it is no answer

    FinalScreen waiting;
    waiting.console.typeAt(0, "\x1b");  // typed before the prompt was shown
    EXPECT_THROW(exitPrompt(waiting.st), ScriptEnded);

    FinalScreen typed;
    typed.console.press("\x1b", 0.2);
    EXPECT_TRUE(exitPrompt(typed.st));
}

}  // namespace
}  // namespace testoria

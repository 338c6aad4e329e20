// The title screen left alone: after 90 seconds the idle screen, its prompt,
// its reminders every 15 seconds, and the way back to the title screen.
#include <gtest/gtest.h>

#include <vector>

#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"
#include "main/rules_screen.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// The timer's periods in ticks: 90 s, 15 s; the prompt's 1 s and 2 s.
constexpr Tick idleStart = 1639, reminderPeriod = 273, firstPromptTicks = 18, reminderTicks = 36;
constexpr Tick firstReminder = idleStart + reminderPeriod;

const std::string titleRow5 = "      Т Е С Т О Р И Я   верс.1, авт.Ю. Ксеноров";
const std::string prompt = "Нажмите любую клавишу";

std::vector<std::string> screenRows(const VirtualConsole& c) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(c.row(r));
    return rows;
}

struct TitleWait {
    VirtualConsole console;
    Station st{console};

    // Waits on the title screen until the script gives out at `tick`; the
    // script's last key came at `lastKeyTick`.
    void runUntil(Tick tick, Tick lastKeyTick = 0) {
        console.setHorizonSeconds(static_cast<double>(tick - lastKeyTick) * secondsPerTick);
        EXPECT_THROW(titleScreenAndWait(st), ScriptEnded);
        EXPECT_EQ(console.now(), tick);
    }
    // Only the prompt, at the row and column 30, in the normal colour.
    void expectOnlyPrompt(int row) {
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(console.row(r), r == row ? std::string(29, ' ') + prompt : "") << r;
        EXPECT_EQ(console.cell(row, 30).attr, 0x07);
    }
    void expectBlank() {
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(console.row(r), "") << r;
    }
    std::vector<double> toneStarts() const {
        std::vector<double> s;
        for (const auto& t : console.tones()) s.push_back(t.startTick);
        return s;
    }
};

TEST(IdleScreen, TimelineWhenNobodyComes) {
    struct Checkpoint {
        Tick tick;
        int promptRow;  // 0: blank screen, -1: the title screen
    } checkpoints[] = {
        {idleStart - 1, -1},
        {idleStart + 1, 15},
        {idleStart + firstPromptTicks - 1, 15},
        {idleStart + firstPromptTicks + 1, 0},
        {firstReminder - 1, 0},
        {firstReminder + 1, 11},
        {firstReminder + reminderTicks - 1, 11},
        {firstReminder + reminderTicks + 1, 0},
        {firstReminder + reminderPeriod + 1, 1},
        {firstReminder + 2 * reminderPeriod + 1, 20},
        {firstReminder + 2 * reminderPeriod + reminderTicks + 1, 0},
    };
    for (const auto& point : checkpoints) {
        SCOPED_TRACE(point.tick);
        TitleWait t;
        t.console.queueRandom({0.5, 0.0, 0.9999});
        t.runUntil(point.tick);
        if (point.promptRow < 0)
            EXPECT_EQ(t.console.row(5), titleRow5);
        else if (point.promptRow == 0)
            t.expectBlank();
        else
            t.expectOnlyPrompt(point.promptRow);
    }
}

TEST(IdleScreen, EachReminderChirpsEightTimes) {
    TitleWait t;
    t.runUntil(firstReminder + 4 * reminderPeriod + 100);
    const double hz[] = {1000, 100, 1000, 100, 2000, 500, 2000, 500};
    const auto& tones = t.console.tones();
    ASSERT_EQ(tones.size(), 5u * 8);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        // Reminders start 15 seconds apart, counted from the idle screen's
        // start, not from the end of the reminder before.
        double start = static_cast<double>(firstReminder + static_cast<Tick>(i / 8) * reminderPeriod);
        EXPECT_EQ(tones[i].hz, hz[i % 8]) << i;
        EXPECT_NEAR(tones[i].startTick, start + 0.3 * static_cast<double>(i % 8), 1e-9) << i;
        EXPECT_NEAR(tones[i].endTick - tones[i].startTick, 0.3, 1e-9) << i;
    }
}

TEST(IdleScreen, AKeyWithinNinetySecondsLeadsOn) {
    TitleWait t;
    t.console.typeAt(idleStart - 1, "x");
    titleScreenAndWait(t.st);
    EXPECT_EQ(t.st.state.pressedKey, "x");
    EXPECT_EQ(t.console.now(), idleStart - 1);
    EXPECT_EQ(t.st.state.abortFlag, 0);
    EXPECT_TRUE(t.console.tones().empty());
    EXPECT_EQ(t.console.row(5), titleRow5);
}

TEST(IdleScreen, AKeyEndsItAndTheTitleScreenComesBackUnchanged) {
    std::vector<std::string> title;
    {
        TitleWait t;
        t.runUntil(100);
        title = screenRows(t.console);
    }
    struct Case {
        const char* what;
        Tick keyAt;
        Tick titleBackAt;
        std::size_t tones;
    } cases[] = {
        // The first second's prompt is still cleared after its second.
        {"during the first prompt", idleStart + 5, idleStart + firstPromptTicks, 0},
        {"on the blank screen", idleStart + 100, idleStart + 100, 0},
        // A reminder ends its tones and its two seconds first.
        {"during a reminder", firstReminder + 10, firstReminder + reminderTicks, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The title screen is back, drawn afresh, and its 90 seconds run from
        // the moment it came back: the key that woke the station did not lead
        // on.
        TitleWait before;
        before.console.typeAt(c.keyAt, "x");
        before.runUntil(c.titleBackAt + idleStart - 1, c.keyAt);
        EXPECT_EQ(screenRows(before.console), title);
        EXPECT_EQ(before.st.state.abortFlag, 0);
        EXPECT_EQ(before.st.state.waitDone, 0);
        EXPECT_EQ(before.console.tones().size(), c.tones);

        TitleWait after;
        after.console.typeAt(c.keyAt, "x");
        after.runUntil(c.titleBackAt + idleStart + 1, c.keyAt);
        after.expectOnlyPrompt(15);
    }
}

TEST(IdleScreen, TheNextKeyAfterTheIdleScreenLeadsToTheRulesScreen) {
    TitleWait t;
    t.console.typeAt(idleStart + 50, "x");
    t.console.typeAt(idleStart + 100, "y");
    t.console.typeAt(idleStart + 150, "\r");
    titleScreenAndWait(t.st);
    EXPECT_EQ(t.st.state.pressedKey, "y");
    EXPECT_EQ(t.console.now(), idleStart + 100);
    rulesScreenAndChoice(t.st);
    EXPECT_EQ(t.console.row(5),
              "После  проверки  компьютер  пометит  верные  ответы  и  покажет Ваш рейтинг,");
    EXPECT_EQ(t.st.state.keyInput, "\r");
    EXPECT_TRUE(t.console.scriptDone());
}

}  // namespace
}  // namespace testoria

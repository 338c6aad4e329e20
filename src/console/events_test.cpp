/*
 * Exercises the timer and arrow-key events through a VirtualConsole, whose ticks the tests move
 * themselves with idle(), delay() and keystroke waits, so exact tick numbers can be expected.
 * Handlers record c.now() or a count in locals of the test, and busyWait() plays a program that
 * keeps polling, which gives them steps to run at. Calls that let handlers run (polling, delays)
 * are set against those that only hold an occurrence (waitKeys(), readKeyboardLine()). No console
 * is shared between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"

namespace testoria {
namespace {

using Ticks = std::vector<Tick>;

// The station's busy wait, up to tick `until`; returns the keys it read.
std::vector<std::string> busyWait(VirtualConsole& c, Tick until) {
    std::vector<std::string> got;
    // Time moves only when pollKey() comes back empty, so keys due at the same tick are all read
    // before the next one. A handler that delays can carry the clock past `until`.
    while (c.now() < until) {
        std::string k = c.pollKey();
        if (k.empty())
            c.idle();
        else
            got.push_back(k);
    }
    return got;
}

TEST(Clock, SecondsBecomeWholeTicks) {
    struct Case {
        double seconds;
        Tick timerTicks, delayTicks;
    };
    // The counts fit rounding to the nearest tick at about 18.2065 ticks a second: 90 s is 1638.6,
    // so 1639; 0.5 s is 9.1, so 9. Zero seconds is 65536 ticks as a timer period but none as a
    // delay, and an hour stays 65543, not wrapped at 65536.
    const Case cases[] = {
        {10, 182, 182}, {0, 65536, 0}, {15, 273, 273}, {90, 1639, 1639},
        {1, 18, 18},    {0.5, 9, 9},   {38, 692, 692}, {3600, 65543, 65543},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timerPeriodTicks(c.seconds), c.timerTicks) << c.seconds << " s";
        EXPECT_EQ(secondsToTicks(c.seconds), c.delayTicks) << c.seconds << " s";
    }
}

TEST(Delay, WaitsTheSecondsInWholeTicks) {
    for (double seconds : {0.0, 0.5, 1.0, 2.0, 5.0, 38.0}) {
        VirtualConsole c;
        c.delay(seconds);
        EXPECT_EQ(c.now(), secondsToTicks(seconds)) << seconds << " s";
    }
}

TEST(Idle, AdvancesOneTickOrTakesAWaitingKey) {
    VirtualConsole c;
    c.idle();
    EXPECT_EQ(c.now(), 1);
    c.type("k");
    c.idle();
    EXPECT_EQ(c.now(), 1) << "a key the station may take ends the wait at once";
    EXPECT_EQ(c.pollKey(), "k");
}

TEST(Timer, RunsEveryPeriodWhileOnAndStopsWhenOff) {
    VirtualConsole c;
    Ticks runs;
    c.onTimer(10, [&] { runs.push_back(c.now()); });
    busyWait(c, 600);
    EXPECT_EQ(runs, (Ticks{182, 364, 546}));
    c.timerOff();
    // Without timerOff() this stretch would add runs at 728, 910 and 1092.
    busyWait(c, 1200);
    EXPECT_EQ(runs.size(), 3u);
}

TEST(Timer, ArmingAgainRestartsTheCountdown) {
    VirtualConsole c;
    Ticks runs;
    c.onTimer(10, [&] { runs.push_back(c.now()); });
    busyWait(c, 100);
    // Armed at tick 100, so the runs fall at 282 and 464; the first countdown would have ended at
    // 182.
    c.onTimer(10, [&] { runs.push_back(c.now()); });
    busyWait(c, 500);
    EXPECT_EQ(runs, (Ticks{282, 464}));
}

TEST(Timer, ZeroSecondsIsTheCountersFullTurn) {
    VirtualConsole c;
    Ticks runs;
    c.onTimer(0, [&] { runs.push_back(c.now()); });
    // One tick past the due one, so the loop still makes a step at 65536.
    busyWait(c, 65537);
    EXPECT_EQ(runs, (Ticks{65536}));
}

TEST(Timer, RunsOncePerTickOfADelay) {
    VirtualConsole c;
    Ticks runs;
    c.onTimer(1, [&] { runs.push_back(c.now()); });
    c.delay(3);
    EXPECT_EQ(c.now(), 55);
    EXPECT_EQ(runs, (Ticks{18, 36, 54}));
}

TEST(Timer, NeverRunsInsideAKeystrokeWaitOrALineEntry) {
    VirtualConsole c;
    int runs = 0;
    c.onTimer(1, [&] { ++runs; });
    c.type("x", 5);
    EXPECT_EQ(c.waitKeys(1), "x");
    // Tick 91: the periods ending at 18, 36, 54, 72 and 90 have gone by without a run.
    EXPECT_EQ(c.now(), secondsToTicks(5));
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(c.keyWaiting());
    EXPECT_EQ(runs, 1) << "the occurrences missed meanwhile are one, delivered at the next step";

    c.onTimer(1, [&] { ++runs; });
    c.type("12\r", 3);
    EXPECT_EQ(c.readKeyboardLine(""), "12");
    EXPECT_EQ(runs, 1);
    // No key is left, but the poll is a step and delivers the occurrence held during the line
    // entry.
    EXPECT_EQ(c.pollKey(), "");
    EXPECT_EQ(runs, 2);
}

TEST(Timer, ItsOwnOccurrenceIsHeldWhileItsHandlerRuns) {
    VirtualConsole c;
    Ticks runs;
    int depth = 0, deepest = 0;
    c.onTimer(1, [&] {
        deepest = std::max(deepest, ++depth);
        runs.push_back(c.now());
        // Later runs return at once, so 90 and 108 show that the delay did not shift the
        // countdown.
        if (runs.size() == 1) c.delay(3);  // 55 ticks: three periods go by
        --depth;
    });
    busyWait(c, 120);
    EXPECT_EQ(deepest, 1);
    // Ran at 18, returned at 73; the one occurrence kept runs at the next
    // step, and the counter keeps its rhythm.
    EXPECT_EQ(runs, (Ticks{18, 73, 90, 108}));
}

TEST(Timer, ArmingInsideTheHandlerLiftsTheHold) {
    VirtualConsole c;
    Ticks outer, inner;
    int depth = 0;
    std::vector<int> innerDepths;
    c.onTimer(1, [&] {
        ++depth;
        outer.push_back(c.now());
        // This replaces the handler that is still running, and the outer lambda uses its captures
        // again below, so the running one has to stay alive until it returns.
        c.onTimer(1, [&] {
            inner.push_back(c.now());
            innerDepths.push_back(depth);
        });
        c.delay(3);
        --depth;
    });
    busyWait(c, 100);
    EXPECT_EQ(outer, (Ticks{18}));
    // The new countdown starts at 18: 36, 54 and 72 fall inside the delay, which ends at 73, while
    // 90 comes after the outer handler returned, hence depth 0.
    EXPECT_EQ(inner, (Ticks{36, 54, 72, 90}));
    EXPECT_EQ(innerDepths, (std::vector<int>{1, 1, 1, 0}))
        << "the new handler ran inside the old one's delay";
}

TEST(ArrowKeys, SwitchedOnTheyRunTheirHandlerAndNeverReachPollKey) {
    VirtualConsole c;
    Ticks downs;
    c.onArrowKey(ArrowKey::down, [&] { downs.push_back(c.now()); });
    c.pressAt(5, keys::down);
    c.pressAt(5, keys::down);
    c.pressAt(8, keys::down);
    c.pressAt(9, keys::up);  // its event is off: an ordinary key
    c.typeAt(9, "x");
    auto got = busyWait(c, 20);
    EXPECT_EQ(got, (std::vector<std::string>{keys::up, "x"}));
    EXPECT_EQ(downs, (Ticks{5, 5, 8})) << "each press once";

    c.arrowKeyOff(ArrowKey::down);
    c.pressAt(25, keys::down);
    got = busyWait(c, 30);
    EXPECT_EQ(got, (std::vector<std::string>{keys::down}));
    EXPECT_EQ(downs.size(), 3u);
}

TEST(ArrowKeys, ThoseThatArrivedWhileOffStayInTheKeyQueue) {
    for (bool stepInBetween : {false, true}) {
        VirtualConsole c;
        int runs = 0;
        c.pressAt(0, keys::left);
        // With or without a step here, the press at tick 0 came before the event was switched on,
        // so it must stay an ordinary key.
        if (stepInBetween) c.idle();
        c.onArrowKey(ArrowKey::left, [&] { ++runs; });
        EXPECT_EQ(c.pollKey(), keys::left) << stepInBetween;
        EXPECT_EQ(runs, 0) << stepInBetween;
    }
}

TEST(ArrowKeys, RunInDelaysButNotInsideAKeystrokeWait) {
    VirtualConsole c;
    Ticks ups;
    c.onArrowKey(ArrowKey::up, [&] { ups.push_back(c.now()); });
    c.pressAt(10, keys::up);
    c.delay(2);
    EXPECT_EQ(ups, (Ticks{10}));

    c.pressAt(40, keys::up);
    c.typeAt(45, "x");
    EXPECT_EQ(c.waitKeys(1), "x") << "an arrow taken by its event is no keystroke";
    EXPECT_EQ(ups, (Ticks{10}));
    // The first step after the wait. The handler sees tick 45, when it runs, not 40, when the key
    // arrived.
    c.pollKey();
    EXPECT_EQ(ups, (Ticks{10, 45}));
}

TEST(ArrowKeys, ItsOwnPressIsHeldWhileItsHandlerRunsOthersAreNot) {
    VirtualConsole c;
    Ticks downs, ups;
    int depth = 0;
    std::vector<int> upDepths;
    c.onArrowKey(ArrowKey::down, [&] {
        ++depth;
        downs.push_back(c.now());
        // The delay lasts from 1 to 19, so the presses at 3 and 4 both meet a running handler and
        // merge into one, while the up key at 6 runs nested, at depth 1.
        if (downs.size() == 1) c.delay(1);  // 18 ticks
        --depth;
    });
    c.onArrowKey(ArrowKey::up, [&] {
        ups.push_back(c.now());
        upDepths.push_back(depth);
    });
    c.pressAt(1, keys::down);
    c.pressAt(3, keys::down);
    c.pressAt(4, keys::down);
    c.pressAt(6, keys::up);
    busyWait(c, 40);
    EXPECT_EQ(downs, (Ticks{1, 19})) << "one occurrence kept, run after the handler returned";
    EXPECT_EQ(ups, (Ticks{6}));
    EXPECT_EQ(upDepths, (std::vector<int>{1}));
}

TEST(Events, ResetSwitchesEverythingOff) {
    VirtualConsole c;
    int runs = 0;
    c.onTimer(1, [&] { ++runs; });
    c.onArrowKey(ArrowKey::right, [&] { ++runs; });
    c.reset();
    c.pressAt(5, keys::right);
    auto got = busyWait(c, 100);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(got, (std::vector<std::string>{keys::right}));
}

}  // namespace
}  // namespace testoria

/*
 * Pins down the rules by which a scripted console moves its clock and hands over keys. A test
 * scripts keys, a start time or random values first, then lets the station's own calls (waits,
 * delays, tones) move the clock, and compares ticks, keys and screen cells with exact
 * expectations. Consoles are made inside each test, so no clock or script carries over.
 */
#include "console/virtual/virtual_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "text/cp866.h"

namespace testoria {
namespace {

TEST(VirtualConsole, TimedKeysArriveAtTheirTickEvenDuringADelay) {
    VirtualConsole c;
    std::vector<Tick> downs;
    c.onArrowKey(ArrowKey::down, [&] { downs.push_back(c.now()); });
    c.pressAt(50, keys::down);
    c.typeAtSeconds(2, "x");
    c.delay(5);
    // The handler runs while delay is still going on, at tick 50 itself; the "x" of second 2 is
    // kept for the later poll.
    EXPECT_EQ(downs, (std::vector<Tick>{50}));
    EXPECT_EQ(c.pollKey(), "x");
    EXPECT_TRUE(c.scriptDone());
}

TEST(VirtualConsole, TimedKeysKeepTheirOrder) {
    VirtualConsole c;
    c.typeAt(9, "c");
    c.typeAt(3, "ab");
    c.typeAt(9, "d");
    // Keys sort by tick, and equal ticks keep the order of the calls: "ab" at 3 overtakes "c",
    // while "d" stays behind it at 9.
    EXPECT_EQ(c.waitKeys(4), "abcd");
    EXPECT_EQ(c.now(), 9);
}

TEST(VirtualConsole, AskedKeysComeAtTheNextWaitForAKey) {
    VirtualConsole c;
    c.type("a", 2);
    c.type("bc", 1);
    c.delay(1);
    EXPECT_EQ(c.pollKey(), "") << "a delay is no wait for a key";
    EXPECT_EQ(c.waitKeys(1), "a");
    EXPECT_EQ(c.now(), secondsToTicks(2)) << "not before the seconds asked for";
    EXPECT_EQ(c.waitKeys(1), "b");
    // Each gap is rounded to ticks on its own, so the sum of two conversions is expected, not
    // secondsToTicks(3).
    EXPECT_EQ(c.now(), secondsToTicks(2) + secondsToTicks(1)) << "counted from the previous key";
    EXPECT_EQ(c.waitKeys(1), "c");
    EXPECT_EQ(c.now(), secondsToTicks(2) + secondsToTicks(1)) << "the rest of the text follows at once";

    // Two keystrokes, CP866 bytes F0 and A6. They arrive only in a wait for a key, which idle is
    // and a poll is not.
    c.typeUtf8("Ёж");
    while (!c.keyWaiting()) c.idle();
    EXPECT_EQ(c.waitKeys(2), "\xF0\xA6");
}

TEST(VirtualConsole, ScriptEndsWhenTheStationWaitsForAKeyThatNeverComes) {
    {
        VirtualConsole c;
        EXPECT_THROW(c.waitKeys(1), ScriptEnded);
    }
    {
        VirtualConsole c;
        c.type("12");  // no Enter
        EXPECT_THROW(c.readKeyboardLine("?"), ScriptEnded);
        // What was typed before the script ran out has already been echoed after the prompt.
        EXPECT_EQ(c.row(1), "?12");
    }
    {
        VirtualConsole c;
        c.setHorizonSeconds(10);
        c.typeAt(100, "x");
        EXPECT_THROW(
            while (true) {
                if (c.pollKey().empty()) c.idle();
            },
            ScriptEnded);
        EXPECT_EQ(c.now(), 100 + secondsToTicks(10)) << "the horizon counts from the last key";
    }
    {
        // A station that never waits for the key the script holds.
        VirtualConsole c;
        c.setHorizonSeconds(10);
        c.type("x");
        EXPECT_THROW(while (true) c.delay(1), ScriptEnded);
        // A delay may overshoot the 10-second horizon by its own length, hence 11.
        EXPECT_LE(c.now(), secondsToTicks(11));
    }
}

TEST(VirtualConsole, FullToneQueueWaitsEvenWithAKeyWaiting) {
    VirtualConsole c;
    c.typeAt(0, "x");
    for (int i = 0; i < 34; ++i) c.playTone(440, 2);
    // Two tones of 2 ticks must end before the last call returns, leaving 32 of the 34; the
    // waiting "x" neither shortens that wait nor gets lost.
    EXPECT_EQ(c.now(), 4);
    EXPECT_EQ(c.pollKey(), "x");
}

TEST(VirtualConsole, DateAndTimeRunFromTheStartTime) {
    VirtualConsole c;
    // Ten hours pass here without a key, more than the default horizon of two.
    c.setHorizonSeconds(24 * 3600.0);
    // Half a second into the start second: whole ticks are not whole seconds.
    c.setStartTime({1987, 12, 21, 14, 5, 9, 0.5});
    EXPECT_EQ(c.dateText(), "12-21-1987");
    EXPECT_EQ(c.timeText(), "14:05:09");
    c.delay(3600);
    EXPECT_EQ(c.timeText(), "15:05:09");
    c.delay(9 * 3600);
    EXPECT_EQ(c.dateText(), "12-22-1987");
    EXPECT_EQ(c.timeText(), "00:05:09");

    VirtualConsole y;
    y.setStartTime({1999, 12, 31, 23, 59, 59, 0.5});
    y.delay(1);
    EXPECT_EQ(y.dateText(), "01-01-2000");
    EXPECT_EQ(y.timeText(), "00:00:00");
    EXPECT_NEAR(y.wallClock().fraction, 0.5, 0.03);

    VirtualConsole leap;
    leap.setStartTime({2024, 2, 28, 23, 0, 0, 0.5});
    leap.delay(3600);
    EXPECT_EQ(leap.dateText(), "02-29-2024");
    // The delay ends on a whole tick, so half a second past midnight is met only within the
    // tolerance.
    EXPECT_NEAR(leap.secondsSinceMidnight(), 0.47, 0.03);
}

TEST(VirtualConsole, RowsReadAsUtf8) {
    VirtualConsole c;
    c.moveCursor(4, 3);
    c.writeText("Ваш рейтинг \x1A 75%  "_cp866);
    EXPECT_EQ(c.row(4), "  Ваш рейтинг → 75%");
    EXPECT_EQ(c.cells(4, 3, 5), "Ваш");
    // The text starts in column 3, so "%" falls in column 19; two written blanks and one untouched
    // cell follow.
    EXPECT_EQ(c.cells(4, 19, 22), "%   ");
    EXPECT_EQ(c.cell(4, 3).ch, 0x82);
}

TEST(VirtualConsole, QueuedRandomValuesComeFirst) {
    VirtualConsole c;
    c.queueRandom({0.7, 0.2});
    EXPECT_DOUBLE_EQ(c.randomFraction(), 0.7);
    EXPECT_DOUBLE_EQ(c.randomFraction(), 0.2);
    c.seedRandom(51309.25);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) {
        double r = c.randomFraction();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        first.push_back(r);
    }
    c.seedRandom(51309.25);
    EXPECT_DOUBLE_EQ(c.randomFraction(), first[0]) << "the same seed, the same sequence";
    c.seedRandom(-1e300);  // any seed is taken
    c.seedRandom(1e300);
}

}  // namespace
}  // namespace testoria

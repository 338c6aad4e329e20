/*
 * Checks tone schedules by their tick numbers and rendered sound by its samples. The queue is
 * driven directly with explicit ticks, then through a virtual console whose clock moves when the
 * code waits, not with real time. The square-wave tests rely on zero meaning silence, while a
 * sounding sample is plus or minus the amplitude.
 */
#include "console/tones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/virtual/virtual_console.h"

namespace testoria {
namespace {

constexpr int rate = 48000;

TEST(ToneQueue, TonesFollowOneAnotherFromExactTicks) {
    ToneQueue q;
    auto a = q.add(1400, 0.5, 10);
    auto b = q.add(1450, 1, 10);
    auto c = q.add(1500, 1.5, 10);
    EXPECT_DOUBLE_EQ(a.startTick, 10);
    EXPECT_DOUBLE_EQ(b.startTick, 10.5);
    EXPECT_DOUBLE_EQ(c.startTick, 11.5);
    EXPECT_DOUBLE_EQ(c.endTick, 13);
    // The tones cover 10 to 10.5, 10.5 to 11.5 and 11.5 to 13. At 11 the first is gone, and at 13
    // the last is too, because a tone no longer counts at its own end tick.
    EXPECT_EQ(q.pending(10), 3u);
    EXPECT_EQ(q.pending(11), 2u);
    EXPECT_EQ(q.pending(13), 0u);
    // A tone queued after the others have ended starts when it is queued.
    auto d = q.add(800, 4.5, 20);
    EXPECT_DOUBLE_EQ(d.startTick, 20);
    EXPECT_DOUBLE_EQ(d.endTick, 24.5);
}

TEST(ToneQueue, ClearedQueueStartsAfresh) {
    ToneQueue q;
    q.add(440, 1000, 0);
    q.clear();
    EXPECT_EQ(q.pending(5), 0u);
    // Had the old end survived `clear`, this tone would start at 1000.
    EXPECT_DOUBLE_EQ(q.add(440, 2, 5).startTick, 5);
}

TEST(Tones, ThirtyThirdToneWaitsForRoom) {
    VirtualConsole c;
    for (int i = 0; i < 32; ++i) c.playTone(1000 + i, 10);
    EXPECT_EQ(c.now(), 0) << "32 tones queue without waiting";
    c.playTone(2000, 10);
    EXPECT_EQ(c.now(), 10) << "the 33rd waits until the first has ended";
    ASSERT_EQ(c.tones().size(), 33u);
    // The tones play back to back, so the 33rd follows 32 * 10 ticks of sound although it was
    // queued at tick 10.
    EXPECT_DOUBLE_EQ(c.tones()[32].startTick, 320);
    EXPECT_DOUBLE_EQ(c.tones()[32].hz, 2000);
}

TEST(Tones, ALongRunNeverDrifts) {
    VirtualConsole c;
    for (int i = 0; i < 1000; ++i) c.playTone(i % 2 ? 1000 : 100, 0.3);
    const auto& t = c.tones();
    ASSERT_EQ(t.size(), 1000u);
    // Exact equality holds because a start is a copy of the previous end; only the running sum of
    // 0.3 needs the tolerance below.
    for (std::size_t i = 1; i < t.size(); ++i) ASSERT_EQ(t[i].startTick, t[i - 1].endTick) << "tone " << i;
    EXPECT_NEAR(t.back().endTick, 300.0, 1e-9);
    // At most 32 tones of 0.3 ticks, 9.6 in all, can be outstanding when the last is queued, so
    // the clock must be past 290.
    EXPECT_GE(c.now(), 290) << "the queue filled and the station waited for room";
}

TEST(Tones, BeepIsAShortToneAndTheBell) {
    VirtualConsole c;
    c.delay(1);
    c.beep();
    ASSERT_EQ(c.tones().size(), 1u);
    EXPECT_DOUBLE_EQ(c.tones()[0].hz, 800);
    EXPECT_DOUBLE_EQ(c.tones()[0].startTick, 18);
    // The beep lasts 4.5 ticks from tick 18, where the delay left the clock.
    EXPECT_DOUBLE_EQ(c.tones()[0].endTick, 22.5);
    EXPECT_EQ(c.bells(), (std::vector<Tick>{18}));
}

TEST(Tones, ResetDropsTheQueue) {
    VirtualConsole c;
    c.playTone(440, 500);
    c.reset();
    c.delay(1);
    c.playTone(440, 1);
    EXPECT_DOUBLE_EQ(c.tones().back().startTick, 18) << "no wait for the tone that was dropped";
}

std::vector<std::int16_t> render(const std::vector<ScheduledTone>& tones, double seconds) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * rate));
    renderSquareWave(tones, rate, 0, out.data(), out.size());
    return out;
}

// Looks at neighbouring pairs inside [from, to). Pairs with a zero sample are skipped, so the edge
// between silence and a tone is not counted.
int signChanges(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i] > 0) != (s[i - 1] > 0) && s[i] != 0 && s[i - 1] != 0) ++n;
    return n;
}

TEST(SquareWave, CrossesZeroAtTheTonesPitch) {
    // One second of 440 Hz after a quarter second of silence.
    double start = ticksPerSecond / 4;
    auto s = render({{440, start, start + ticksPerSecond}}, 1.5);
    auto first = static_cast<std::size_t>(std::ceil(rate / 4.0));
    auto last = first + rate;
    // Each cycle crosses zero twice, so 440 cycles give about 880; the tolerance covers the cut at
    // both ends.
    EXPECT_NEAR(signChanges(s, first, last), 880, 2);
    for (std::size_t i = 0; i < first; ++i) ASSERT_EQ(s[i], 0) << "silence before, sample " << i;
    // One sample is left out at the end, since rounding in the tick product can push the
    // rounded-up bound one further.
    for (std::size_t i = last + 1; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "silence after, sample " << i;
    EXPECT_GT(s[first], 0) << "a tone begins high";
}

TEST(SquareWave, SamplesCanBeRenderedInPieces) {
    std::vector<ScheduledTone> tones{{523, 1, 9}, {659, 9, 17.5}};
    auto whole = render(tones, 1.0);
    std::vector<std::int16_t> pieces(whole.size());
    // 48000 samples make 93 pieces of 512 and a last one of 384. Edges fall inside tones, so a
    // phase restarted per piece would show.
    for (std::size_t at = 0; at < pieces.size(); at += 512)
        renderSquareWave(tones, rate, static_cast<std::int64_t>(at), pieces.data() + at,
                         std::min<std::size_t>(512, pieces.size() - at));
    EXPECT_EQ(pieces, whole);
}

TEST(SquareWave, QueuedTonesEndOnTheTickTheLastShouldEnd) {
    VirtualConsole c;
    c.playTone(1400, 0.5);
    c.playTone(1450, 1);
    c.playTone(1500, 1.5);
    EXPECT_DOUBLE_EQ(c.tones().back().endTick, 3.0);
    auto s = render(c.tones(), 0.5);
    const double samplesPerTick = rate / ticksPerSecond;
    auto end = static_cast<std::size_t>(std::ceil(3.0 * samplesPerTick));
    EXPECT_NE(s[end - 1], 0);
    for (std::size_t i = end; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
    for (std::size_t i = 0; i < end; ++i) ASSERT_NE(s[i], 0) << "no gap between the tones, sample " << i;
}

TEST(SquareWave, RestsAreSilent) {
    // The first two fail the test for a positive pitch; 24000 is exactly half the rate and already
    // too high.
    for (double hz : {0.0, -5.0, 24000.0, 32767.0}) {
        auto s = render({{hz, 0, 18}}, 0.5);
        for (std::size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << hz << " Hz, sample " << i;
    }
}

}  // namespace
}  // namespace testoria

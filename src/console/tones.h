// The tone queue of the PC speaker and its square-wave renderer. A tone is
// played when the one before it ends; ends are kept as exact tick counts, so
// a long run of tones never drifts. Pure logic, tested on its schedule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "console/clock.h"

namespace testoria {

struct ScheduledTone {
    double hz = 0;
    double startTick = 0;  // ticks since the console started, fractions kept
    double endTick = 0;
};

class ToneQueue {
public:
    static constexpr std::size_t capacity = 32;

    // Queues a tone after those still playing or waiting at `now`; returns it.
    ScheduledTone add(double hz, double ticks, Tick now);
    // Tones not yet ended at `now` (the one playing included).
    std::size_t pending(Tick now);
    // Forgets every tone: the next one starts when it is added.
    void clear() {
        tones_.clear();
        lastEnd_ = 0;
    }

private:
    void drop(Tick now);
    std::deque<ScheduledTone> tones_;
    double lastEnd_ = 0;
};

// Square waves of the scheduled tones into signed 16-bit mono samples:
// sample i covers time firstSample + i at `rate` samples a second, with tick 0
// at sample 0. Silence where no tone plays, and for a tone of 0 Hz or of a
// pitch the rate cannot carry (half the rate or more): the old rest notes.
void renderSquareWave(const std::vector<ScheduledTone>& tones, int rate, std::int64_t firstSample,
                      std::int16_t* out, std::size_t count, std::int16_t amplitude = 6000);

}  // namespace testoria

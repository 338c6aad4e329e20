/*
 * Tones get their start and end ticks when they are queued, each starting at the later of `now`
 * and the previous end. The renderer works from those ticks alone, without the queue. `lastEnd_`
 * outlives the dropping of ended tones.
 */
#include "console/tones.h"

#include <algorithm>
#include <cmath>

namespace testoria {

// Ends never decrease along the queue, so looking at the front is enough.
void ToneQueue::drop(Tick now) {
    while (!tones_.empty() && tones_.front().endTick <= static_cast<double>(now)) tones_.pop_front();
}

ScheduledTone ToneQueue::add(double hz, double ticks, Tick now) {
    drop(now);
    double start = std::max(lastEnd_, static_cast<double>(now));
    ScheduledTone t{hz, start, start + std::max(0.0, ticks)};
    lastEnd_ = t.endTick;
    tones_.push_back(t);
    return t;
}

std::size_t ToneQueue::pending(Tick now) {
    drop(now);
    return tones_.size();
}

void renderSquareWave(const std::vector<ScheduledTone>& tones, int rate, std::int64_t firstSample,
                      std::int16_t* out, std::size_t count, std::int16_t amplitude) {
    std::fill(out, out + count, std::int16_t{0});
    const double samplesPerTick = rate * secondsPerTick;
    for (const auto& t : tones) {
        // Both bounds round up, so a tone's `to` equals the `from` of a tone starting at its end:
        // no gap, no overlap.
        auto from = static_cast<std::int64_t>(std::ceil(t.startTick * samplesPerTick));
        auto to = static_cast<std::int64_t>(std::ceil(t.endTick * samplesPerTick));
        std::int64_t a = std::max(from, firstSample);
        std::int64_t b = std::min(to, firstSample + static_cast<std::int64_t>(count));
        if (!(t.hz > 0 && t.hz < rate / 2.0)) continue;
        // Phase runs from `from`, not `a`, so a tone cut by a buffer edge continues unbroken.
        for (std::int64_t s = a; s < b; ++s) {
            // Phase counted from the tone's own start, so each tone begins high.
            double phase = std::fmod((s - from) * t.hz / rate, 1.0);
            out[s - firstSample] = phase < 0.5 ? amplitude : static_cast<std::int16_t>(-amplitude);
        }
    }
}

}  // namespace testoria

/*
 * Turns seconds into clock ticks; a period that rounds to zero or below becomes 65536.
 */
#include "console/clock.h"

#include "text/numbers.h"

namespace testoria {

Tick secondsToTicks(double seconds) {
    return static_cast<Tick>(roundHalfEven(seconds * ticksPerSecond));
}

Tick timerPeriodTicks(double seconds) {
    Tick t = secondsToTicks(seconds);
    return t <= 0 ? 65536 : t;
}

}  // namespace testoria

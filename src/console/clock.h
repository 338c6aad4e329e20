// The PC clock: 1193182 / 65536 ticks a second (about 18.2065).
#pragma once

#include <cstdint>

namespace testoria {

inline constexpr double ticksPerSecond = 1193182.0 / 65536.0;
inline constexpr double secondsPerTick = 65536.0 / 1193182.0;

using Tick = std::int64_t;

// Seconds as whole ticks, to the nearest tick.
Tick secondsToTicks(double seconds);
// The timer's period in ticks: 0 seconds is the counter's full turn, 65536.
Tick timerPeriodTicks(double seconds);

// Date and time of day from the system clock.
struct WallClock {
    int year = 1987, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    double fraction = 0.0;     // part of the current second
    int utcOffsetMinutes = 0;  // local time minus UTC (+180 in Moscow)
    double secondsSinceMidnight() const { return hour * 3600.0 + minute * 60.0 + second + fraction; }
};

}  // namespace testoria

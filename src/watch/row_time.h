// The journal's times ("2026-12-24T10:15:42+03:00") as seconds since the
// epoch, so that rows written under any time zone and the viewer's own clock
// can be compared, and the viewer's day as the journal writes dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock.h"

namespace testoria {

// Nothing for a text of any other shape.
std::optional<std::int64_t> rowTimeSeconds(std::string_view time);
std::int64_t epochSeconds(const WallClock& w);
// "2026-12-24".
std::string dayText(const WallClock& w);

}  // namespace testoria

// What the view takes from the lab's CONFIG.QZ, when the teacher may read
// it: the questions a test has, and how long a station may go without a row
// before it counts as silent (a question's longest time, its result screen's
// wait, and a margin for the screens between). Without the file (or under
// the station's group only) the length is unknown and the wait the
// examples' own.
#pragma once

#include <filesystem>

namespace testoria {

// A question's time bar holds at most eight ten-second steps.
inline constexpr int longestAnswerSeconds = 80;
inline constexpr int silenceMarginSeconds = 20;
// The result screen's wait where CONFIG.QZ cannot be read.
inline constexpr int usualResultWaitSeconds = 30;
// A wait of 0 is the timer's full turn: about an hour.
inline constexpr int fullTurnSeconds = 3600;

struct LabSettings {
    int testLength = 0;  // 0 unknown
    int silentAfterSeconds = longestAnswerSeconds + usualResultWaitSeconds + silenceMarginSeconds;
};

LabSettings readLabSettings(const std::filesystem::path& directory);

}  // namespace testoria

// `testoria --watch [DIR]`: the supervisor's live view of the lab from
// DIR/JOURNAL.CSV, on the terminal (or any ViewPlatform), until q. It looks
// at the journal whenever the system tells of a change and once a second
// in any case (so a network mount, whose changes nobody tells, is followed
// too, and the seconds since each station's last answer go on), and
// sleeps in between: one wake-up a second while the room is quiet. It only
// reads, with the user's own rights.
#pragma once

#include <filesystem>
#include <string>

#include "console/view_platform.h"

namespace testoria {

struct WatchRequest {
    std::filesystem::path directory = ".";
    std::string since;  // a date or time (--since); today when empty
    std::string group;  // only this group (--group)
};

// Returns the exit status: 0 when the supervisor leaves.
int runWatch(ViewPlatform& view, const WatchRequest& request);

}  // namespace testoria

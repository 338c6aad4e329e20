// What the supervisor has chosen to see of the room: the order, the filter,
// the station picked and how far the list is scrolled, one station's
// answers opened, a filter being typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "watch/lab_settings.h"
#include "watch/room.h"

namespace testoria {

enum class SortOrder { station, surname, state, rating };
inline constexpr int sortOrderCount = 4;

struct RoomView {
    SortOrder sort = SortOrder::station;
    std::string filter;         // CP866, as typed; empty for all
    bool typingFilter = false;  // the filter's line is open
    std::string typed;          // CP866, what is typed into it so far
    std::string picked;         // the station picked, by its name
    int top = 0;                // the first of the list's rows shown
    bool answersOpen = false;   // the picked station's answers fill the screen
    int answersTop = 0;         // the first answer shown
};

// What the screen is drawn from at a moment.
struct RoomMoment {
    const Room& room;
    const LabSettings& lab;
    std::int64_t nowSeconds;  // since the epoch
    std::string clock;        // "10:15:42", for the title
    std::string journal;      // the journal's name, for the title
    bool journalMissing = false;
    std::string journalProblem;  // why it cannot be read, when it is there
};

// The stations the filter lets through, in the order chosen.
std::vector<const StationTest*> shownStations(const RoomView& view, const RoomMoment& at);

// Whether `t` passes the filter `filter` (CP866): its group, its topic's
// file (with or without ".QZ"), or a part of its topic's title, capitals and
// small letters alike.
bool passesFilter(const StationTest& t, const std::string& filter);

}  // namespace testoria

// The supervisor's screen of the room, drawn into a grid of any size from
// 80x24 up: a title line, a row for each station (host and terminal,
// surname, group, faculty, topic, question k of N, rating, seconds since its
// last row, state), a summary (counts by state, lines skipped, the mean
// rating per topic) and a line of keys; or one station's answers; or, on a
// smaller terminal, a request to enlarge it. The keys change the RoomView.
//
// Each state has a colour to be read from across the room: answering
// green, finished blue, ended by the supervisor cyan, interrupted red,
// silent yellow.
#pragma once

#include <cstdint>
#include <string>

#include "console/cell_grid.h"
#include "watch/room_view.h"

namespace testoria {

inline constexpr int smallestViewRows = 24;
inline constexpr int smallestViewColumns = 80;

void drawRoom(CellGrid& grid, RoomView& view, const RoomMoment& at);

// A keystroke (keys.h) on the screen of `rows` rows; false for the one that
// leaves the view.
bool takeRoomKey(RoomView& view, const std::string& key, const RoomMoment& at, int rows);

// The colour of a station's state cell.
std::uint8_t stateAttribute(StationState s);
// The state's name as the screen shows it, in the teacher's language (UTF-8).
std::string stateName(StationState s);

}  // namespace testoria

/*
 * Runs the supervisor's view as one loop: follow the journal into the room, take the waiting keys,
 * draw, sleep to the next second. The room, the follower and the start date belong together and
 * are replaced together when the day turns.
 */
#include "watch/watch_command.h"

#include <cstdio>

#include "console/text_files.h"
#include "results/journal_columns.h"
#include "text/exit_status.h"
#include "watch/journal_follower.h"
#include "watch/lab_settings.h"
#include "watch/room.h"
#include "watch/room_screen.h"
#include "watch/row_time.h"

namespace testoria {

namespace {

// Woken this long after a second begins, so the clock has surely turned.
constexpr int wakeLateMs = 2;

std::string clockText(const WallClock& w) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", w.hour, w.minute, w.second);
    return buf;
}

}  // namespace

int runWatch(ViewPlatform& view, const WatchRequest& request) {
    const auto path = TextFiles(request.directory).resolve(journalFileName);
    const std::string journalName = request.directory == "." ? path.filename().string() : path.string();
    const LabSettings lab = readLabSettings(request.directory);
    // Without --since the room is today's, and a new one at midnight.
    std::string since = request.since.empty() ? dayText(view.wallClock()) : request.since;
    Room room({since, request.group});
    JournalFollower follower(path, since);
    view.watchFile(path.parent_path().empty() ? "." : path.parent_path(), path.filename().string());
    RoomView shown;
    while (true) {
        if (request.since.empty() && dayText(view.wallClock()) != since) {
            since = dayText(view.wallClock());
            room = Room({since, request.group});
            follower = JournalFollower(path, since);
        }
        // The second callback empties the room when the follower calls for it, so rows taken
        // afterwards start afresh.
        const FollowedRows read =
            follower.follow([&](const JournalRow& row) { room.take(row); }, [&] { room.clear(); });
        room.skip(read.leftOut);
        const WallClock now = view.wallClock();
        // Holds references to the room and settings, so it is built anew on each pass, after the
        // rows are in.
        RoomMoment at{room, lab, epochSeconds(now), clockText(now), journalName, read.missing, read.problem};
        // Takes all waiting keys before drawing once; a false from takeRoomKey ends the program.
        while (auto key = view.readKey())
            if (!key->empty() && !takeRoomKey(shown, *key, at, view.rows())) return exitSuccess;
        CellGrid grid(view.rows(), view.columns());
        drawRoom(grid, shown, at);
        view.show(grid);
        // At fraction 0.25 this is 1000 - 250 + 2 = 752 ms ahead.
        view.sleepUntil(view.millis() + 1000 - static_cast<int>(now.fraction * 1000) + wakeLateMs);
    }
}

}  // namespace testoria

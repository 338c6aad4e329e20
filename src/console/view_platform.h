// What a full-screen view of any size needs of the machine under it (the
// supervisor's view of the lab): the terminal's size, a grid shown on it,
// keystrokes, a clock, the date and time, and a sleep that a key, a resize
// or a change in a watched folder ends early. The terminal backend
// (terminal/terminal_view.h) and the scripted one for tests
// (virtual/virtual_view.h) each supply one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "console/cell_grid.h"
#include "console/clock.h"

namespace testoria {

class ViewPlatform {
public:
    virtual ~ViewPlatform() = default;

    // Milliseconds since the platform started; they never go back.
    virtual std::int64_t millis() = 0;
    virtual WallClock wallClock() = 0;
    // The terminal's size now.
    virtual int rows() = 0;
    virtual int columns() = 0;
    // Brings the display up to date with `grid` (of the size asked last).
    virtual void show(const CellGrid& grid) = 0;
    // The next keystroke that has arrived, in the form of keys.h; empty when
    // none has. Never waits.
    virtual std::optional<std::string> readKey() = 0;
    // Changes to the file `name` in `folder` (written to, created, moved or
    // removed) end the sleep from now on, where the system tells of them;
    // on a network mount it may not.
    virtual void watchFile(const std::filesystem::path& folder, const std::string& name) = 0;
    // Sleeps until millis() reaches `until`, a key arrives, the terminal is
    // resized or the watched file changes; returns at once when a key is
    // waiting.
    virtual void sleepUntil(std::int64_t until) = 0;
};

}  // namespace testoria

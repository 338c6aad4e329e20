// The full-screen view on the real terminal: ncursesw for the cells and the
// keys, as the station's own platform, at whatever size the terminal has
// (a resize is noticed and the next grid drawn at the new size), a
// monotonic clock, the system's date and time, and inotify for the watched
// file's folder. It sleeps in ppoll on the terminal and the inotify queue;
// SIGTERM, SIGHUP and SIGINT end the sleep with TerminationRequested
// (termination.h), and the terminal is put back when the view is destroyed.
// Where inotify cannot be had, the sleep ends only at its time or a key.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "console/terminal/cell_look.h"
#include "console/view_platform.h"

namespace testoria {

class TerminalView : public ViewPlatform {
public:
    // Takes over the terminal on standard input and output. Throws
    // std::runtime_error when they are not a terminal or curses cannot run.
    TerminalView();
    ~TerminalView() override;
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    std::int64_t millis() override;
    WallClock wallClock() override;
    int rows() override;
    int columns() override;
    void show(const CellGrid& grid) override;
    std::optional<std::string> readKey() override;
    void watchFile(const std::filesystem::path& folder, const std::string& name) override;
    void sleepUntil(std::int64_t until) override;

private:
    void takeInput();
    // Reads away what inotify has told; whether any of it is of the file.
    bool takeFileEvents();

    std::chrono::steady_clock::time_point start_;
    std::deque<std::string> keys_;
    ColourDepth depth_ = ColourDepth::none;
    std::vector<Cell> painted_;
    int paintedRows_ = 0, paintedColumns_ = 0;
    bool repaintAll_ = true;
    int inotify_ = -1;
    std::string watchedName_;
};

}  // namespace testoria

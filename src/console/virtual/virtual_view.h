// The full-screen view's platform for tests: a virtual clock in milliseconds
// that moves only when the view sleeps, keys and resizes at given moments,
// and actions at given moments (a station appending to the journal) that
// wake the view as the system's file events would, or do not, as on a
// network mount. Counts the wake-ups a real terminal would have. A sleep
// with nothing left in the script throws ScriptEnded.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/view_platform.h"
#include "console/virtual/virtual_console.h"

namespace testoria {

class VirtualView : public ViewPlatform {
public:
    explicit VirtualView(int rows = 24, int columns = 80) : rows_(rows), columns_(columns) {}

    // A keystroke (keys.h) at `ms`; typeAt gives each byte as one.
    void keyAt(std::int64_t ms, const std::string& key);
    void typeAt(std::int64_t ms, std::string_view bytes);
    // `action` runs when the clock reaches `ms`. One that changes the
    // watched file wakes the view, unless file events are not seen.
    void at(std::int64_t ms, std::function<void()> action, bool changesFile = true);
    void resizeAt(std::int64_t ms, int rows, int columns);

    // False: the file's changes wake nobody, as on a network mount.
    bool fileEventsSeen = true;
    WallClock start{2026, 12, 25, 10, 0, 0, 0.0, 180};

    std::int64_t millis() override { return now_; }
    WallClock wallClock() override;
    int rows() override { return rows_; }
    int columns() override { return columns_; }
    void show(const CellGrid& grid) override;
    std::optional<std::string> readKey() override;
    void watchFile(const std::filesystem::path&, const std::string&) override { watching_ = true; }
    void sleepUntil(std::int64_t until) override;

    const CellGrid& shown() const { return shown_; }
    long shows() const { return shows_; }
    // The times a real view would have woken so far, and when.
    long wakeUps() const { return static_cast<long>(wakes_.size()); }
    const std::vector<std::int64_t>& wakeTimes() const { return wakes_; }
    // Wake-ups between two moments (from included, to not).
    long wakeUpsBetween(std::int64_t from, std::int64_t to) const;

private:
    struct Event {
        std::optional<std::string> key;
        std::function<void()> action;
        bool changesFile = false;
        int rows = 0, columns = 0;  // a resize when set
    };
    std::multimap<std::int64_t, Event> script_;
    std::vector<std::string> arrived_;
    std::size_t nextKey_ = 0;
    std::int64_t now_ = 0;
    int rows_, columns_;
    bool watching_ = false;
    CellGrid shown_;
    long shows_ = 0;
    std::vector<std::int64_t> wakes_;
};

}  // namespace testoria

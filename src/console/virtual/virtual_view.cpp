/*
 * Plays a script of keys, resizes and actions against a millisecond clock. The scheduling calls
 * only file events under their moment; sleepUntil alone moves the clock, carries out what has come
 * due and records each wake-up. Keys it delivers wait in a list that readKey works through, and
 * wallClock derives date and time from the same clock.
 */
#include "console/virtual/virtual_view.h"

#include <algorithm>
#include <chrono>

namespace testoria {

void VirtualView::keyAt(std::int64_t ms, const std::string& key) {
    Event e;
    e.key = key;
    script_.emplace(ms, std::move(e));
}

void VirtualView::typeAt(std::int64_t ms, std::string_view bytes) {
    // The bytes share one moment; the multimap keeps equal moments in order of insertion, so they
    // arrive as written.
    for (char c : bytes) keyAt(ms, std::string(1, c));
}

void VirtualView::at(std::int64_t ms, std::function<void()> action, bool changesFile) {
    Event e;
    e.action = std::move(action);
    e.changesFile = changesFile;
    script_.emplace(ms, std::move(e));
}

void VirtualView::resizeAt(std::int64_t ms, int rows, int columns) {
    Event e;
    e.rows = rows;
    e.columns = columns;
    script_.emplace(ms, std::move(e));
}

WallClock VirtualView::wallClock() {
    using namespace std::chrono;
    const std::int64_t ms = static_cast<std::int64_t>(start.secondsSinceMidnight() * 1000.0) + now_;
    const std::int64_t second = ms / 1000;
    WallClock w = start;
    w.hour = static_cast<int>(second / 3600 % 24);
    w.minute = static_cast<int>(second / 60 % 60);
    w.second = static_cast<int>(second % 60);
    w.fraction = static_cast<double>(ms % 1000) / 1000.0;
    // Whole days past the start date carry over: from 10:00, 14 hours make second 86400, which is
    // hour 0 of the next day.
    const year_month_day date{sys_days{year{start.year} / month{static_cast<unsigned>(start.month)} /
                                       day{static_cast<unsigned>(start.day)}} +
                              days{second / 86400}};
    w.year = static_cast<int>(date.year());
    w.month = static_cast<int>(static_cast<unsigned>(date.month()));
    w.day = static_cast<int>(static_cast<unsigned>(date.day()));
    return w;
}

void VirtualView::show(const CellGrid& grid) {
    ++shows_;
    shown_ = grid;
}

std::optional<std::string> VirtualView::readKey() {
    if (nextKey_ >= arrived_.size()) return std::nullopt;
    return arrived_[nextKey_++];
}

void VirtualView::sleepUntil(std::int64_t until) {
    // An unread key ends the sleep at once: the clock stands still, but a wake-up is counted.
    if (nextKey_ < arrived_.size()) {
        wakes_.push_back(now_);
        return;
    }
    while (true) {
        // Tested before the deadline, so an empty script throws even when `until` is near.
        if (script_.empty()) throw ScriptEnded();
        auto first = script_.begin();
        // An event exactly at `until` still runs before the sleep times out.
        if (first->first > until) {
            now_ = std::max(now_, until);
            wakes_.push_back(now_);
            return;
        }
        // An event filed for a moment already past runs now; the clock never goes back.
        now_ = std::max(now_, first->first);
        bool woken = false;
        while (!script_.empty() && script_.begin()->first <= now_) {
            // Taken out of the script before it runs, since an action may schedule further events.
            Event e = std::move(script_.begin()->second);
            script_.erase(script_.begin());
            if (e.key) {
                arrived_.push_back(*e.key);
                woken = true;
            } else if (e.rows > 0) {
                rows_ = e.rows;
                columns_ = e.columns;
                woken = true;
            } else {
                if (e.action) e.action();
                // Without a wake-up the action has still run, and the outer loop sleeps on towards
                // `until`.
                woken = woken || (e.changesFile && watching_ && fileEventsSeen);
            }
        }
        if (woken) {
            wakes_.push_back(now_);
            return;
        }
    }
}

long VirtualView::wakeUpsBetween(std::int64_t from, std::int64_t to) const {
    return static_cast<long>(
        std::count_if(wakes_.begin(), wakes_.end(), [&](std::int64_t t) { return t >= from && t < to; }));
}

}  // namespace testoria

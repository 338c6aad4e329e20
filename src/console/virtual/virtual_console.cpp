/*
 * Plays a station's clock, keyboard and screen from a script, with no real waiting. Keys come from
 * two lists: `timed` keys arrive at fixed ticks, `asked` keys when the station waits for one. Both
 * pass through `arrived_`, from which `readKey` takes them. `waitUntil` moves the clock straight
 * to the next event, and throws `ScriptEnded` when the script has nothing left to end the wait.
 * The console methods below fill the lists and read the screen back as UTF-8.
 */
#include "console/virtual/virtual_console.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "text/cp866.h"

namespace testoria {

void VirtualPlatform::arriveTimed() {
    while (!timed.empty() && timed.front().tick <= now_) {
        arrived_.push_back(timed.front().key);
        lastDelivered_ = std::max(lastDelivered_, timed.front().tick);
        timed.pop_front();
    }
}

// A wait split into slices counts as one wake-up: with `due` 10, a slice ending at 5 is uncounted
// and the one reaching 10 counts. A slice ended by a key keeps its count.
void VirtualPlatform::idleUntil(Tick until, Tick due, bool wakeOnKey) {
    waitUntil(until, wakeOnKey);
    // The plain wait counted itself; a real station sleeps on to `due`.
    if (now_ < due && !(wakeOnKey && !arrived_.empty())) --wakeUps_;
}

void VirtualPlatform::show(const ScreenBuffer& screen) {
    ++shows_;
    if (!recordScreens) return;
    std::string cells;
    cells.reserve(screenRows * screenColumns * 2);
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c) {
            cells += static_cast<char>(screen.cell(r, c).ch);
            cells += static_cast<char>(screen.cell(r, c).attr);
        }
    // A screen equal to the last recorded one is not stored again, though `shows_` still counts
    // it.
    if (screens_.empty() || screens_.back() != cells) screens_.push_back(std::move(cells));
}

void VirtualPlatform::waitUntil(Tick until, bool wakeOnKey) {
    ++wakeUps_;
    arriveTimed();
    if (wakeOnKey && !arrived_.empty()) return;  // a key is there already
    Tick target = until;
    // A timed key stops the clock even when `wakeOnKey` is false, so the wait can return before
    // `until`.
    if (!timed.empty()) target = std::min(target, timed.front().tick);
    // The script's next asked key comes as soon as the station waits for a
    // key and the time since the previous key has passed.
    Tick askedDue = lastDelivered_ + (asked.empty() ? 0 : asked.front().afterTicks);
    Tick askedReady = std::max(now_, askedDue);
    // With the last key at 10, a delay of 5 and the clock at 12, the asked key is ready at 15. A
    // timed key at 14 would go first and move the asked one to 19. On a tie the asked key is
    // queued ahead.
    bool takeAsked = wakeOnKey && !asked.empty() && askedReady <= target;
    if (takeAsked) target = askedReady;
    if (!takeAsked && timed.empty()) {
        // Nothing scripted will end this wait: a wait for a key only ends the
        // script at once, any other wait once it runs past the horizon.
        if (target == std::numeric_limits<Tick>::max() || target > askedDue + horizonTicks)
            throw ScriptEnded();
    }
    // An `until` already past leaves the clock where it is.
    now_ = std::max(now_, target);
    if (takeAsked) {
        // Keys marked `withPrevious` come in the same wait as the key before them, whatever their
        // own delay.
        do {
            arrived_.push_back(asked.front().key);
            asked.pop_front();
        } while (!asked.empty() && asked.front().withPrevious);
        lastDelivered_ = askedReady;
    }
    arriveTimed();
}

// Asked keys are not fetched here: they reach `arrived_` only through a wait with `wakeOnKey`.
std::optional<std::string> VirtualPlatform::readKey() {
    arriveTimed();
    if (arrived_.empty()) return std::nullopt;
    std::string k = arrived_.front();
    arrived_.pop_front();
    return k;
}

WallClock VirtualPlatform::wallClock() {
    using namespace std::chrono;
    double total = start.secondsSinceMidnight() + static_cast<double>(now_) * secondsPerTick;
    auto whole = static_cast<long long>(std::floor(total));
    // Whole days carry into the date: a start 10 seconds before midnight plus 15 seconds gives day
    // count 1 and 00:00:05. Going through `sys_days` rolls months and years over too.
    long long dayCount = whole / 86400;
    long long sec = whole % 86400;
    WallClock w = start;
    w.hour = static_cast<int>(sec / 3600);
    w.minute = static_cast<int>(sec / 60 % 60);
    w.second = static_cast<int>(sec % 60);
    w.fraction = total - static_cast<double>(whole);
    year_month_day date{sys_days{year{start.year} / month{static_cast<unsigned>(start.month)} /
                                 day{static_cast<unsigned>(start.day)}} +
                        days{dayCount}};
    w.year = static_cast<int>(date.year());
    w.month = static_cast<int>(static_cast<unsigned>(date.month()));
    w.day = static_cast<int>(static_cast<unsigned>(date.day()));
    return w;
}

VirtualConsole::VirtualConsole(std::filesystem::path contentDirectory, std::filesystem::path workingFolder)
    : Console(virtualPlatform, std::move(contentDirectory), std::move(workingFolder)) {}

void VirtualConsole::typeAt(Tick tick, std::string_view bytes) {
    for (char c : bytes) pressAt(tick, std::string(1, c));
}

void VirtualConsole::pressAt(Tick tick, const std::string& key) {
    auto& t = virtualPlatform.timed;
    // `upper_bound` places a key after those of the same tick, so `typeAt` keeps its bytes in
    // order and the list stays sorted, as `arriveTimed` needs.
    auto pos = std::upper_bound(t.begin(), t.end(), tick,
                                [](Tick v, const VirtualPlatform::TimedKey& k) { return v < k.tick; });
    t.insert(pos, {tick, key});
}

void VirtualConsole::type(std::string_view bytes, double afterSeconds) {
    bool first = true;
    for (char c : bytes) {
        press(std::string(1, c), first ? afterSeconds : 0);
        first = false;
    }
}

// Unlike `type`, marks every byte after the first `withPrevious`, so one wait delivers the whole
// text.
void VirtualConsole::paste(std::string_view bytes, double afterSeconds) {
    bool first = true;
    for (char c : bytes) {
        virtualPlatform.asked.push_back(
            {std::string(1, c), first ? secondsToTicks(afterSeconds) : 0, !first});
        first = false;
    }
}

void VirtualConsole::press(const std::string& key, double afterSeconds) {
    virtualPlatform.asked.push_back({key, secondsToTicks(afterSeconds)});
}

void VirtualConsole::typeUtf8(std::string_view utf8, double afterSeconds) {
    type(utf8ToCp866(utf8), afterSeconds);
}

std::string VirtualConsole::row(int r) const {
    std::string bytes = screen().rowBytes(r);
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    return cp866ToUtf8(bytes);
}

std::string VirtualConsole::cells(int r, int from, int to) const {
    // Both columns count from 1 and are included: 3 to 5 takes three bytes from offset 2. Cutting
    // comes before conversion, while one byte is still one column.
    return cp866ToUtf8(screen().rowBytes(r).substr(from - 1, to - from + 1));
}

}  // namespace testoria

#include "console/virtual/virtual_console.h"

#include <algorithm>
#include <limits>

#include "state/cp866.h"

namespace testoria {

void VirtualPlatform::waitUntil(Tick until, bool wakeOnKey) {
    const bool endless = until == std::numeric_limits<Tick>::max();
    Tick target = until;
    if (!timed.empty()) target = std::min(target, std::max(now_, timed.front().tick));
    if (wakeOnKey && !asked.empty()) {
        Tick ready = std::max(now_, lastDelivered_ + asked.front().afterTicks);
        if (ready <= target) {
            target = ready;
            arrived_.push_back(asked.front().key);
            asked.pop_front();
            lastDelivered_ = ready;
        }
    }
    if (target == std::numeric_limits<Tick>::max()) throw ScriptEnded();
    if (timed.empty() && asked.empty() && arrived_.empty()) {
        if (endless || target > lastDelivered_ + horizonTicks) throw ScriptEnded();
    }
    now_ = std::max(now_, target);
}

std::optional<std::string> VirtualPlatform::readKey() {
    while (!timed.empty() && timed.front().tick <= now_) {
        arrived_.push_back(timed.front().key);
        lastDelivered_ = std::max(lastDelivered_, timed.front().tick);
        timed.pop_front();
    }
    if (arrived_.empty()) return std::nullopt;
    std::string k = arrived_.front();
    arrived_.pop_front();
    return k;
}

WallClock VirtualPlatform::wallClock() {
    WallClock w = start;
    double total = start.secondsSinceMidnight() + now_ * secondsPerTick;
    long whole = static_cast<long>(total);
    long days = whole / 86400;
    long sec = whole % 86400;
    w.hour = static_cast<int>(sec / 3600);
    w.minute = static_cast<int>(sec / 60 % 60);
    w.second = static_cast<int>(sec % 60);
    w.fraction = total - whole;
    // Tests stay within a few days of their start; the calendar day moves on
    // without month arithmetic beyond 28 days.
    w.day = start.day + static_cast<int>(days);
    return w;
}

VirtualConsole::VirtualConsole(std::filesystem::path contentDirectory)
    : Console(virtualPlatform, std::move(contentDirectory)) {}

void VirtualConsole::typeAt(Tick tick, std::string_view bytes) {
    for (char c : bytes) pressAt(tick, std::string(1, c));
}

void VirtualConsole::pressAt(Tick tick, const std::string& key) {
    auto& t = virtualPlatform.timed;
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
    return cp866ToUtf8(screen().rowBytes(r).substr(from - 1, to - from + 1));
}

}  // namespace testoria

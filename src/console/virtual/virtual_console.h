// The console for tests: a virtual clock that moves only when the station
// waits, a scripted keyboard, recorded tones and bells, an injectable random
// sequence (Console::queueRandom) and the real file system. A wait for a key
// that the script will never deliver throws ScriptEnded, so a scenario can
// stop anywhere and look at the screen.
#pragma once

#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace testoria {

struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("the script has no more keys for this wait") {}
};

class VirtualPlatform : public Platform {
public:
    Tick now() override { return now_; }
    void waitUntil(Tick until, bool wakeOnKey) override;
    // Tick by tick, counting a wake-up only where the terminal would wake:
    // at `due`, or at a key.
    void idleUntil(Tick until, Tick due, bool wakeOnKey) override;
    std::optional<std::string> readKey() override;
    void show(const ScreenBuffer& screen) override;
    void playTone(const ScheduledTone& tone) override { tones_.push_back(tone); }
    void bell() override { bells_.push_back(now_); }
    void silence() override {}
    WallClock wallClock() override;

    struct TimedKey {
        Tick tick;
        std::string key;
    };
    struct AskedKey {
        std::string key;
        Tick afterTicks;            // at least this long after the previous asked key
        bool withPrevious = false;  // arrives in the same instant as the one before
    };

    std::deque<TimedKey> timed;
    std::deque<AskedKey> asked;
    std::vector<ScheduledTone> tones_;
    std::vector<Tick> bells_;
    WallClock start{1987, 12, 21, 14, 5, 9, 0.0};
    Tick horizonTicks = timerPeriodTicks(2 * 3600.0);
    long shows_ = 0;
    long wakeUps_ = 0;  // the wake-ups of a real station doing the same
    // When set, every screen shown that differs from the one before it, as
    // its cells' bytes and attributes row by row.
    bool recordScreens = false;
    std::vector<std::string> screens_;

private:
    friend class VirtualConsole;
    void arriveTimed();  // timed keys whose tick has come join the arrived ones
    Tick now_ = 0;
    Tick lastDelivered_ = 0;
    std::deque<std::string> arrived_;
};

struct VirtualPlatformHolder {
    VirtualPlatform virtualPlatform;
};

class VirtualConsole : private VirtualPlatformHolder, public Console {
public:
    // The working files go to `workingFolder`; by default to a fresh private
    // folder of this console's own.
    explicit VirtualConsole(std::filesystem::path contentDirectory = ".",
                            std::filesystem::path workingFolder = {});

    // Keys that arrive when the clock reaches `tick`, whatever the station
    // is doing then. Each byte of `bytes` is one keystroke.
    void typeAt(Tick tick, std::string_view bytes);
    void pressAt(Tick tick, const std::string& key);
    void typeAtSeconds(double seconds, std::string_view bytes) { typeAt(secondsToTicks(seconds), bytes); }
    // Keys that arrive when the station next waits for a keystroke (waitKeys,
    // readKeyboardLine, idle; not delay), at least `afterSeconds` after the
    // previous key of the script, timed or not (the first: after tick 0).
    // Each byte is one keystroke.
    void type(std::string_view bytes, double afterSeconds = 0);
    // Keys that all arrive in one instant, as a paste does, when the station
    // next waits for a keystroke at least `afterSeconds` after the previous
    // key of the script.
    void paste(std::string_view bytes, double afterSeconds = 0);
    // One keystroke (such as keys::down) the same way.
    void press(const std::string& key, double afterSeconds = 0);
    // UTF-8 text typed on a Russian layout: each character as its CP866 key.
    void typeUtf8(std::string_view utf8, double afterSeconds = 0);

    void setStartTime(const WallClock& w) { virtualPlatform.start = w; }
    // Virtual time the station may wait without a key before ScriptEnded.
    void setHorizonSeconds(double s) { virtualPlatform.horizonTicks = secondsToTicks(s); }

    Tick now() { return virtualPlatform.now_; }
    double seconds() { return virtualPlatform.now_ * secondsPerTick; }
    const std::vector<ScheduledTone>& tones() const { return virtualPlatform.tones_; }
    const std::vector<Tick>& bells() const { return virtualPlatform.bells_; }
    // The times the real station would have woken so far.
    long wakeUps() const { return virtualPlatform.wakeUps_; }
    bool scriptDone() const { return virtualPlatform.timed.empty() && virtualPlatform.asked.empty(); }
    // Keeps every screen the station shows from now on (each change once).
    void recordScreens() { virtualPlatform.recordScreens = true; }
    const std::vector<std::string>& recordedScreens() const { return virtualPlatform.screens_; }

    // Screen row as UTF-8, trailing blanks cut.
    std::string row(int r) const;
    // Columns [from, to] of a row as UTF-8, nothing cut.
    std::string cells(int r, int from, int to) const;
    const Cell& cell(int r, int c) const { return screen().cell(r, c); }
};

}  // namespace testoria

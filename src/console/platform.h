// What a console needs of the machine under it: a tick clock, keystrokes, a
// display for the screen buffer, a tone device, a bell and the date and time.
// The terminal backend and the virtual console for tests each supply one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "console/clock.h"
#include "console/screen_buffer.h"
#include "console/tones.h"

namespace testoria {

class Platform {
public:
    virtual ~Platform() = default;

    // Ticks since the platform started.
    virtual Tick now() = 0;
    // Sleeps until tick `until`, or until a keystroke has arrived when
    // `wakeOnKey` is set. `until` may be far away (a wait for a key only).
    virtual void waitUntil(Tick until, bool wakeOnKey) = 0;
    // The same, where nothing is due for the console before tick `due`
    // (at least `until`): the ticks between change nothing, so a platform
    // may sleep through them and return at `due`, or at a key when
    // `wakeOnKey` is set. The virtual console keeps to `until`, tick by tick,
    // for tests that watch the clock; the terminal sleeps to `due`.
    virtual void idleUntil(Tick until, Tick /*due*/, bool wakeOnKey) { waitUntil(until, wakeOnKey); }
    // The next keystroke that has arrived, in the form of keys.h; empty when
    // none has. Never waits.
    virtual std::optional<std::string> readKey() = 0;
    // Brings the display up to date with the screen buffer.
    virtual void show(const ScreenBuffer& screen) = 0;
    // A tone queued by the console, to be played at its ticks.
    virtual void playTone(const ScheduledTone& tone) = 0;
    // The short sound of `beep` where no tone device plays.
    virtual void bell() = 0;
    // Forgets tones not yet played (the console's reset).
    virtual void silence() = 0;
    virtual WallClock wallClock() = 0;
    // The station's working file now, to be removed should the program die
    // on a signal; empty when it has none.
    virtual void workingFileChanged(const std::filesystem::path& file) { (void)file; }
};

}  // namespace testoria

// The real machine under the console: an ncursesw terminal for the screen and
// the keys, a monotonic clock of 1193182/65536 ticks a second, SDL2 audio for
// the tones (in a sound process of its own, forked first of all and told to
// load the library once the first screen is out: sound_process.h), the
// system clock for date and time.
//
// A terminal smaller than 80x25 shows, in Russian and English, the size it
// needs instead of the screen; keys typed while it shows are dropped, so none
// acts on a screen the student cannot see. The clocks go on meanwhile.
//
// Blinking text blinks through the terminal's blink attribute or, for a
// terminal that shows no blink, in software: the platform then redraws the
// blinking cells every softBlinkTicks, their text hidden every other time.
//
// The terminal runs raw, so Ctrl-C, Ctrl-Z and Ctrl-\ are keys like any other
// and a student cannot stop the station. The platform sleeps in ppoll on the
// terminal until what it was asked to wait for, or until it has something of
// its own to do (a software blink's turn); SIGTERM, SIGHUP and SIGINT are
// noticed there and end the wait with TerminationRequested (termination.h). The terminal is put back when the
// platform is destroyed, by restore(), at exit, and by the crash handlers.
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/platform.h"
#include "console/terminal/audio_output.h"
#include "console/terminal/cell_look.h"
#include "console/terminal/sound_process.h"

namespace testoria {

// Where the tones go: to the sound device (the terminal bell standing in when
// there is none), or nowhere, the beep ringing the terminal's bell: for a
// station on a server, whose speaker is no student's.
enum class SoundMode { device, bellOnly };

class TerminalPlatform : public Platform {
public:
    // Takes over the terminal on standard input and output. Throws
    // std::runtime_error when they are not a terminal or curses cannot run.
    // Blinks in software when asked to, or when the terminal has no blink
    // attribute at all. Forks the sound process (SoundMode::device) before
    // anything else, so call it before any thread is started.
    explicit TerminalPlatform(BlinkMode blink = BlinkMode::terminal, const AudioLoading& audio = {},
                              SoundMode sound = SoundMode::device);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // Puts the terminal back as it was (and standard error too). The
    // platform must not be used for the screen or keys afterwards.
    void restore();

    Tick now() override;
    void waitUntil(Tick until, bool wakeOnKey) override;
    void idleUntil(Tick, Tick due, bool wakeOnKey) override { waitUntil(due, wakeOnKey); }
    std::optional<std::string> readKey() override;
    void show(const ScreenBuffer& screen) override;
    void playTone(const ScheduledTone& tone) override;
    void bell() override;
    void silence() override;
    WallClock wallClock() override;
    // Kept for the crash handlers (termination.h), which remove the file.
    void workingFileChanged(const std::filesystem::path& file) override;
    // The sound process; 0 when there is none.
    pid_t soundProcess() const { return sound_ ? sound_->pid() : 0; }

private:
    struct Picture {
        std::array<Cell, screenRows * screenColumns> cells{};
        int cursorRow = 1, cursorColumn = 1;
        bool cursorVisible = false;
        int cursorShape = 0;  // DECSCUSR code
    };

    void takeInput();
    // When the platform must look up of its own accord (from its start): a
    // software blink's turn.
    std::optional<std::chrono::nanoseconds> ownWake();
    void paint();
    void paintEnlargeRequest();
    // Blinking cells are on the screen and this platform blinks them itself.
    bool blinkingInSoftware() const;
    bool tooSmall() const;

    std::chrono::steady_clock::time_point start_;
    std::deque<std::string> keys_;
    ColourDepth depth_ = ColourDepth::none;
    std::string setShape_, resetShape_;  // terminfo Ss (with %d) and Se; empty when absent

    Picture wanted_;   // the screen buffer as last shown to us
    Picture painted_;  // what the curses screen holds
    std::uint64_t wantedVersion_ = ~std::uint64_t{0};
    bool repaintAll_ = true;
    bool askedToEnlarge_ = false;
    int cursorState_ = -1;  // curs_set value last set
    int shapeSent_ = 0;     // DECSCUSR code last sent, 0 none
    BlinkMode blink_ = BlinkMode::terminal;
    bool anyBlinking_ = false;       // wanted_ holds a blinking cell
    bool paintedBlinkShown_ = true;  // the turn of software blinking painted last

    int savedStderr_ = -1;
    bool restored_ = false;
    std::unique_ptr<SoundProcess> sound_;  // none with SoundMode::bellOnly, or without sound
    bool soundStarted_ = false;
};

}  // namespace testoria

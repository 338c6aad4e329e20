// The tone device: square waves of the console's tone schedule played through
// SDL2 audio. SDL2 is loaded at run time, on the audio thread that start()
// begins once the first screen is out, so it never delays that screen and
// the program needs none of its libraries to run; where the machine plainly
// has no sound (sound_presence.h) it is not loaded at all. The station runs
// it only in its sound process (sound_process.h), never in its own. The device is
// opened for the tones and closed again half a second after the last, so a
// quiet station keeps no audio thread awake. The station itself stays on one
// thread and only hands tones over. Without the library, or without a
// device, nothing plays and hasDevice() stays false.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/tones.h"

namespace testoria {

// Where the tone device comes from.
struct AudioLoading {
    // The SDL2 library, by its versioned name.
    std::string library = "libSDL2-2.0.so.0";
    // The environment (NAME=value entries) the sound process runs with and
    // looks for sound in: the user's own, as the program was started, before
    // a set-group-ID start cut it down. None: this process's own.
    std::optional<std::vector<std::string>> environment = std::nullopt;
    // Loads it only where the machine has sound for this user; off, always.
    bool onlyWhereSoundIs = true;
};

class AudioOutput {
public:
    // Tones are scheduled in ticks from `tickZero`.
    explicit AudioOutput(std::chrono::steady_clock::time_point tickZero, AudioLoading loading = {});
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Loads the library and opens the device on the audio thread; later
    // calls do nothing. Tones handed over before then wait for the device.
    void start();
    // A tone to play at its ticks. One that should have started already
    // (the device opened late, or the station handed it over late) starts at
    // once and keeps its length; the tones queued after it move with it.
    void play(const ScheduledTone& tone);
    // Drops every tone not yet played.
    void silence();
    // A device was opened and plays the tones. False while the first
    // opening goes on, and for good when no device could be opened.
    bool hasDevice() const;
    // start() was called and the first opening has not finished.
    bool stillOpening() const;
    // The device is open at this moment (it closes while quiet).
    bool deviceOpenNow() const;
    // The library was loaded (false also before start()).
    bool libraryLoaded() const;
    // Waits up to `timeout` for the first opening to finish; then
    // hasDevice(). False at once before start().
    bool waitForDevice(std::chrono::milliseconds timeout);
    // Samples a second of the device last opened.
    int sampleRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testoria

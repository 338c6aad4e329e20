// The tone device: square waves of the console's tone schedule played through
// SDL2 audio where it was found at build time. The device opens on a
// background thread, so a slow sound system never holds up the first screen;
// the station itself stays on one thread and only hands tones over. Without
// SDL2, or without a device, nothing plays and deviceOpen() stays false.
#pragma once

#include <chrono>
#include <memory>

#include "console/tones.h"

namespace testoria {

class AudioOutput {
public:
    // Tones are scheduled in ticks from `tickZero`.
    explicit AudioOutput(std::chrono::steady_clock::time_point tickZero);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // A tone to play at its ticks. One that should have started already
    // (the device opened late, or the station handed it over late) starts at
    // once and keeps its length; the tones queued after it move with it.
    void play(const ScheduledTone& tone);
    // Drops every tone not yet played.
    void silence();
    // Pauses the device once every tone has played and a moment has passed,
    // so a quiet station keeps no audio thread busy; play() resumes it.
    void pauseWhenQuiet();
    // A device is open and playing. False while it opens, and for good when
    // none could be opened.
    bool deviceOpen() const;
    // Waits up to `timeout` for the opening to finish; then deviceOpen().
    bool waitForDevice(std::chrono::milliseconds timeout);
    // Samples a second of the open device.
    int sampleRate() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testoria

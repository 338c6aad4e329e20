// The tones' own process. The sound library and everything it loads (ALSA
// reads the user's ~/.asoundrc, which may name a plug-in library of the
// user's own; PulseAudio reads the user's configuration too) run only here,
// in a process forked before the station has read any content and before
// SDL is touched, that has given up the station's group (and any other
// identity it started with) for good: its real, effective and saved group
// and user IDs are all the user's own before it does anything else. It runs
// with the environment the program was started with, the user's own.
//
// The station sends it each tone over a socket pair and never waits on it:
// a tone it cannot take at once is dropped. It answers with one byte when
// its device has opened or has gone, which is all the station reads from
// it. Where the machine plainly has no sound (sound_presence.h) it is not
// forked at all. It ends when the station closes its end, or dies.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>

#include "console/terminal/audio_output.h"

namespace testoria {

class SoundProcess {
public:
    // Forks the sound process: call it before any thread is started. Null
    // where the machine plainly has no sound or the process cannot be made.
    static std::unique_ptr<SoundProcess> fork(std::chrono::steady_clock::time_point tickZero,
                                              const AudioLoading& loading);
    ~SoundProcess();
    SoundProcess(const SoundProcess&) = delete;
    SoundProcess& operator=(const SoundProcess&) = delete;

    // Loads the library and opens the device there; later calls do nothing.
    void start();
    void play(const ScheduledTone& tone);
    void silence();
    // The device has opened and plays the tones (false while it opens, and
    // for good once it could not open or the process has gone).
    bool hasDevice();
    pid_t pid() const { return pid_; }

private:
    SoundProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}
    void send(char kind, const ScheduledTone& tone);
    void readAnswers();

    pid_t pid_;
    int socket_;
    bool started_ = false;
    bool device_ = false;
    bool gone_ = false;
};

}  // namespace testoria

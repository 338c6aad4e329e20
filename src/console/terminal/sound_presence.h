// Whether the machine plainly has no sound for this user: no playback device
// under /dev/snd and no sound server socket (PulseAudio, PipeWire) in the
// user's runtime folder. Where it has none, the station does not even load
// its audio library. A driver named in SDL_AUDIODRIVER (SDL's own way to
// choose one, its file-writing "disk" driver included) or a server named in
// PULSE_SERVER counts as sound.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testoria {

struct SoundPlaces {
    std::filesystem::path devices = "/dev/snd";
    std::filesystem::path runtimeDir;  // empty: none
    std::filesystem::path systemPulse = "/run/pulse/native";
    bool driverNamed = false;
    bool serverNamed = false;

    // The places of this process's user, from its environment.
    static SoundPlaces ofThisUser();
    // The same from an environment of NAME=value entries (the one the
    // program was started with, before it was cut down).
    static SoundPlaces ofUserWith(const std::vector<std::string>& environment);
};

bool machineHasSound(const SoundPlaces& places);

}  // namespace testoria

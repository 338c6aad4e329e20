#include "console/terminal/sound_presence.h"

#include <unistd.h>

#include <cstdlib>

namespace testoria {

namespace fs = std::filesystem;

namespace {

bool nonEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// ALSA names its playback devices pcmC<card>D<device>p.
bool hasPlaybackDevice(const fs::path& devices) {
    std::error_code ec;
    for (fs::directory_iterator it(devices, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

bool present(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::exists(p, ec);
}

}  // namespace

SoundPlaces SoundPlaces::ofThisUser() {
    SoundPlaces p;
    if (nonEmpty("XDG_RUNTIME_DIR"))
        p.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    else
        p.runtimeDir = "/run/user/" + std::to_string(getuid());
    p.driverNamed = nonEmpty("SDL_AUDIODRIVER");
    p.serverNamed = nonEmpty("PULSE_SERVER");
    return p;
}

bool machineHasSound(const SoundPlaces& places) {
    if (places.driverNamed || places.serverNamed) return true;
    if (hasPlaybackDevice(places.devices)) return true;
    if (!places.runtimeDir.empty() &&
        (present(places.runtimeDir / "pulse" / "native") || present(places.runtimeDir / "pipewire-0")))
        return true;
    return present(places.systemPulse);
}

}  // namespace testoria

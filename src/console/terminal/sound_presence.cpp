/*
 * Judges whether sound is likely to work from environment variables and file names alone, without
 * opening a device or contacting a server. SoundPlaces gathers where to look for a given
 * environment, and machineHasSound() then stops at the first sign it finds.
 */
#include "console/terminal/sound_presence.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace testoria {

namespace fs = std::filesystem;

namespace {

// The value of `name` in `environment`; empty when it has none.
std::string valueIn(const std::vector<std::string>& environment, std::string_view name) {
    // The '=' must follow the name directly, so a longer variable that merely begins with it does
    // not match. The first match wins.
    for (const std::string& entry : environment)
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return entry.substr(name.size() + 1);
    return {};
}

// ALSA names its playback devices pcmC<card>D<device>p.
bool hasPlaybackDevice(const fs::path& devices) {
    std::error_code ec;
    // A missing or unreadable directory sets ec and ends the loop, which counts as no device.
    for (fs::directory_iterator it(devices, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Accepts pcmC0D0p but not the capture device pcmC0D0c.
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
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    return ofUserWith(environment);
}

SoundPlaces SoundPlaces::ofUserWith(const std::vector<std::string>& environment) {
    SoundPlaces p;
    std::string runtime = valueIn(environment, "XDG_RUNTIME_DIR");
    p.runtimeDir = !runtime.empty() ? runtime : "/run/user/" + std::to_string(getuid());
    // A variable set to nothing counts as not named.
    p.driverNamed = !valueIn(environment, "SDL_AUDIODRIVER").empty();
    p.serverNamed = !valueIn(environment, "PULSE_SERVER").empty();
    return p;
}

bool machineHasSound(const SoundPlaces& places) {
    // A named driver or server is believed without looking, since it may need no local device.
    if (places.driverNamed || places.serverNamed) return true;
    if (hasPlaybackDevice(places.devices)) return true;
    if (!places.runtimeDir.empty() &&
        (present(places.runtimeDir / "pulse" / "native") || present(places.runtimeDir / "pipewire-0")))
        return true;
    return present(places.systemPulse);
}

}  // namespace testoria

/*
 * Checks machineHasSound against made-up places in a temporary folder, so that the sound devices
 * and servers of the machine running the test play no part. Each row of a table is built on disk
 * afresh, as folder entries and two flags, and the answer is compared with the row's. A last check
 * points at folders that do not exist.
 */
#include "console/terminal/sound_presence.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace testoria {
namespace {

namespace fs = std::filesystem;

TEST(SoundPresence, ADeviceAServerOrANamedDriverIsSoundAndNothingElseIs) {
    struct Case {
        const char* what;
        std::vector<std::string> devices;  // entries of the devices folder
        std::vector<std::string> runtime;  // files in the runtime folder
        bool driverNamed = false, serverNamed = false;
        bool sound;
    };
    // Only the last letter of the pcm entry tells playback (pcmC0D0p, sound) from capture
    // (pcmC0D0c, none).
    const Case cases[] = {
        {"nothing at all", {}, {}, false, false, false},
        {"a sound card's playback device", {"controlC0", "pcmC0D0p"}, {}, false, false, true},
        {"capture, sequencer and timer only",
         {"controlC0", "pcmC0D0c", "seq", "timer"},
         {},
         false,
         false,
         false},
        {"PulseAudio's socket", {}, {"pulse/native"}, false, false, true},
        {"PipeWire's socket", {}, {"pipewire-0"}, false, false, true},
        {"another program's socket", {}, {"bus", "wayland-0"}, false, false, false},
        {"SDL_AUDIODRIVER", {}, {}, true, false, true},
        {"PULSE_SERVER", {}, {}, false, true, true},
    };
    const fs::path base = fs::temp_directory_path() / ("testoria-sound-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries of the row before would count for this one too: the playback device of the
        // second row would give the third a sound.
        fs::remove_all(base);
        SoundPlaces places;
        places.devices = base / "snd";
        places.runtimeDir = base / "run";
        // Not created in any row, so the default path cannot let a real system server decide the
        // answer.
        places.systemPulse = base / "system" / "native";
        places.driverNamed = c.driverNamed;
        places.serverNamed = c.serverNamed;
        fs::create_directories(places.devices);
        fs::create_directories(places.runtimeDir);
        for (const auto& d : c.devices) std::ofstream(places.devices / d) << "";
        for (const auto& f : c.runtime) {
            // "pulse/native" needs the folder "pulse" made first.
            fs::create_directories((places.runtimeDir / f).parent_path());
            std::ofstream(places.runtimeDir / f) << "";
        }
        EXPECT_EQ(machineHasSound(places), c.sound);
    }
    // No devices folder, no runtime folder: no sound, and no error.
    SoundPlaces none;
    none.devices = base / "missing";
    none.runtimeDir = base / "missing-too";
    none.systemPulse = base / "missing" / "native";
    EXPECT_FALSE(machineHasSound(none));
    fs::remove_all(base);
}

}  // namespace
}  // namespace testoria

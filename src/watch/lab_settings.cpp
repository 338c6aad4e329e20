/*
 * Derives the test length and the silence limit from the lab's configuration, keeping the defaults
 * when reading it throws a StationError.
 */
#include "watch/lab_settings.h"

#include "console/virtual/virtual_console.h"
#include "main/configuration.h"
#include "text/station_error.h"

namespace testoria {

LabSettings readLabSettings(const std::filesystem::path& directory) {
    LabSettings settings;
    try {
        VirtualConsole console(directory);
        const Configuration config = readConfiguration(console);
        // A configured wait of 0 gives a limit of 80 + 3600 + 20 = 3700 seconds.
        const int wait = config.resultWaitSeconds > 0 ? config.resultWaitSeconds : fullTurnSeconds;
        settings.testLength = config.testLength;
        settings.silentAfterSeconds = longestAnswerSeconds + wait + silenceMarginSeconds;
    } catch (const StationError&) {
    }
    return settings;
}

}  // namespace testoria

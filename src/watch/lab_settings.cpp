#include "watch/lab_settings.h"

#include "console/virtual/virtual_console.h"
#include "main/configuration.h"
#include "text/station_error.h"

namespace testoria {

LabSettings readLabSettings(const std::filesystem::path& directory) {
    LabSettings settings;
    try {
        VirtualConsole console(directory);
        Station st(console);
        readConfiguration(st);
        const int wait = st.state.resultWaitSeconds > 0 ? st.state.resultWaitSeconds : fullTurnSeconds;
        settings.testLength = st.state.testLength;
        settings.silentAfterSeconds = longestAnswerSeconds + wait + silenceMarginSeconds;
    } catch (const StationError&) {
    }
    return settings;
}

}  // namespace testoria

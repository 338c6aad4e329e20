// readConfiguration on any CONFIG.QZ: it either gives usable settings or a
// StationError, never a crash.
#include <cstdint>
#include <cstdlib>

#include "console/virtual/virtual_console.h"
#include "fuzz_content_dir.h"
#include "main/configuration.h"
#include "text/station_error.h"

using namespace testoria;

// Writes the input to disk as the configuration file, reads it through a virtual console and
// aborts when a returned setting is out of range or the file is still open.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzContentDir dir;
    dir.write(configName, data, size);
    VirtualConsole console(dir.path());
    try {
        const Configuration s = readConfiguration(console);
        if (s.testLength < 1 || s.testLength > 999 || s.resultWaitSeconds < 0 ||
            s.supervisorCode.size() > static_cast<std::size_t>(supervisorCodeLength))
            std::abort();
    } catch (const StationError&) {
    }
    // Reached after a StationError too, so a read that fails midway must also have closed the
    // file.
    if (console.files().isOpen(configFile)) std::abort();
    return 0;
}

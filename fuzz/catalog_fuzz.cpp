// chooseTopic on any CATALOG.QZ with a few typed entries. The input's first
// byte arms the trap or not, the next three are typed as entries (each
// followed by Enter), the rest is the catalog. The choice ends with a name of
// two digits and ".QZ", a StationError, or the script running out; and a
// catalog whose block list the start-up took never stops the choice.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/virtual/virtual_console.h"
#include "content/catalog.h"
#include "fuzz_content_dir.h"
#include "text/station_error.h"

using namespace testoria;

namespace {
constexpr std::size_t entries = 3;

bool isChoiceDigit(char c) {
    return c >= '1' && c <= '9';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzContentDir dir;
    if (size < 1 + entries) return 0;
    dir.write(catalogName, data + 1 + entries, size - 1 - entries);
    VirtualConsole console(dir.path());
    Station st(console);
    st.state.trapArmed = (data[0] & 1) != 0;
    for (std::size_t i = 0; i < entries; ++i)
        console.type(std::string(1, static_cast<char>(data[1 + i])) + "\r");
    bool confirmed = false;
    try {
        confirmCatalog(st);
        confirmed = true;
    } catch (const StationError&) {
    }
    if (console.files().isOpen(catalogFile)) std::abort();
    try {
        chooseTopic(st);
        const std::string& name = st.state.topicFileName;
        if (name.size() != 5 || !isChoiceDigit(name[0]) || !isChoiceDigit(name[1]) || name.substr(2) != ".QZ")
            std::abort();
    } catch (const StationError&) {
        if (confirmed) std::abort();
    } catch (const ScriptEnded&) {
    }
    if (console.files().isOpen(catalogFile)) std::abort();
    return 0;
}

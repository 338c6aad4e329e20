/*
 * Tries two folders relative to the executable, the installed layout before the build tree, and
 * falls back to builtFor when neither holds a catalog or the executable's path is empty.
 */
#include "app/catalog_location.h"

#include <system_error>

namespace testoria {

namespace {

namespace fs = std::filesystem;

constexpr const char* catalogName = "testoria.mo";

// Some LANG/LC_MESSAGES/testoria.mo below `folder`.
bool holdsCatalog(const fs::path& folder) {
    std::error_code ec;
    // A folder that cannot be opened counts as holding no catalog; an error left by
    // is_regular_file is replaced by increment before the condition reads ec.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->path() / "LC_MESSAGES" / catalogName, ec)) return true;
    return false;
}

}  // namespace

CatalogPlaces builtCatalogPlaces() {
    return {TESTORIA_LOCALE_FROM_BINDIR, TESTORIA_BUILD_LOCALE_FROM_PROGRAM, TESTORIA_LOCALE_DIR};
}

fs::path catalogFolder(const fs::path& executable, const CatalogPlaces& places) {
    if (!executable.empty()) {
        const fs::path folder = executable.parent_path();
        for (const fs::path& relative : {places.fromInstalledProgram, places.fromBuiltProgram}) {
            // Folds the "..": /usr/bin with ../share/locale gives /usr/share/locale.
            fs::path candidate = (folder / relative).lexically_normal();
            if (holdsCatalog(candidate)) return candidate;
        }
    }
    return places.builtFor;
}

fs::path runningProgram() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

}  // namespace testoria

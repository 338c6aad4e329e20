// Where the program finds its message catalogs: beside itself, so that an
// installed, packaged, relocated or uninstalled program alike speaks the
// teacher's language.
//
//   PREFIX/bin/testoria  ->  PREFIX/share/locale   installed, wherever PREFIX is now
//   BUILD/src/testoria   ->  BUILD/locale          run from its build tree (make run)
//
// A folder is taken when it holds a catalog (LANG/LC_MESSAGES/testoria.mo);
// when neither does, the folder the program was built for.
#pragma once

#include <filesystem>

namespace testoria {

struct CatalogPlaces {
    std::filesystem::path fromInstalledProgram;  // relative to the program's folder
    std::filesystem::path fromBuiltProgram;      // relative to the program's folder
    std::filesystem::path builtFor;              // absolute
};

// This build's places.
CatalogPlaces builtCatalogPlaces();

// The catalogs' folder for the program `executable`.
std::filesystem::path catalogFolder(const std::filesystem::path& executable, const CatalogPlaces& places);

// The running program's own file, as the kernel knows it (never argv[0]);
// empty when it cannot be told.
std::filesystem::path runningProgram();

}  // namespace testoria

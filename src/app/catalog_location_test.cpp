#include "app/catalog_location.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/content_test_dir.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

void place(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Trees as make install, a package moved elsewhere, and a build leave them.
TEST(CatalogLocation, FoundBesideTheProgramWhereverItIs) {
    ContentDir root;
    const fs::path& r = root.path();
    const CatalogPlaces places{"../share/locale", "../locale", "/usr/local/share/locale"};
    struct Case {
        const char* name;
        std::vector<std::string> files;  // below the root
        std::string program;             // below the root
        std::string expected;            // below the root, or the folder built for
    };
    for (const auto& c : std::vector<Case>{
             {"installed",
              {"usr/bin/testoria", "usr/share/locale/ru/LC_MESSAGES/testoria.mo"},
              "usr/bin/testoria",
              "usr/share/locale"},
             {"relocated",
              {"opt/t/bin/testoria", "opt/t/share/locale/de/LC_MESSAGES/testoria.mo"},
              "opt/t/bin/testoria",
              "opt/t/share/locale"},
             {"build tree",
              {"build/src/testoria", "build/locale/ru/LC_MESSAGES/testoria.mo"},
              "build/src/testoria",
              "build/locale"},
             // a locale folder without our catalog is another program's
             {"no catalog", {"bin/testoria", "share/locale/ru/LC_MESSAGES/other.mo"}, "bin/testoria", ""},
             {"nothing beside it", {"lone/testoria"}, "lone/testoria", ""},
         }) {
        SCOPED_TRACE(c.name);
        const fs::path tree = r / c.name;
        for (const auto& f : c.files) place(tree / f);
        fs::path found = catalogFolder(tree / c.program, places);
        EXPECT_EQ(found, c.expected.empty() ? places.builtFor : tree / c.expected);
    }
    EXPECT_EQ(catalogFolder({}, places), places.builtFor);
}

// This program, run from its build tree, finds the build's catalogs.
TEST(CatalogLocation, TheBuildsOwnPlaces) {
    const CatalogPlaces places = builtCatalogPlaces();
    EXPECT_TRUE(places.builtFor.is_absolute());
    EXPECT_TRUE(places.fromInstalledProgram.is_relative());
    const fs::path program = fs::path(TESTORIA_BUILD_LOCALE_DIR).parent_path() / "src" / "testoria";
    EXPECT_EQ(catalogFolder(program, places), fs::path(TESTORIA_BUILD_LOCALE_DIR).lexically_normal());
    EXPECT_FALSE(runningProgram().empty());
}

}  // namespace
}  // namespace testoria

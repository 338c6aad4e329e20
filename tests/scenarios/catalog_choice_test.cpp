// The catalog never stops the station in front of a student: in a whole
// visit, a block whose topic list cannot be read is refused at the prompt
// and the student chooses again; a catalog the station cannot use at all
// stops it at start-up, before the title screen.
#include <gtest/gtest.h>

#include <string>

#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"
#include "support/check_fixtures.h"
#include "support/content_test_dir.h"
#include "support/visit_keys.h"
#include "text/station_error.h"

namespace testoria {
namespace {

const std::string blockPrompt = "  ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕГО ВАС БЛОКА ТЕМ:";

struct CatalogVisit {
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};

    explicit CatalogVisit(const std::string& catalog) {
        fixtures::write(dir, {"", {{"CATALOG.QZ", catalog}, {"21.QZ", fixtures::topic}}});
        console.recordScreens();
    }
    // Title, rules, registration; then the blocks typed, one entry each.
    void arriveAndType(const std::string& entries) {
        visit::registerStudent(console);
        console.type(entries, 1);
    }
};

TEST(CatalogChoice, ABlockWhoseListCannotBeReadIsRefusedAndTheVisitGoesOn) {
    struct Case {
        const char* name;
        std::string catalog;
        std::string refused;
    } cases[] = {
        {"two empty lines at the end, block 3",
         "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n1 Линзы\r\n#\r\n\r\n\r\n", "3"},
        {"an empty line in the chosen list",
         "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n1 Линзы\r\n\r\n#\r\n", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The refused entry: blanked, the prompt again, the block list still there.
            CatalogVisit v(c.catalog);
            v.arriveAndType(c.refused + "\r");
            EXPECT_THROW(mainCycle(v.st), ScriptEnded);
            EXPECT_EQ(v.console.row(19), blockPrompt);
            EXPECT_EQ(v.console.cursorColumn(), 45);
            EXPECT_EQ(v.console.row(7), " 1 Механика");
            EXPECT_TRUE(v.console.bells().empty());
        }
        // Then block 1, topic 1: the whole test, each question left to its
        // time limit and each result to its wait, to the final screen.
        CatalogVisit v(c.catalog);
        v.arriveAndType(c.refused + "\r1\r1\r");
        EXPECT_THROW(mainCycle(v.st), ScriptEnded);
        EXPECT_EQ(v.st.state.topicFileName, "11.QZ");
        EXPECT_EQ(v.console.row(10), "    Ваш окончательный рейтинг, ИВАНОВ");
    }
}

TEST(CatalogChoice, ACatalogWithoutABlockListStopsTheStationBeforeTheTitleScreen) {
    for (const char* catalog :
         {"1 Механика\r\n2 Оптика\r\n", "1 Механика\r\n\r\n#\r\n1 Кинематика\r\n#\r\n"}) {
        SCOPED_TRACE(catalog);
        CatalogVisit v(catalog);
        v.arriveAndType("1\r1\r");
        try {
            mainCycle(v.st);
            ADD_FAILURE() << "the station started";
        } catch (const StationError& e) {
            EXPECT_EQ(e.file(), "CATALOG.QZ");
            EXPECT_GT(e.line(), 0);
        }
        EXPECT_TRUE(v.console.recordedScreens().empty());  // nothing was shown to a student
    }
}

}  // namespace
}  // namespace testoria

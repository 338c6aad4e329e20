#include "content/catalog.h"

#include <gtest/gtest.h>

#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"
#include "text/station_error.h"

namespace testoria {
namespace {

const std::string blockPrompt = "ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕГО ВАС БЛОКА ТЕМ:";
const std::string topicPrompt = "ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕЙ ВАС ТЕМЫ:";

// The two-block catalog of the station's documentation.
const char* const twoBlocks =
    "1 Механика\r\n2 Оптика\r\n# конец списка блоков\r\n"
    "1 Кинематика\r\n2 Динамика\r\n#\r\n"
    "1 Линзы\r\n#";

// Five blocks, one topic each, for the entry rules.
const char* const fiveBlocks =
    "1 А\r\n2 Б\r\n3 В\r\n4 Г\r\n5 Д\r\n#\r\n"
    "1 а1\r\n#\r\n1 б1\r\n#\r\n1 в1\r\n#\r\n1 г1\r\n#\r\n1 д1\r\n#\r\n";

struct CatalogTest : ::testing::Test {
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};

    void catalog(const char* text) { dir.write("CATALOG.QZ", text); }
    // Runs the choice until it ends or the script runs out.
    bool choose() {
        try {
            chooseTopic(st);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
};

TEST_F(CatalogTest, BlockListAndPromptAsShown) {
    catalog(twoBlocks);
    console.setColour(7, 0);
    EXPECT_FALSE(choose());  // waits at the block prompt
    EXPECT_EQ(console.row(5), "  В данном каталоге содержатся следующие блоки тем:");
    EXPECT_EQ(console.row(6), "");
    EXPECT_EQ(console.row(7), " 1 Механика");
    EXPECT_EQ(console.row(8), " 2 Оптика");
    EXPECT_EQ(console.row(9), "");  // the '#' line and its comment are not shown
    EXPECT_EQ(console.row(19), "  " + blockPrompt);
    EXPECT_EQ(console.cursorRow(), 19);
    EXPECT_EQ(console.cursorColumn(), 45);
}

TEST_F(CatalogTest, TwoThenOneGives21AndShowsTheTopics) {
    catalog(twoBlocks);
    console.type("2\r");
    EXPECT_FALSE(choose());  // waits at the topic prompt
    EXPECT_EQ(console.row(5), "  В данном каталоге содержатся следующие темы этого блока:");
    EXPECT_EQ(console.row(7), " 1 Линзы");
    EXPECT_EQ(console.row(8), "");  // the closing line is never shown
    EXPECT_EQ(console.row(19), "  " + topicPrompt);
    EXPECT_EQ(console.cursorColumn(), 39);

    console.type("2\r1\r");
    ASSERT_TRUE(choose());
    EXPECT_EQ(st.state.topicFileName, "21.QZ");
    EXPECT_FALSE(console.files().isOpen(1));
    EXPECT_EQ(console.row(7), " 1 Линзы");  // the topic list stays
}

TEST_F(CatalogTest, BlockOneListsTheLinesAfterTheFirstHash) {
    catalog(twoBlocks);
    console.type("1\r");
    EXPECT_FALSE(choose());
    EXPECT_EQ(console.row(7), " 1 Кинематика");
    EXPECT_EQ(console.row(8), " 2 Динамика");
    EXPECT_EQ(console.row(9), "");
}

TEST_F(CatalogTest, BlockEntryRules) {
    struct Case {
        std::string typed;
        std::string fileName;  // empty: refused
    } cases[] = {
        {" 5", "51.QZ"}, {"5,7", "51.QZ"}, {"5 ", ""}, {"", ""},  {"0", ""},
        {"12", ""},      {"x", ""},        {"6", ""},  {"9", ""}, {"-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        ContentDir caseDir;
        caseDir.write("CATALOG.QZ", fiveBlocks);
        {
            // Where the entry leaves the dialogue.
            VirtualConsole con{caseDir.path()};
            Station s{con};
            con.type(c.typed + "\r");
            EXPECT_THROW(chooseTopic(s), ScriptEnded);
            if (c.fileName.empty()) {
                // Refused: the entry blanked, the prompt again, the list unchanged.
                EXPECT_EQ(con.row(19), "  " + blockPrompt);
                EXPECT_EQ(con.cursorRow(), 19);
                EXPECT_EQ(con.cursorColumn(), 45);
                EXPECT_EQ(con.row(5), "  В данном каталоге содержатся следующие блоки тем:");
                EXPECT_EQ(con.row(11), " 5 Д");
            } else {
                EXPECT_EQ(con.row(19), "  " + topicPrompt);
            }
        }
        // A refused entry counts for nothing: the next one is taken.
        VirtualConsole con{caseDir.path()};
        Station s{con};
        con.type(c.typed + (c.fileName.empty() ? "\r3\r1\r" : "\r1\r"));
        chooseTopic(s);
        EXPECT_EQ(s.state.topicFileName, c.fileName.empty() ? "31.QZ" : c.fileName);
        EXPECT_TRUE(con.bells().empty());
    }
}

TEST_F(CatalogTest, TopicEntryRules) {
    struct Case {
        std::string typed;
        std::string fileName;  // empty: refused
    } cases[] = {
        {"2", "12.QZ"}, {" 9", "19.QZ"}, {"3,4", "13.QZ"}, {"2 ", ""},
        {"", ""},       {"0", ""},       {"10", ""},       {"ж", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        ContentDir caseDir;
        caseDir.write("CATALOG.QZ", twoBlocks);
        {
            VirtualConsole con{caseDir.path()};
            Station s{con};
            con.type("1\r");
            con.typeUtf8(c.typed + "\r");
            if (c.fileName.empty()) {
                EXPECT_THROW(chooseTopic(s), ScriptEnded);
                EXPECT_EQ(con.row(19), "  " + topicPrompt);
                EXPECT_EQ(con.cursorColumn(), 39);
                EXPECT_EQ(con.row(7), " 1 Кинематика");
                continue;
            }
            chooseTopic(s);
            EXPECT_EQ(s.state.topicFileName, c.fileName);
        }
    }
    // A refused topic entry counts for nothing.
    catalog(twoBlocks);
    console.type("1\r0\r4\r");
    chooseTopic(st);
    EXPECT_EQ(st.state.topicFileName, "14.QZ");
}

TEST_F(CatalogTest, RefusedEntryBlanksThirtyColumnsOnly) {
    catalog(twoBlocks);
    // 35 characters typed: the five beyond column 74 stay on the screen.
    console.type(std::string(35, 'x') + "\r");
    EXPECT_FALSE(choose());
    EXPECT_EQ(console.cells(19, 45, 74), std::string(30, ' '));
    EXPECT_EQ(console.cells(19, 75, 79), "xxxxx");
}

TEST_F(CatalogTest, BlockBeyondTheCatalogThenASmallerOne) {
    catalog(twoBlocks);
    // Block 3 would begin at the very end of the file, block 4 is not there.
    console.type("3\r4\r1\r2\r");
    ASSERT_TRUE(choose());
    EXPECT_EQ(st.state.topicFileName, "12.QZ");
    EXPECT_TRUE(console.bells().empty());
    EXPECT_EQ(st.state.abortFlag, 0);
}

TEST_F(CatalogTest, AnEmptyLastLineDoesNotStopTheStationForABlockBeyondTheCatalog) {
    // Editors often end a file with an empty line; no block begins there.
    catalog("1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n1 Линзы\r\n#\r\n\r\n");
    console.type("4\r5\r2\r1\r");
    ASSERT_TRUE(choose());
    EXPECT_EQ(st.state.topicFileName, "21.QZ");
    EXPECT_TRUE(console.bells().empty());
}

TEST_F(CatalogTest, TheListIsWrittenInTheCurrentColour) {
    catalog(twoBlocks);
    console.setColour(2, 1);
    EXPECT_FALSE(choose());
    EXPECT_EQ(console.cell(7, 2).attr, 0x12);
    EXPECT_EQ(console.cell(19, 3).attr, 0x12);
}

// A catalog without a readable block list stops the station: at start-up
// (confirmCatalog), and at the topic choice should it break later. The error
// names the file and the line.
TEST_F(CatalogTest, ABrokenBlockListStopsTheStation) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no catalog at all
        int error;
        long line;
    } cases[] = {
        {"missing", nullptr, errors::fileNotFound, 0},
        {"empty", "", errors::inputPastEnd, 1},
        {"no closing line of the block list", "1 А\r\n2 Б\r\n", errors::inputPastEnd, 3},
        {"empty line in the block list", "1 А\r\n\r\n#\r\n1 а\r\n#\r\n", errors::illegalFunctionCall, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir caseDir;
        if (c.text) caseDir.write("CATALOG.QZ", c.text);
        for (bool atStartUp : {true, false}) {
            VirtualConsole con{caseDir.path()};
            Station s{con};
            try {
                if (atStartUp)
                    confirmCatalog(s);
                else
                    chooseTopic(s);
                ADD_FAILURE() << "no error";
            } catch (const StationError& e) {
                EXPECT_EQ(e.number(), c.error);
                EXPECT_EQ(e.file(), "CATALOG.QZ");
                EXPECT_EQ(e.line(), c.line);
            }
            EXPECT_FALSE(con.files().isOpen(catalogFile));
        }
    }
}

// Whatever follows the block list, a block whose topic list cannot be read
// whole is refused at the prompt like a block the catalog does not have,
// without a sound, and the next entry is taken; the station never stops.
TEST_F(CatalogTest, ABlockWhoseListCannotBeReadIsRefused) {
    const std::string blocks = "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::string refused;  // the block typed first
    } cases[] = {
        {"two empty lines at the end, block 3", blocks + "1 Линзы\r\n#\r\n\r\n\r\n", "3"},
        {"two empty lines at the end, block 2", blocks + "\r\n\r\n", "2"},
        {"one empty line at the end", blocks + "\r\n", "2"},
        {"an empty line in the list", blocks + "1 Линзы\r\n\r\n2 Призмы\r\n#\r\n", "2"},
        {"an empty first line of the list", blocks + "\r\n1 Линзы\r\n#\r\n", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir caseDir;
        caseDir.write("CATALOG.QZ", c.text);
        VirtualConsole con{caseDir.path()};
        Station s{con};
        con.type(c.refused + "\r");
        EXPECT_THROW(chooseTopic(s), ScriptEnded);
        EXPECT_EQ(con.row(19), "  " + blockPrompt);
        EXPECT_EQ(con.cursorColumn(), 45);
        EXPECT_EQ(con.row(7), " 1 Механика");
        EXPECT_EQ(con.row(8), " 2 Оптика");
        // Block 1 is still there to be taken.
        con.type("1\r1\r");
        chooseTopic(s);
        EXPECT_EQ(s.state.topicFileName, "11.QZ");
        EXPECT_TRUE(con.bells().empty());
        EXPECT_EQ(s.state.abortFlag, 0);
        EXPECT_FALSE(con.files().isOpen(catalogFile));
    }
}

// The last list of the file without its closing '#' line, as old catalogs
// have it: every line of it is shown and every topic can be chosen.
TEST_F(CatalogTest, TheLastListWithoutItsClosingLineIsShownWhole) {
    const std::string blocks = "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {"two topics, no line end", blocks + "1 Линзы\r\n2 Призмы", {" 1 Линзы", " 2 Призмы"}},
        {"two topics", blocks + "1 Линзы\r\n2 Призмы\r\n", {" 1 Линзы", " 2 Призмы"}},
        {"one topic", blocks + "1 Линзы\r\n", {" 1 Линзы"}},
        {"empty lines left after it", blocks + "1 Линзы\r\n2 Призмы\r\n\r\n\r\n", {" 1 Линзы", " 2 Призмы"}},
        {"lines ended by a lone CR", blocks + "1 Линзы\r2 Призмы\r", {" 1 Линзы", " 2 Призмы"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir caseDir;
        caseDir.write("CATALOG.QZ", c.text);
        VirtualConsole con{caseDir.path()};
        Station s{con};
        con.type("2\r");
        EXPECT_THROW(chooseTopic(s), ScriptEnded);  // at the topic prompt
        EXPECT_EQ(con.row(19), "  " + topicPrompt);
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(con.row(7 + static_cast<int>(i)), c.shown[i]);
        EXPECT_EQ(con.row(7 + static_cast<int>(c.shown.size())), "");
        con.type("2\r" + std::to_string(c.shown.size()) + "\r");  // the dialogue again, to the end
        chooseTopic(s);
        EXPECT_EQ(s.state.topicFileName, "2" + std::to_string(c.shown.size()) + ".QZ");
        EXPECT_FALSE(con.files().isOpen(catalogFile));
    }
}

// The trap armed (a choice after a rejected topic file) changes nothing: the
// block is refused without a beep.
TEST_F(CatalogTest, ArmedTrapRefusesABrokenListLikeAnyOther) {
    catalog("1 А\r\n#\r\n1 а\r\n\r\n2 б\r\n#\r\n");
    st.state.trapArmed = true;
    console.type("1\r");
    EXPECT_FALSE(choose());
    EXPECT_EQ(console.row(7), " 1 А");
    EXPECT_EQ(console.row(19), "  " + blockPrompt);
    EXPECT_TRUE(console.bells().empty());
    EXPECT_EQ(st.state.abortFlag, 0);
}

// Only the chosen list must be whole: an empty line in a list passed over on
// the way is not a '#' line, and is passed over with the rest.
TEST_F(CatalogTest, AnEmptyLineInAListPassedOverDoesNotHurtTheNextBlock) {
    catalog("1 А\r\n2 Б\r\n#\r\n1 а\r\n\r\n#\r\n1 б\r\n#\r\n");
    console.type("2\r");
    EXPECT_FALSE(choose());
    EXPECT_EQ(console.row(7), " 1 б");
    EXPECT_EQ(console.row(19), "  " + topicPrompt);
    console.type("2\r1\r");
    ASSERT_TRUE(choose());
    EXPECT_EQ(st.state.topicFileName, "21.QZ");
}

TEST_F(CatalogTest, ArmedTrapStillStopsTheStationWhenTheCatalogIsGone) {
    st.state.trapArmed = true;
    EXPECT_THROW(chooseTopic(st), StationError);  // no endless return to the catalog without a prompt
    EXPECT_FALSE(st.state.trapArmed);
}

}  // namespace
}  // namespace testoria

/*
 * Drives the whole station with scripted keys on a virtual console. Since runStation would wait
 * for more keys, each test lets the script run out, expects ScriptEnded, and then inspects the
 * screen and state at that point.
 */
#include "main/run_station.h"

#include <gtest/gtest.h>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"

namespace testoria {
namespace {

const std::string titleRow5 = "      Т Е С Т О Р И Я   верс.1, авт.Ю. Ксеноров";
const std::string rulesRow5 = "После  проверки  компьютер  пометит  верные  ответы  и  покажет Ваш рейтинг,";

class RunStation : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("CONFIG.QZ", "1\r\n3\r\n1\r\n30\r\nABC\r\n0\r\n");
        dir.write("CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n#\r\n");
    }

    // The directory comes first because the console takes its path, and the station comes last
    // because it uses the console.
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};
};

TEST_F(RunStation, TheTitleScreenWaitsForAKey) {
    // Stays below the 90 seconds after which the idle screen would replace the title.
    console.setHorizonSeconds(60);  // before the idle screen
    EXPECT_THROW(runStation(st), ScriptEnded);
    EXPECT_EQ(console.row(5), titleRow5);
    EXPECT_EQ(st.state.waitDone, 0);
}

TEST_F(RunStation, AKeyLeadsToTheRulesScreenWhichWaitsForOneKey) {
    console.press(keys::down, 3.0);
    EXPECT_THROW(runStation(st), ScriptEnded);
    EXPECT_EQ(console.row(5), rulesRow5);
    EXPECT_EQ(st.state.pressedKey, keys::down);
    EXPECT_EQ(st.state.waitDone, 1);
}

TEST_F(RunStation, TheRulesScreenKeyIsKept) {
    console.type("x");
    console.press(keys::f1, 1.0);
    EXPECT_THROW(runStation(st), ScriptEnded);  // on the registration screen
    // F1 is a key of several bytes, and waitKeys(1) keeps only the first, a zero.
    EXPECT_EQ(st.state.keyInput, std::string(1, '\0'));
    EXPECT_TRUE(console.scriptDone());
}

TEST_F(RunStation, KeysTypedBeforeTheTitleScreenDoNotLeadOn) {
    // These two are dropped by startUp; otherwise "a" would leave the title and "b" would answer
    // the rules screen.
    console.typeAt(0, "ab");
    console.type("x");
    console.type("\r");
    EXPECT_THROW(runStation(st), ScriptEnded);
    EXPECT_EQ(st.state.pressedKey, "x");
    EXPECT_EQ(st.state.keyInput, "\r");
}

TEST_F(RunStation, StartsInTheNormalColour) {
    // A different colour beforehand, so that the check proves startUp sets the normal one.
    console.setColour(4, 1);
    console.type("x\r");
    EXPECT_THROW(runStation(st), ScriptEnded);
    EXPECT_EQ(console.cell(5, 1).attr, 0x07);
    EXPECT_EQ(console.cell(25, 80).attr, 0x07);
}

}  // namespace
}  // namespace testoria

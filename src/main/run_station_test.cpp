#include "main/run_station.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "state/cp866.h"

namespace testoria {
namespace {

const std::string titleRow5 = "      Т Е С Т О Р И Я   верс.1, авт.Ю. Ксеноров";
const std::string rulesRow5 = "После  проверки  компьютер  пометит  верные  ответы  и  покажет Ваш рейтинг,";

class RunStation : public ::testing::Test {
protected:
    VirtualConsole console;
    Station st{console};
};

TEST_F(RunStation, TheTitleScreenWaitsForAKey) {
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
    console.press(keys::esc, 1.0);
    runStation(st);
    EXPECT_EQ(st.state.keyInput, keys::esc);
    EXPECT_EQ(console.row(5), rulesRow5);
    EXPECT_TRUE(console.scriptDone());
}

TEST_F(RunStation, KeysTypedBeforeTheTitleScreenDoNotLeadOn) {
    console.typeAt(0, "ab");
    console.type("x");
    console.type("\r");
    runStation(st);
    EXPECT_EQ(st.state.pressedKey, "x");
    EXPECT_EQ(st.state.keyInput, "\r");
}

TEST_F(RunStation, StartsInTheNormalColour) {
    console.setColour(4, 1);
    console.type("x\r");
    runStation(st);
    EXPECT_EQ(console.cell(5, 1).attr, 0x07);
    EXPECT_EQ(console.cell(25, 80).attr, 0x07);
}

TEST_F(RunStation, StoppingFromOutsideClosesTheFilesAndSwitchesEventsOff) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("testoria-stop-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        VirtualConsole c(dir);
        Station s{c};
        c.openFile("PROTOCOL.QZ", 3, "A");
        c.writeFileText(3, "record");
        c.writeFileLineEnd(3);
        int fired = 0;
        c.onTimer(1, [&] { ++fired; });
        stopStation(s);
        EXPECT_FALSE(c.files().isOpen(3));
        c.delay(3);
        EXPECT_EQ(fired, 0);
        std::ifstream in(dir / "PROTOCOL.QZ", std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "record\r\n");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace testoria

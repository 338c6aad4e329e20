// A visit on a real (pseudo-)terminal, up to a question: the program ended
// by the supervisor leaves its record and a usable terminal; ended by a
// signal in the middle of a question it leaves no working file either.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

constexpr int lightCyan = 14;  // the palette's bright cyan

// The supervisor's code is line 5 of the examples' CONFIG.QZ.
const std::u32string supervisorCode = U"123";

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(VisitOnTheTerminal, TheSupervisorEndsTheProgramAndTheTerminalIsTheShellsAgain) {
    PtySession s(Launch::onCopyOfExamples());
    goToFirstQuestion(s);
    EXPECT_EQ(s.workingFiles().size(), 1u);

    s.key(VTERM_KEY_ENTER);  // no marks
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    // The correct answers are marked with a blinking light cyan √.
    bool blinkingMark = false;
    for (int r = 5; r <= 18; ++r)
        for (int col = 1; col <= 80; ++col) {
            ScreenCell cell = s.cell(r, col);
            if (cell.text == "√" && cell.blink && cell.foreground == lightCyan) blinkingMark = true;
        }
    EXPECT_TRUE(blinkingMark) << s.dump();
    s.escape();  // beeps: with a tone device open, not on the terminal's bell
    s.type(supervisorCode);
    ASSERT_TRUE(s.waitFor([&] {
        return s.dump().find("Ваш окончательный рейтинг, ИВАНОВ") != std::string::npos;
    })) << s.dump();
    s.escape();
    s.type(supervisorCode);
    ASSERT_TRUE(s.waitForRow(15, "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc")) << s.dump();
    s.escape();

    auto status = s.waitExit();
    ASSERT_TRUE(status) << s.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
    expectTerminalRestored(s);
    EXPECT_TRUE(s.workingFiles().empty());
    EXPECT_NE(contents(s.contentDir() / "PROTOCOL.QZ").find("101"), std::string::npos);
    EXPECT_EQ(s.errorOutput(), "");
    EXPECT_EQ(s.bells(), 0);
}

TEST(VisitOnTheTerminal, WithSoftBlinkTheStationBlinksTheMarksItself) {
    Launch launch;
    launch.copyExamples = true;  // the question answered writes to the journal
    launch.arguments = {"--soft-blink"};
    PtySession s(launch);
    goToFirstQuestion(s);
    s.key(VTERM_KEY_ENTER);  // no marks
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    // A correct answer's mark in column 4, light cyan, never with the
    // terminal's blink; hidden and shown again in turns.
    int markRow = 0;
    auto markShown = [&] {
        for (int r = 5; r <= 18; ++r) {
            ScreenCell cell = s.cell(r, 4);
            if (cell.text == "√" && cell.foreground == lightCyan) markRow = r;
        }
        return markRow != 0;
    };
    ASSERT_TRUE(s.waitFor(markShown)) << s.dump();
    for (const char* turn : {" ", "√", " "}) {
        EXPECT_TRUE(s.waitFor([&] { return s.cell(markRow, 4).text == turn; }, std::chrono::seconds(5)))
            << "waiting for \"" << turn << "\" in row " << markRow << "\n"
            << s.dump();
        ScreenCell cell = s.cell(markRow, 4);
        EXPECT_FALSE(cell.blink);
        EXPECT_EQ(cell.foreground, lightCyan);
        EXPECT_EQ(cell.background, 0);
    }
    for (int r = 1; r <= 25; ++r)
        for (int col = 1; col <= 80; ++col) EXPECT_FALSE(s.cell(r, col).blink) << r << "," << col;
}

TEST(VisitOnTheTerminal, WithoutAToneDeviceTheBeepRingsTheTerminalBell) {
    PtySession s(Launch::withoutSoundDevice());
    goToFirstQuestion(s);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    EXPECT_EQ(s.bells(), 0);
    s.escape();
    EXPECT_TRUE(s.waitFor([&] { return s.bells() == 1; })) << "bells: " << s.bells();
}

TEST(VisitOnTheTerminal, EndedByASignalDuringAQuestionItLeavesNoWorkingFile) {
    PtySession s(Launch::onCopyOfExamples());
    goToFirstQuestion(s);
    ASSERT_EQ(s.workingFiles().size(), 1u);

    s.signal(SIGTERM);
    auto status = s.waitExit();
    ASSERT_TRUE(status) << s.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
    expectTerminalRestored(s);
    EXPECT_TRUE(s.workingFiles().empty());
}

}  // namespace
}  // namespace testoria::terminal

// The supervisor's code on the real terminal against a student who pastes
// every combination: the paste never reaches the exit prompt, and the
// supervisor typing the code at a person's speed always does: at once after
// a typo or two, after the wait once the free typos are spent.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

using Clock = std::chrono::steady_clock;

const std::string exitPrompt = "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc";

// The examples with one question a test and the code 123.
Launch oneQuestionTest() {
    Launch l = Launch::onCopyOfExamples();
    l.content = std::map<std::string, std::string>{{"CONFIG.QZ", "1\r\n1\r\n1\r\n30\r\n123\r\n0\r\n"}};
    return l;
}

void goToFinalScreen(PtySession& s) {
    goToFirstQuestion(s);
    s.key(VTERM_KEY_ENTER);  // no marks
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(10, "Ваш окончательный рейтинг, ИВАНОВ")) << s.dump();
}

bool atExitPrompt(PtySession& s) {
    return s.row(15).find(exitPrompt) != std::string::npos;
}

TEST(SupervisorCodeOnTheTerminal, APasteOfEscAndEveryDigitCodeDoesNotReachTheExitPrompt) {
    PtySession s(oneQuestionTest());
    goToFinalScreen(s);
    std::string paste;
    for (int code = 0; code < 1000; ++code) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", code);
        paste += std::string("\x1b") + digits;
    }
    s.paste(paste);
    // Every byte taken by the station, and still on the final screen.
    ASSERT_TRUE(s.waitFor([&] { return s.unreadInput() == 0; })) << s.unreadInput();
    EXPECT_FALSE(s.waitFor([&] { return atExitPrompt(s) || !s.running(); }, std::chrono::seconds(2)))
        << s.dump();
    EXPECT_NE(s.row(10).find("Ваш окончательный рейтинг, ИВАНОВ"), std::string::npos) << s.dump();

    // The supervisor still gets in, after whatever wait the paste has earned.
    ASSERT_TRUE(supervisorUnlocks(s, U"123", 20)) << s.dump();
    s.escape();
    auto status = s.waitExit();
    ASSERT_TRUE(status) << s.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
    expectTerminalRestored(s);
}

// A wrong code typed as a person does, with a person's pause after it (keys
// that follow it within a millisecond are the rest of a paste, and dropped).
void typeWrongCode(PtySession& s) {
    s.escape();
    s.type(U"124");
    const auto until = Clock::now() + std::chrono::milliseconds(300);
    s.waitFor([&] { return Clock::now() >= until; });
}

// A supervisor's typo costs nothing; past the free ones the station is deaf
// for a while, and the code typed within it is not taken.
TEST(SupervisorCodeOnTheTerminal, ATypoCostsNothing) {
    PtySession s(oneQuestionTest());
    goToFinalScreen(s);
    typeWrongCode(s);
    ASSERT_TRUE(supervisorUnlocks(s, U"123", 1)) << s.dump();  // the first try opens
}

TEST(SupervisorCodeOnTheTerminal, PastTheFreeTyposTheRightCodeOpensOnceItsWaitIsOver) {
    PtySession s(oneQuestionTest());
    goToFinalScreen(s);
    for (int typo = 0; typo < 4; ++typo) typeWrongCode(s);      // three free, then a second's wait
    EXPECT_FALSE(supervisorUnlocks(s, U"123", 1)) << s.dump();  // typed within the second
    ASSERT_TRUE(supervisorUnlocks(s, U"123", 1)) << s.dump();
    EXPECT_EQ(s.row(10), "");
}

}  // namespace
}  // namespace testoria::terminal

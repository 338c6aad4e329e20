// Terminals the station cannot draw on are refused at the start with a clear
// message, and the terminal is left as it was: one whose type is unknown,
// and one that cannot move the cursor (TERM=dumb), which would otherwise
// show a blank screen and take the keys blind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

TEST(TerminalType, ATerminalTheStationCannotDrawOnIsRefusedAtTheStart) {
    struct Case {
        const char* term;
        const char* message;
    } cases[] = {
        {"dumb", "testoria: cannot use the terminal type \"dumb\": it cannot move the cursor\n"},
        {"no-such-terminal", "testoria: cannot use the terminal type \"no-such-terminal\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        Launch launch;
        launch.term = c.term;
        PtySession s(launch);
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
        // The sanitizer build may add what curses's failed start left allocated.
        EXPECT_EQ(s.errorOutput().substr(0, std::string(c.message).size()), c.message) << s.errorOutput();
        expectTerminalRestored(s);
    }
}

}  // namespace
}  // namespace testoria::terminal

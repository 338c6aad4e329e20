// Checks shared by the terminal tests: the station's first screen, and the
// terminal as the shell had it.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "pty_session.h"

namespace testoria::terminal {

inline const std::string titleName = "Т Е С Т О Р И Я   верс.1, авт.Ю. Ксеноров";

// Waits for the whole title screen. Its lower window comes last, and a
// screen may reach the terminal in pieces: the lower right corner of the
// frame, in its colours, is the last cell written.
inline void startAtTitle(PtySession& s) {
    ASSERT_TRUE(s.waitForRow(5, titleName)) << s.dump();
    ASSERT_TRUE(s.waitForRow(21, "НАЖМИТЕ <ENTER>")) << s.dump();
    ASSERT_TRUE(s.waitFor([&] {
        ScreenCell corner = s.cell(23, 80);
        return corner.text == "╝" && corner.foreground == 11 && corner.background == 6;
    })) << s.dump();
}

// Line editing, echo and keyboard signals back on, the modes otherwise as
// the pseudo-terminal was created, the alternate screen left, the cursor shown.
inline void expectTerminalRestored(PtySession& s) {
    termios now = s.modes();
    const termios& before = s.initialModes();
    EXPECT_TRUE(now.c_lflag & ECHO);
    EXPECT_TRUE(now.c_lflag & ICANON);
    EXPECT_TRUE(now.c_lflag & ISIG);
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_FALSE(s.altScreen());
    EXPECT_TRUE(s.cursorVisible());
}

}  // namespace testoria::terminal

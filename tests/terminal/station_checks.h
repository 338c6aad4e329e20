// Checks shared by the terminal tests: the station's first screen, the way
// to the first question, and the terminal as the shell had it.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

#include "pty_session.h"
#include "support/terminal_keys.h"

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

// The pointer comes last, when the answer entry is ready for keys: waits
// until it is on the screen.
inline bool waitForPointer(PtySession& s) {
    return s.waitFor([&] {
        for (int r = 5; r <= 18; ++r)
            if (s.cell(r, 2).text == "→") return true;
        return false;
    });
}

// From the title screen to the first question of block 1, topic `topic`
// (1 to 9), the pointer shown; registered under `surname`, group 101, ФИЗ.
inline void goToFirstQuestion(PtySession& s, std::u32string_view surname = U"иванов", int topic = 1) {
    startAtTitle(s);
    registerStudent(s, surname);
    chooseTopic(s, 1, topic);
    ASSERT_TRUE(s.waitForRow(21, "Строку выбирать")) << s.dump();
    ASSERT_TRUE(waitForPointer(s)) << s.dump();
}

// The supervisor types Esc and the code as a person does, and again when the
// exit prompt has not come within a few seconds (the station is deaf for a
// while after a wrong code), at most `attempts` times.
inline bool supervisorUnlocks(PtySession& s, std::u32string_view code, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        s.escape();
        s.type(code);
        if (s.waitForRow(15, "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc", std::chrono::seconds(5))) return true;
    }
    return false;
}

}  // namespace testoria::terminal

// For terminal tests: the keys of a student's registration on the real
// station in a pseudo-terminal, written once. Each field is typed once its
// prompt is on the screen, as a student would; the Russian letters go in as
// typed on a Russian keyboard layout.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal/pty_session.h"

namespace testoria::terminal {

inline void enterLine(PtySession& s, std::u32string_view text) {
    s.type(text);
    s.key(VTERM_KEY_ENTER);
}

// From the title screen, whole on the screen: past it and the rules screen
// (Enter on each), then surname, group number and faculty, each after its
// prompt; returns once the block list is shown.
inline void registerStudent(PtySession& s, std::u32string_view surname = U"иванов",
                            std::u32string_view group = U"101", std::u32string_view faculty = U"физ") {
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(14, "Все ясно ?")) << s.dump();
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(10, "Ваша фамилия?")) << s.dump();
    enterLine(s, surname);
    ASSERT_TRUE(s.waitForRow(10, "Номер группы?")) << s.dump();
    enterLine(s, group);
    ASSERT_TRUE(s.waitForRow(10, "Факультет?")) << s.dump();
    enterLine(s, faculty);
    ASSERT_TRUE(s.waitFor([&] { return s.dump().find("БЛОКА ТЕМ") != std::string::npos; })) << s.dump();
}

// The block and the topic (each 1 to 9), after the registration.
inline void chooseTopic(PtySession& s, int block = 1, int topic = 1) {
    enterLine(s, std::u32string(1, static_cast<char32_t>(U'0' + block)));
    ASSERT_TRUE(s.waitFor([&] { return s.dump().find("ВАС ТЕМЫ") != std::string::npos; })) << s.dump();
    enterLine(s, std::u32string(1, static_cast<char32_t>(U'0' + topic)));
}

}  // namespace testoria::terminal

// The station's first screens on a real (pseudo-)terminal: what reaches the
// screen, which keys lead on, and that the terminal is left as it was found
// however the program ends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"
#include "support/screen_rows.h"

namespace testoria::terminal {
namespace {

constexpr int yellow = 11, cyan = 6, lightGrey = 7, black = 0;

const std::string rulesFirstRow =
    "После  проверки  компьютер  пометит  верные  ответы  и  покажет Ваш рейтинг,";

using screen_rows::repeat;

TEST(TitleScreenOnTheTerminal, FramesAndTextsInTheirColours) {
    PtySession s;
    startAtTitle(s);

    const std::string top = screen_rows::frameTop();
    const std::string bottom = screen_rows::frameBottom();
    EXPECT_EQ(s.row(1), top);
    EXPECT_EQ(s.row(3), bottom);
    EXPECT_EQ(s.row(20), top);
    EXPECT_EQ(s.row(23), bottom);
    for (int r : {2, 21, 22}) {
        EXPECT_EQ(s.cell(r, 1).text, "║") << "row " << r;
        EXPECT_EQ(s.cell(r, 80).text, "║") << "row " << r;
    }
    EXPECT_EQ(s.row(6), "      " + repeat("▄", 63));
    EXPECT_EQ(s.row(7), std::string(24, ' ') + "Дорогой пользователь!");
    EXPECT_EQ(s.row(11), "Вариант  ответа  ВЫБИРАЙТЕ  клавишами   ↑  и  ↓.  Правильные  ответы отмечайте");
    EXPECT_EQ(s.row(12), "нажатием  →.  При  этом  ОТВЕТ ПОМЕТИТСЯ(!)  знаком √. Для  удаления  ошибочно");
    EXPECT_EQ(s.row(13), "введенного ответа нажмите ←. ПОСЛЕ ввода ВСЕХ ответов нажмите клавишу  <ENTER>.");
    EXPECT_EQ(s.row(14), "НИЖНЕЕ окно будет постоянно содержать ИНСТРУКЦИИ-подсказки для Вас.");

    // Yellow on cyan across the windows, frame and inner lines alike.
    for (auto [r, c] : {std::pair{1, 1},
                        {1, 40},
                        {2, 1},
                        {2, 5},
                        {2, 79},
                        {3, 80},
                        {20, 1},
                        {21, 40},
                        {22, 40},
                        {23, 80}}) {
        ScreenCell cell = s.cell(r, c);
        EXPECT_EQ(cell.foreground, yellow) << "row " << r << " column " << c;
        EXPECT_EQ(cell.background, cyan) << "row " << r << " column " << c;
        EXPECT_FALSE(cell.blink);
    }
    // The body in light grey on black, stated, not left to the terminal's
    // own default colours.
    ScreenCell body = s.cell(5, 7);
    EXPECT_EQ(body.text, "Т");
    EXPECT_EQ(body.foreground, lightGrey);
    EXPECT_EQ(body.background, black);

    EXPECT_TRUE(s.altScreen());
    EXPECT_FALSE(s.cursorVisible());
    // Raw keyboard while the station runs.
    termios running = s.modes();
    EXPECT_FALSE(running.c_lflag & ECHO);
    EXPECT_FALSE(running.c_lflag & ICANON);
    EXPECT_FALSE(running.c_lflag & ISIG);
}

TEST(TitleScreenOnTheTerminal, EnterLeadsToTheRulesAndThenToTheRegistration) {
    PtySession s;
    startAtTitle(s);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(5, rulesFirstRow)) << s.dump();
    ASSERT_TRUE(s.waitForRow(22, "или <ESC> для получения дополнительных ПОЯСНЕНИЙ")) << s.dump();
    EXPECT_EQ(s.row(2).find("Т Е С Т О Р И Я"), std::string("║").size() + 30);
    EXPECT_EQ(s.row(13), "");
    EXPECT_EQ(s.row(14), "    Все ясно ? Если НЕТ, нажмите клавишу Esc (в верхнем левом углу).");

    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(10, "Ваша фамилия?")) << s.dump();
    EXPECT_EQ(s.row(10), std::string(23, ' ') + "Ваша фамилия?");
    // The field's cursor: shown, where the surname goes, a blinking block.
    EXPECT_TRUE(s.waitFor([&] {
        return s.cursorVisible() && s.cursor() == std::pair(10, 39) &&
               s.cursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK && s.cursorBlinking();
    })) << "cursor at "
        << s.cursor().first << "," << s.cursor().second << " visible " << s.cursorVisible() << " shape "
        << s.cursorShape() << " blinking " << s.cursorBlinking();

    // Cyrillic from a Russian layout arrives as its own letter; Backspace
    // (sent as DEL) takes one back.
    s.type(U"иванов");
    ASSERT_TRUE(s.waitForRow(10, "ИВАНОВ")) << s.dump();
    s.key(VTERM_KEY_BACKSPACE);
    ASSERT_TRUE(s.waitFor([&] { return s.row(10).ends_with("ИВАНО"); })) << s.dump();
}

struct LeadingKey {
    const char* name;
    std::function<void(PtySession&)> press;
};

// Whatever the student presses on the title screen is a key: the station
// goes on to the rules screen, and nothing kills it or stops it.
TEST(TitleScreenOnTheTerminal, AnyKeyLeadsOnAndControlKeysDoNotStopTheStation) {
    const LeadingKey keys[] = {
        {"Ctrl-C", [](PtySession& s) { s.type(U"c", VTERM_MOD_CTRL); }},
        {"Ctrl-Z", [](PtySession& s) { s.type(U"z", VTERM_MOD_CTRL); }},
        {"Ctrl-\\", [](PtySession& s) { s.type(U"\\", VTERM_MOD_CTRL); }},
        {"down arrow", [](PtySession& s) { s.key(VTERM_KEY_DOWN); }},
        {"F1", [](PtySession& s) { s.key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))); }},
        {"Cyrillic letter", [](PtySession& s) { s.type(U"ж"); }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        PtySession s;
        startAtTitle(s);
        k.press(s);
        EXPECT_TRUE(s.waitForRow(5, rulesFirstRow)) << s.dump();
        EXPECT_TRUE(s.running());
    }
}

TEST(TitleScreenOnTheTerminal, AskedToEndItPutsTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        PtySession s;
        startAtTitle(s);
        s.signal(sig);
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
        expectTerminalRestored(s);
    }
}

TEST(TitleScreenOnTheTerminal, ACrashStillPutsTheTerminalBack) {
    for (int sig : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        PtySession s;
        startAtTitle(s);
        s.signal(sig);
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        // Killed by the signal, or ended by a sanitizer's report of it.
        EXPECT_TRUE(WIFSIGNALED(*status) || (WIFEXITED(*status) && WEXITSTATUS(*status) != 0)) << s.dump();
        expectTerminalRestored(s);
    }
}

TEST(TitleScreenOnTheTerminal, ATooSmallTerminalIsAskedToGrow) {
    PtySession s(Launch::sized(20, 60));
    ASSERT_TRUE(s.waitForRow(6, "Keys do nothing until then.")) << s.dump();
    EXPECT_EQ(s.row(1), "Окно терминала 60x20 мало.");
    EXPECT_EQ(s.row(2), "Увеличьте его до 80x25.");
    EXPECT_EQ(s.row(3), "The terminal, 60x20, is too small.");
    EXPECT_EQ(s.row(4), "Make it at least 80x25.");
    EXPECT_EQ(s.row(7), "");
    s.resize(25, 80);
    startAtTitle(s);
    EXPECT_EQ(s.row(1).substr(0, 3), "╔");
    EXPECT_EQ(s.row(2).find("80x25"), std::string::npos);
}

// The default 80x24 of many terminals: keys typed at the notice would act on
// the hidden title screen (Enter goes on to the rules), so they are dropped,
// and stay dropped once the terminal has grown.
TEST(TitleScreenOnTheTerminal, KeysTypedWhileTheNoticeShowsDoNothing) {
    PtySession s(Launch::sized(24, 80));
    ASSERT_TRUE(s.waitForRow(3, "The terminal, 80x24, is too small.")) << s.dump();
    s.key(VTERM_KEY_ENTER);
    s.type(U"x");
    s.key(VTERM_KEY_ENTER);
    // The notice stays, and the station lives on behind it.
    s.waitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(s.row(2), "Увеличьте его до 80x25.") << s.dump();
    EXPECT_TRUE(s.running());
    s.resize(25, 80);
    startAtTitle(s);
    // Still the title screen a while later: nothing typed before went on.
    s.waitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(s.row(5).find(titleName), 6u) << s.dump();
    // Keys typed now count.
    s.key(VTERM_KEY_ENTER);
    EXPECT_TRUE(s.waitForRow(5, rulesFirstRow)) << s.dump();
}

// An error the station cannot go on from is reported after the terminal is
// put back, so the report stays readable on the shell's screen.
TEST(StartOnTheTerminal, AnUnusableConfigurationIsReportedOnTheRestoredTerminal) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"missing", {}, {"CONFIG.QZ", "Error: 53"}},
        {"short", {{"CONFIG.QZ", "reserved\r\n5\r\n"}}, {"CONFIG.QZ", "Line:  3", "Error: 62"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtySession s(Launch::onFiles(c.files));
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << s.dump();
        expectTerminalRestored(s);
        std::string report = s.errorOutput();
        EXPECT_EQ(report.find("testoria stopped on an error."), 0u) << report;
        for (const auto& part : c.reported) EXPECT_NE(report.find(part), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace testoria::terminal

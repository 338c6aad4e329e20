// The supervisor's view of the real program beside two real stations on one
// content folder: both appear while they answer, and the one that goes
// through its test turns to finished while the other one is still at work.
// A view on a terminal resized under it draws at the new size.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <iostream>
#include <string>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

// The screen row of the view that holds `text`; 0 when none does.
int viewRowWith(const PtySession& view, const std::string& text) {
    for (int r = 1; r <= 24; ++r)
        if (view.row(r).find(text) != std::string::npos) return r;
    return 0;
}

// Answers the question on the screen (its first answer marked, or none)
// and leaves its result.
void answerOne(PtySession& s, int q, bool markFirst = false) {
    ASSERT_TRUE(s.waitForRow(21, "Строку выбирать")) << s.dump();
    ASSERT_TRUE(waitForPointer(s)) << s.dump();
    if (markFirst) s.key(VTERM_KEY_RIGHT);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(21, "Вы ответили на  " + std::to_string(q) + " вопросов.")) << s.dump();
    s.key(VTERM_KEY_ENTER);
}

TEST(WatchOnTheTerminal, TwoStationsAtWorkAndOneFinishing) {
    PtySession first(Launch::onCopyOfExamples());
    Launch second;
    second.contentDirectory = first.contentDir();
    PtySession other(second);
    Launch watching = Launch::sized(24, 80);
    watching.contentDirectory = first.contentDir();
    watching.giveWorkingFolder = false;
    watching.arguments = {"--watch"};
    PtySession view(watching);

    ASSERT_TRUE(view.waitFor([&] { return viewRowWith(view, "is not there yet") > 0; })) << view.dump();
    goToFirstQuestion(first, U"иванов", 1);
    goToFirstQuestion(other, U"петров", 2);
    answerOne(first, 1, true);
    answerOne(other, 1);
    answerOne(first, 2, true);
    // The view is read while it may still be drawing: the wait takes the
    // summary line too, which is drawn after the stations' rows.
    ASSERT_TRUE(view.waitFor([&] {
        return view.row(viewRowWith(view, "ИВАНОВ")).find("2/5") != std::string::npos &&
               viewRowWith(view, "ПЕТРОВ") > 0 && view.dump().find("answering 2") != std::string::npos;
    })) << view.dump();
    std::cout << "The view with two stations at work:\n" << view.dump();
    const std::string ivanov = view.row(viewRowWith(view, "ИВАНОВ"));
    EXPECT_NE(ivanov.find("101"), std::string::npos) << ivanov;
    EXPECT_NE(ivanov.find("11 Физика."), std::string::npos) << ivanov;
    EXPECT_NE(ivanov.find("answering"), std::string::npos) << ivanov;
    EXPECT_NE(view.row(viewRowWith(view, "ПЕТРОВ")).find("1/5"), std::string::npos) << view.dump();
    EXPECT_NE(view.dump().find("answering 2"), std::string::npos) << view.dump();

    for (int q = 3; q <= 5; ++q) answerOne(first, q, true);
    ASSERT_TRUE(first.waitForRow(10, "    Ваш окончательный рейтинг, ИВАНОВ")) << first.dump();
    ASSERT_TRUE(view.waitFor([&] {
        return view.row(viewRowWith(view, "ИВАНОВ")).find("finished") != std::string::npos &&
               view.dump().find("finished 1") != std::string::npos;
    })) << view.dump();
    std::cout << "The view after one station finished:\n" << view.dump();
    EXPECT_NE(view.row(viewRowWith(view, "ИВАНОВ")).find("5/5"), std::string::npos) << view.dump();
    EXPECT_NE(view.row(viewRowWith(view, "ПЕТРОВ")).find("answering"), std::string::npos) << view.dump();
    EXPECT_NE(view.dump().find("answering 1"), std::string::npos) << view.dump();
    EXPECT_NE(view.dump().find("finished 1"), std::string::npos) << view.dump();
    // The state cell of a finished test (column 70 on 80 columns): white on blue.
    const ScreenCell cell = view.cell(viewRowWith(view, "ИВАНОВ"), 70);
    EXPECT_EQ(cell.background, 4) << view.dump();  // ANSI blue
    EXPECT_EQ(cell.foreground, 15) << view.dump();

    view.resize(30, 100);
    ASSERT_TRUE(view.waitFor([&] { return view.row(30).find("q: leave") != std::string::npos; }))
        << view.dump();
    view.type(U"q");
    auto status = view.waitExit();
    ASSERT_TRUE(status) << view.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expectTerminalRestored(view);
}

}  // namespace
}  // namespace testoria::terminal

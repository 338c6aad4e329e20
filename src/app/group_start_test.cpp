/*
 * Feeds keepOnlySafeEnvironment one variable at a time and compares all that is left of the
 * process's environment. The environment is shared by the whole test process, so the test copies
 * it first and puts it back at the end.
 */
#include "app/group_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testoria {
namespace {

// Copies each entry into a string, because setEnvironment clears the environment that the pointers
// lead to.
std::vector<std::string> environmentNow() {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) entries.emplace_back(*e);
    return entries;
}

void setEnvironment(const std::vector<std::string>& entries) {
    ::clearenv();
    for (const auto& entry : entries) {
        auto eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}

TEST(GroupStart, KeepsOnlyTheTerminalAndTheLocaleAndNeverAFileOfTheUsers) {
    const std::vector<std::string> before = environmentNow();
    struct Case {
        const char* entry;
        bool kept;
    };
    const Case cases[] = {
        {"TERM=xterm-256color", true},
        {"LANG=ru_RU.UTF-8", true},
        {"LC_ALL=C.UTF-8", true},
        {"LC_CTYPE=ru_RU.UTF-8", true},
        {"COLUMNS=80", true},
        {"LINES=25", true},
        // The time zone is the machine's, never the student's.
        {"TZ=XXX+24:59", false},
        {"TZ=Europe/Moscow", false},
        // A value that names a file of the student's.
        {"LANG=/home/student/locale", false},
        {"LC_MESSAGES=../../home/student/x", false},
        {"TERM=/home/student/.terminfo/x/xterm", false},
        // What redirects what is opened or loaded.
        {"HOME=/home/student", false},
        {"TERMINFO=/home/student/.terminfo", false},
        {"LOCPATH=/home/student/locale", false},
        {"GCONV_PATH=/home/student/gconv", false},
        {"LANGUAGE=ru", false},
        {"SDL_AUDIODRIVER=disk", false},
        {"XDG_RUNTIME_DIR=/run/user/1000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        setEnvironment({c.entry});
        keepOnlySafeEnvironment();
        const std::vector<std::string> after = environmentNow();
        // The whole environment is compared, so a variable that was added or a changed value fails
        // as well as a wrong choice. EXPECT_EQ lets the loop go on after a failure, so the
        // restoring call below is still reached.
        EXPECT_EQ(after, c.kept ? std::vector<std::string>{c.entry} : std::vector<std::string>{});
    }
    setEnvironment(before);
}

}  // namespace
}  // namespace testoria

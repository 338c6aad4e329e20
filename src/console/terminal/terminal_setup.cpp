/*
 * Brings curses up on the terminal and takes it down again, with one screen at a time held in a
 * file-wide pointer that the exit handler also reads. The start goes in a fixed order: terminal
 * check, locale, signal handlers, screen, input modes, colours. Capabilities can be looked up only
 * once the screen exists. The wall clock stands apart and needs no curses.
 */
#include "console/terminal/terminal_setup.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "console/terminal/termination.h"

namespace testoria {

namespace {

bool utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

constexpr int escapeDelayMs = 25;

// The screen in curses mode, for the exit handler.
SCREEN* activeScreen = nullptr;

void endCursesAtExit() {
    if (activeScreen && !isendwin()) endwin();
}

}  // namespace

ColourDepth startCursesTerminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    setUtf8Locale();
    // Before curses, which then leaves these signals to us.
    installTerminationHandlers();
    const char* term = std::getenv("TERM");
    const std::string termName = std::string("the terminal type \"") + (term ? term : "") + "\"";
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) throw std::runtime_error("cannot use " + termName);
    set_term(screen);
    // A terminal that cannot place the cursor would show a blank screen and
    // take the keys blind.
    if (capability("cup").empty()) {
        endwin();
        delscreen(screen);
        throw std::runtime_error("cannot use " + termName + ": it cannot move the cursor");
    }
    // Set only after the cursor check, so the exit handler never sees the screen deleted on the
    // failing path above.
    activeScreen = screen;
    static bool exitHandlerSet = false;
    if (!exitHandlerSet) exitHandlerSet = std::atexit(endCursesAtExit) == 0;

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    // How long curses waits after an Esc byte for the rest of a function key's sequence before it
    // passes Esc on alone.
    set_escdelay(escapeDelayMs);
    curs_set(0);

    if (has_colors()) start_color();
    // COLORS and COLOR_PAIRS hold their values only after start_color, so the depth is worked out
    // here and not earlier.
    const ColourDepth depth = colourDepthFor(has_colors(), COLORS, COLOR_PAIRS);
    for (const ColourPair& p : colourPairs(depth)) init_pair(p.pair, p.foreground, p.background);
    return depth;
}

void endCursesTerminal() {
    endwin();
    delscreen(activeScreen);
    activeScreen = nullptr;
    std::fflush(stdout);
}

void setUtf8Locale() {
    // A Latin-1 locale also sets successfully, so the codeset is checked as well.
    if (!std::setlocale(LC_CTYPE, "") || !utf8Locale()) {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (std::setlocale(LC_CTYPE, name) && utf8Locale()) break;
    }
}

std::string capability(const char* name) {
    char* s = tigetstr(name);
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

WallClock systemWallClock() {
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    WallClock w;
    w.year = local.tm_year + 1900;
    w.month = local.tm_mon + 1;
    w.day = local.tm_mday;
    w.hour = local.tm_hour;
    w.minute = local.tm_min;
    w.second = local.tm_sec;
    w.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    // Taken from the same reading as the seconds, so the two agree: 12:00:05.25 gives second 5 and
    // fraction 0.25.
    auto sinceSecond = t - std::chrono::system_clock::from_time_t(secs);
    w.fraction = std::chrono::duration<double>(sinceSecond).count();
    if (w.fraction < 0 || w.fraction >= 1) w.fraction = 0;
    return w;
}

}  // namespace testoria

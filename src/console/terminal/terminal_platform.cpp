#include "console/terminal/terminal_platform.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <stdexcept>
#include <string>

#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_setup.h"
#include "console/terminal/termination.h"

namespace testoria {

namespace {

constexpr std::int64_t nanosPerSecond = 1'000'000'000;
constexpr std::int64_t pitHz = 1193182;  // ticks are pitHz / 65536 a second
constexpr std::int64_t pitDivisor = 65536;

}  // namespace

TerminalPlatform::TerminalPlatform(BlinkMode blink, const AudioLoading& audio, SoundMode sound)
    : start_(std::chrono::steady_clock::now()), blink_(blink) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        throw std::runtime_error("standard input and output must be a terminal");
    // While the station is still one thread, before curses and the signal
    // handlers: the sound process starts as a copy of nothing but this.
    if (sound == SoundMode::device) sound_ = SoundProcess::fork(start_, audio);
    // Before any thread, which inherits the blocked signal mask.
    depth_ = startCursesTerminal();
    leaveok(stdscr, FALSE);
    cursorState_ = 0;

    setShape_ = capability("Ss");
    resetShape_ = capability("Se");
    if (capability("blink").empty()) blink_ = BlinkMode::software;
    setTerminalResetSequence(capability("sgr0") + resetShape_ + capability("cnorm") + capability("rmkx") +
                             capability("rmcup"));

    // Whatever reports on standard error while curses owns the screen would
    // land in the middle of it (the sound process has its own on /dev/null).
    if (isatty(STDERR_FILENO)) {
        int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) {
            savedStderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
            if (savedStderr_ >= 0) dup2(devNull, STDERR_FILENO);
            close(devNull);
        }
    }
}

TerminalPlatform::~TerminalPlatform() {
    sound_.reset();
    restore();
}

void TerminalPlatform::restore() {
    if (restored_) return;
    restored_ = true;
    if (shapeSent_ != 0 && !resetShape_.empty()) {
        putp(resetShape_.c_str());
        std::fflush(stdout);
    }
    curs_set(1);
    endCursesTerminal();
    setTerminalResetSequence({});  // nothing left to undo on a later crash
    if (savedStderr_ >= 0) {
        dup2(savedStderr_, STDERR_FILENO);
        close(savedStderr_);
        savedStderr_ = -1;
    }
}

Tick TerminalPlatform::now() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
                  .count();
    return static_cast<Tick>(static_cast<__int128>(ns) * pitHz / (pitDivisor * nanosPerSecond));
}

namespace {

using Nanos = std::chrono::nanoseconds;

// The first nanosecond at which now() reaches tick `t`.
Nanos tickStart(Tick t) {
    return Nanos(static_cast<std::int64_t>(
        (static_cast<__int128>(t) * pitDivisor * nanosPerSecond + pitHz - 1) / pitHz));
}

void earliest(std::optional<Nanos>& wake, Nanos at) {
    if (!wake || at < *wake) wake = at;
}

}  // namespace

std::optional<Nanos> TerminalPlatform::ownWake() {
    std::optional<Nanos> wake;
    // Software blinking, at every turn to redraw the blinking cells.
    if (blinkingInSoftware()) {
        Tick tick = now();
        if (softBlinkShows(tick) != paintedBlinkShown_) paint();
        earliest(wake, tickStart((tick / softBlinkTicks + 1) * softBlinkTicks));
    }
    return wake;
}

void TerminalPlatform::waitUntil(Tick until, bool wakeOnKey) {
    const bool forever = until == std::numeric_limits<Tick>::max();
    const auto deadline = forever ? Nanos::zero() : tickStart(until);
    while (true) {
        checkTermination();
        takeInput();
        if (wakeOnKey && !keys_.empty()) return;
        auto elapsed = std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now() - start_);
        if (!forever && deadline <= elapsed) return;
        std::optional<Nanos> wake = ownWake();
        if (!forever) earliest(wake, deadline);
        timespec timeout{};
        if (wake) {
            auto ns = std::max<std::int64_t>(0, (*wake - elapsed).count());
            timeout.tv_sec = static_cast<time_t>(ns / nanosPerSecond);
            timeout.tv_nsec = static_cast<long>(ns % nanosPerSecond);
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = ppoll(&input, 1, wake ? &timeout : nullptr, &sleepingSignalMask());
        // The terminal has gone away: nobody is left to use the station.
        if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            checkTermination();
            throw TerminationRequested(SIGHUP);
        }
    }
}

std::optional<std::string> TerminalPlatform::readKey() {
    takeInput();
    if (keys_.empty()) return std::nullopt;
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void TerminalPlatform::takeInput() {
    if (restored_) return;
    bool resized = false;
    // Keys read together with a resize may have been typed before it: while
    // the terminal was too small at any moment of this reading, all are
    // dropped.
    bool dropping = tooSmall();
    wint_t code = 0;
    int kind;
    while ((kind = wget_wch(stdscr, &code)) != ERR) {
        if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
            resized = true;
            dropping = dropping || tooSmall();
            continue;
        }
        if (dropping) continue;
        if (auto key = translateKey(kind == KEY_CODE_YES, code)) keys_.push_back(std::move(*key));
    }
    if (resized) {
        repaintAll_ = true;
        askedToEnlarge_ = false;
        paint();
    }
}

void TerminalPlatform::show(const ScreenBuffer& screen) {
    if (restored_) return;
    const int shape = cursorShapeCode(screen.cursorShape().first);
    if (!repaintAll_ && screen.version() == wantedVersion_ &&
        screen.cursorVisible() == wanted_.cursorVisible && shape == wanted_.cursorShape)
        return;
    wantedVersion_ = screen.version();
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c)
            wanted_.cells[(r - 1) * screenColumns + c - 1] = screen.cell(r, c);
    wanted_.cursorRow = screen.cursorRow();
    wanted_.cursorColumn = screen.cursorColumn();
    wanted_.cursorVisible = screen.cursorVisible();
    wanted_.cursorShape = shape;
    anyBlinking_ = std::any_of(wanted_.cells.begin(), wanted_.cells.end(),
                               [](const Cell& cell) { return attrBlinking(cell.attr); });
    paint();
    // The sound library is loaded once the first screen is out.
    if (!soundStarted_ && sound_) {
        soundStarted_ = true;
        sound_->start();
    }
}

bool TerminalPlatform::tooSmall() const {
    return LINES < screenRows || COLS < screenColumns;
}

bool TerminalPlatform::blinkingInSoftware() const {
    return blink_ == BlinkMode::software && anyBlinking_ && !restored_;
}

void TerminalPlatform::paint() {
    if (tooSmall()) {
        if (!askedToEnlarge_) paintEnlargeRequest();
        return;
    }
    if (repaintAll_) {
        werase(stdscr);
        clearok(curscr, TRUE);
    }
    // In software blinking the blinking cells are drawn again at every turn.
    const bool blinkShown = blink_ == BlinkMode::terminal || softBlinkShows(now());
    const bool newTurn = blinkShown != paintedBlinkShown_;
    for (int i = 0; i < screenRows * screenColumns; ++i) {
        const Cell& cell = wanted_.cells[i];
        if (!repaintAll_ && cell == painted_.cells[i] && !(newTurn && attrBlinking(cell.attr))) continue;
        CellLook look = cellLook(cell.attr, depth_, blink_);
        attr_t attrs = A_NORMAL;
        if (look.bold) attrs |= A_BOLD;
        if (look.blink) attrs |= A_BLINK;
        if (look.reverse) attrs |= A_REVERSE;
        wchar_t text[2] = {shownCharacter(cell.ch, cell.attr, !blinkShown), L'\0'};
        cchar_t shown;
        setcchar(&shown, text, attrs, look.pair, nullptr);
        // The lower right cell reports an error (the cursor cannot move past
        // it) but is drawn.
        mvwadd_wch(stdscr, i / screenColumns, i % screenColumns, &shown);
    }
    painted_.cells = wanted_.cells;
    paintedBlinkShown_ = blinkShown;
    repaintAll_ = false;

    wmove(stdscr, wanted_.cursorRow - 1, wanted_.cursorColumn - 1);
    const int cursor = wanted_.cursorVisible ? 1 : 0;
    if (cursor != cursorState_) {
        curs_set(cursor);
        cursorState_ = cursor;
        if (cursor) shapeSent_ = 0;  // the terminal may have reset it with the cursor
    }
    wrefresh(stdscr);
    // putp goes through standard output's buffer, curses writes past it:
    // after the refresh and flushed at once, the shape follows the cursor.
    if (cursor && !setShape_.empty() && shapeSent_ != wanted_.cursorShape) {
        putp(tiparm(setShape_.c_str(), wanted_.cursorShape));
        std::fflush(stdout);
        shapeSent_ = wanted_.cursorShape;
    }
}

void TerminalPlatform::paintEnlargeRequest() {
    askedToEnlarge_ = true;
    repaintAll_ = true;
    werase(stdscr);
    wchar_t size[16];
    std::swprintf(size, sizeof size / sizeof size[0], L"%dx%d", COLS, LINES);
    const std::wstring needed = std::to_wstring(screenColumns) + L"x" + std::to_wstring(screenRows);
    const std::wstring lines[] = {
        L"Окно терминала " + std::wstring(size) + L" мало.",
        L"Увеличьте его до " + needed + L".",
        L"The terminal, " + std::wstring(size) + L", is too small.",
        L"Make it at least " + needed + L".",
        L"Клавиши пока не действуют.",
        L"Keys do nothing until then.",
    };
    int row = 0;
    for (const std::wstring& line : lines)
        if (row < LINES) mvwaddnwstr(stdscr, row++, 0, line.c_str(), COLS);
    curs_set(0);
    cursorState_ = 0;
    wrefresh(stdscr);
}

void TerminalPlatform::playTone(const ScheduledTone& tone) {
    if (sound_) sound_->play(tone);
}

void TerminalPlatform::bell() {
    if ((!sound_ || !sound_->hasDevice()) && !restored_) beep();
}

void TerminalPlatform::silence() {
    if (sound_) sound_->silence();
}

void TerminalPlatform::workingFileChanged(const std::filesystem::path& file) {
    setFileToRemoveOnCrash(file.string());
}

WallClock TerminalPlatform::wallClock() {
    return systemWallClock();
}

}  // namespace testoria

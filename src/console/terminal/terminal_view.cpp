/*
 * Paints a grid of cells through curses, sending only what changed, and gathers keys and file
 * events while it sleeps. Input goes through one queue: the sleep fills it and returns once it
 * holds something, and readKey empties it. A resize travels the same way, as an empty key, and
 * also makes the next show repaint everything.
 */
#include "console/terminal/terminal_view.h"

#include <curses.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_setup.h"
#include "console/terminal/termination.h"

namespace testoria {

TerminalView::TerminalView() : start_(std::chrono::steady_clock::now()) {
    depth_ = startCursesTerminal();
    // Needs the running curses screen, since the strings come from its terminfo entry; a fatal
    // signal from here on writes them.
    setTerminalResetSequence(capability("sgr0") + capability("cnorm") + capability("rmkx") +
                             capability("rmcup"));
}

TerminalView::~TerminalView() {
    if (inotify_ >= 0) ::close(inotify_);
    curs_set(1);
    endCursesTerminal();
    // Cleared last, so a crash during the teardown still puts the terminal back.
    setTerminalResetSequence({});
}

std::int64_t TerminalView::millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

WallClock TerminalView::wallClock() {
    return systemWallClock();
}

int TerminalView::rows() {
    return LINES;
}

int TerminalView::columns() {
    return COLS;
}

void TerminalView::show(const CellGrid& grid) {
    if (grid.rows() != paintedRows_ || grid.columns() != paintedColumns_) {
        repaintAll_ = true;
        paintedRows_ = grid.rows();
        paintedColumns_ = grid.columns();
        painted_.assign(static_cast<std::size_t>(paintedRows_) * static_cast<std::size_t>(paintedColumns_),
                        Cell{});
    }
    if (repaintAll_) {
        werase(stdscr);
        // Makes the next refresh clear the terminal and redraw it whole, instead of trusting what
        // curses believes is there.
        clearok(curscr, TRUE);
    }
    // The grid may be of another size than the terminal: 30x100 on 25x80 draws the upper left
    // 25x80.
    const int rows = std::min(grid.rows(), LINES), columns = std::min(grid.columns(), COLS);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            const Cell& cell = grid.cell(r, c);
            // Indexed by the grid's width, not the terminal's: row 2, column 3 of an 80-column
            // grid is cell 82.
            Cell& before =
                painted_[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(paintedColumns_) +
                         static_cast<std::size_t>(c - 1)];
            if (!repaintAll_ && cell == before) continue;
            before = cell;
            const CellLook look = cellLook(cell.attr, depth_);
            attr_t attrs = A_NORMAL;
            if (look.bold) attrs |= A_BOLD;
            if (look.blink) attrs |= A_BLINK;
            if (look.reverse) attrs |= A_REVERSE;
            wchar_t text[2] = {shownCharacter(cell.ch, cell.attr, false), L'\0'};
            cchar_t shown;
            setcchar(&shown, text, attrs, look.pair, nullptr);
            mvwadd_wch(stdscr, r - 1, c - 1, &shown);  // the lower right cell errs, but is drawn
        }
    repaintAll_ = false;
    wrefresh(stdscr);
}

std::optional<std::string> TerminalView::readKey() {
    takeInput();
    if (keys_.empty()) return std::nullopt;
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

void TerminalView::takeInput() {
    wint_t code = 0;
    int kind;
    // Reads never wait here, so ERR means that no input is left.
    while ((kind = wget_wch(stdscr, &code)) != ERR) {
        if (kind == KEY_CODE_YES && code == KEY_RESIZE) {
            repaintAll_ = true;
            keys_.emplace_back();  // an empty key: look at the size again
            continue;
        }
        if (auto key = translateKey(kind == KEY_CODE_YES, code)) keys_.push_back(std::move(*key));
    }
}

void TerminalView::watchFile(const std::filesystem::path& folder, const std::string& name) {
    if (inotify_ < 0) inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    watchedName_ = name;
    // The folder, not the file: so a file created, replaced or moved in its
    // place is seen as well as one written to.
    inotify_add_watch(inotify_, folder.c_str(),
                      IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                          IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
}

bool TerminalView::takeFileEvents() {
    if (inotify_ < 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool ours = false;
    ssize_t n;
    // Reads until the queue is empty, even after a match, or leftover events would wake the next
    // sleep at once.
    while ((n = ::read(inotify_, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            // An event without a name concerns the folder itself, and an overflow means events
            // were lost, perhaps the file's; both count as a change.
            if (e->len == 0 || watchedName_ == e->name || (e->mask & IN_Q_OVERFLOW)) ours = true;
            // Records vary in length: a 16-byte header with a name field of 16 bytes takes 32.
            p += sizeof(inotify_event) + e->len;
        }
    }
    return ours;
}

void TerminalView::sleepUntil(std::int64_t until) {
    while (true) {
        checkTermination();
        takeInput();
        if (!keys_.empty()) return;
        if (takeFileEvents()) return;
        const std::int64_t left = until - millis();
        if (left <= 0) return;
        // 1250 ms becomes 1 s and 250,000,000 ns.
        timespec timeout{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1'000'000};
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {inotify_, POLLIN, 0}};
        // The ending signals are blocked outside this call, so one that arrives after the check
        // above stays pending and interrupts the wait; the next turn of the loop then throws.
        // Events for other files also lead round again, with only the remaining time to sleep.
        const int ready = ppoll(fds, inotify_ >= 0 ? 2 : 1, &timeout, &sleepingSignalMask());
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // A signal that has arrived is reported under its own number; otherwise the lost
            // terminal counts as SIGHUP. Without the throw, ppoll would keep returning at once.
            checkTermination();
            throw TerminationRequested(SIGHUP);
        }
    }
}

}  // namespace testoria

/*
 * Runs the station as a child on a pseudo-terminal and plays both the person typing and the screen
 * in front of them. Keys go through libvterm, which encodes them and hands the bytes back for
 * writing to the child. The child's output is read in one place, parsed by libvterm into a grid of
 * cells and counted as it passes. There is no reader thread, so the screen moves on only while a
 * waiting or pasting call is pumping output, and a test has to wait before it looks at a cell.
 * Screen rows and columns count from 1 here and from 0 in libvterm.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "text/cp866.h"

namespace testoria::terminal {

namespace {

// Longer than the station's Esc delay (25 ms), with room for a slow machine.
constexpr auto escapePause = std::chrono::milliseconds(150);

int paletteIndex(const VTermColor& c, bool foreground) {
    // The default colours get -1 because 0 is a real palette entry. They are tested first, since
    // libvterm marks a default with a flag beside the colour's type, which may be a direct colour.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;  // a direct colour: the station never sends one
}

// The terminal modes a fresh pseudo-terminal has.
termios freshModes() {
    // A pair is opened just to read its modes and closed again. The same modes are then given to
    // the child's terminal, so a test has a known start to compare with after the station exits.
    int m = -1, s = -1;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    termios t{};
    tcgetattr(s, &t);
    close(m);
    close(s);
    return t;
}

}  // namespace

PtySession::PtySession(Launch launch) {
    namespace fs = std::filesystem;
    static int sessions = 0;
    // The process number keeps parallel test programs apart and the counter keeps sessions within
    // one apart: the second session of process 4321 gets testoria-pty-4321-2. A folder left by an
    // earlier process with the same number is cleared first.
    sessionDir_ = fs::temp_directory_path() /
                  ("testoria-pty-" + std::to_string(getpid()) + "-" + std::to_string(++sessions));
    fs::remove_all(sessionDir_);
    stderrFile_ = sessionDir_ / "stderr.txt";
    fs::create_directories(sessionDir_);
    workingFolder_ = launch.workingFolder.value_or(sessionDir_ / "work");
    const fs::path examples = fs::path(TESTORIA_SOURCE_DIR) / "examples";
    // With no other choice made, the station runs on the shared examples themselves, so whatever
    // it writes there outlives the session.
    contentDir_ = examples;
    if (launch.copyExamples && !launch.contentDirectory) {
        contentDir_ = sessionDir_ / "content";
        fs::copy(examples, contentDir_, fs::copy_options::recursive);
        // A protocol or a journal left in examples/ by `make run` (or by a
        // visit on the examples themselves) is not part of the content.
        fs::remove(contentDir_ / "PROTOCOL.QZ");
        fs::remove(contentDir_ / "JOURNAL.CSV");
    }
    // A folder named by the launch wins over everything else and is used in place. Otherwise the
    // given files are written into the session's own folder; if the examples were copied there
    // too, a file of the same name replaces the copy.
    if (launch.contentDirectory) {
        contentDir_ = *launch.contentDirectory;
    } else if (launch.content) {
        contentDir_ = sessionDir_ / "content";
        fs::create_directories(contentDir_);
        for (const auto& [name, bytes] : *launch.content)
            std::ofstream(contentDir_ / name, std::ios::binary) << bytes;
    }
    // Runs before the fork, so the station finds the content already in its final state.
    if (launch.prepare) launch.prepare(contentDir_);
    const int rows = launch.rows, cols = launch.cols;

    std::vector<std::string> args = {launch.binary ? launch.binary->string() : TESTORIA_BINARY, "--dir",
                                     contentDir_.string()};
    if (launch.giveWorkingFolder) {
        args.push_back("--work-dir");
        args.push_back(workingFolder_.string());
    }
    args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
    // An entry of the launch's own wins over the same name set here.
    auto given = [&](std::string_view name) {
        return std::any_of(launch.environment.begin(), launch.environment.end(), [&](const std::string& e) {
            // The '=' must follow the name at once: "TERM" matches "TERM=xterm" but not
            // "TERMINFO=/x". The length test comes first so that e[name.size()] stays inside the
            // entry.
            return e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=';
        });
    };
    std::vector<std::string> env;
    for (const std::string& entry : {"TERM=" + launch.term, std::string("LANG=C.UTF-8"),
                                     "HOME=" + sessionDir_.string(), "SDL_AUDIODRIVER=" + launch.audioDriver})
        if (!given(entry.substr(0, entry.find('=')))) env.push_back(entry);
    env.insert(env.end(), launch.environment.begin(), launch.environment.end());
    // The child gets a built environment, not the test's own. These few are passed on so that
    // programs are found and sanitizer settings still hold in the station.
    for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* v = std::getenv(keep); v && !given(keep)) env.push_back(std::string(keep) + "=" + v);
    // These arrays point into the strings of args and env, so neither vector may change between
    // here and execve.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    initialModes_ = freshModes();
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    child_ = forkpty(&master_, nullptr, &initialModes_, &size);
    if (child_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (child_ == 0) {
        // Standard error goes to a file, apart from the terminal, so messages cannot disturb the
        // screen under test. It is opened before the change of user, while the process can still
        // write in the session's folder.
        int err = open(stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, STDERR_FILENO);
        // Tests end the station with signals such as SIGSEGV and SIGQUIT; a zero limit keeps those
        // from leaving core files.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (launch.runAs) {
            auto [uid, gid] = *launch.runAs;
            // The user must change last: once root is given up, the process may no longer drop its
            // groups or change its group. A failure exits with 126, so the station never runs
            // under the wrong account; 127 means execve failed.
            if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
                _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // feed() reads until nothing is left. On a blocking descriptor its last read would hang until
    // the child wrote again.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    // libvterm keeps this object's address here and in the screen callbacks, so the session must
    // stay where it was built.
    vterm_output_set_callback(vt_, &PtySession::output, this);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &PtySession::setTermProp;
    callbacks_.bell = &PtySession::ringBell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Without this libvterm refuses the switch to the alternate screen, and altScreen_ would not
    // follow the station.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
    if (running()) {
        // SIGKILL cannot be caught or ignored, so the wait that follows ends. The child is reaped
        // before its folder is removed.
        kill(child_, SIGKILL);
        int st = 0;
        waitpid(child_, &st, 0);
    }
    if (master_ >= 0) close(master_);
    if (vt_) vterm_free(vt_);
    std::error_code ec;
    std::filesystem::remove_all(sessionDir_, ec);
}

void PtySession::output(const char* s, std::size_t len, void* self) {
    static_cast<PtySession*>(self)->writeToChild(s, len);
}

int PtySession::setTermProp(VTermProp prop, VTermValue* val, void* self) {
    auto* p = static_cast<PtySession*>(self);
    if (prop == VTERM_PROP_CURSORVISIBLE) p->cursorVisible_ = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) p->altScreen_ = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) p->cursorShape_ = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) p->cursorBlink_ = val->boolean != 0;
    return 1;
}

int PtySession::ringBell(void* self) {
    ++static_cast<PtySession*>(self)->bells_;
    return 1;
}

void PtySession::writeToChild(const char* bytes, std::size_t len) {
    while (len > 0) {
        ssize_t n = write(master_, bytes, len);
        // The terminal's input queue is full. Wait up to a second for room and try again with the
        // bytes still unsent; a short write likewise goes on from where it stopped.
        if (n < 0 && errno == EAGAIN) {
            pollfd out{master_, POLLOUT, 0};
            poll(&out, 1, 1000);
            continue;
        }
        if (n <= 0) return;
        bytes += n;
        len -= static_cast<std::size_t>(n);
    }
}

void PtySession::feed(int timeoutMs) {
    if (childOutputEnded_) {
        // With the output ended there is nothing to poll, but the time is still spent, so that the
        // loops calling this do not spin.
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return;
    }
    pollfd in{master_, POLLIN, 0};
    // A hang-up wakes the poll as well as data does; the read below then tells the two apart.
    if (poll(&in, 1, timeoutMs) <= 0) return;
    char buf[8192];
    while (true) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
            outputBytes_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EAGAIN) break;
        childOutputEnded_ = true;  // EIO: the child's side is closed
        break;
    }
    vterm_screen_flush_damage(screen_);
}

bool PtySession::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // zero timeout.
        if (done()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Short slices let conditions that no output announces, such as the child's exit or a time
        // reached, be tested again. With 120 ms left and a silent child, the waits are about 50,
        // 50 and 20 ms.
        feed(static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

bool PtySession::waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        std::size_t before = outputBytes_;
        feed(static_cast<int>(quiet.count()));
        // Quiet means one whole wait with no new byte. Any output starts the wait afresh, until
        // the timeout is used up.
        if (outputBytes_ == before) return true;
    }
    return false;
}

bool PtySession::waitForRow(int r, std::string_view text, std::chrono::milliseconds timeout) {
    return waitFor([&] { return row(r).find(text) != std::string::npos; }, timeout);
}

ScreenCell PtySession::cell(int r, int c) const {
    VTermScreenCell vc{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &vc);
    ScreenCell out;
    out.text = vc.chars[0] == 0 ? std::string(" ") : utf8Of(vc.chars[0]);
    // Further entries are combining marks on the same cell, so the text of one cell may hold
    // several code points.
    for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i) out.text += utf8Of(vc.chars[i]);
    out.foreground = paletteIndex(vc.fg, true);
    out.background = paletteIndex(vc.bg, false);
    out.blink = vc.attrs.blink;
    out.bold = vc.attrs.bold;
    return out;
}

std::string PtySession::row(int r) const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    std::string s;
    // The cells are joined as UTF-8, so a position found in this string counts bytes, not columns.
    for (int c = 1; c <= cols; ++c) s += cell(r, c).text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::pair<int, int> PtySession::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
}

std::string PtySession::dump() const {
    int rows = 0, cols = 0;
    vterm_get_size(vt_, &rows, &cols);
    std::ostringstream out;
    for (int r = 1; r <= rows; ++r) out << (r < 10 ? " " : "") << r << "|" << row(r) << "\n";
    std::string err = errorOutput();
    if (!err.empty()) out << "standard error:\n" << err;
    return out.str();
}

void PtySession::key(VTermKey k, VTermModifier mod) {
    // libvterm picks the bytes by the modes the station has set: Up is ESC [ A normally and ESC O
    // A in application cursor mode.
    vterm_keyboard_key(vt_, k, mod);
}

void PtySession::type(std::u32string_view text, VTermModifier mod) {
    for (char32_t c : text) vterm_keyboard_unichar(vt_, c, mod);
}

void PtySession::paste(std::string_view bytes) {
    // Written in pieces while the output is fed, so that a child that draws
    // while it reads never blocks on a full terminal.
    while (!bytes.empty()) {
        // 1200 bytes go as 512, 512 and 176. They bypass libvterm's key encoding and arrive
        // exactly as given.
        std::size_t n = std::min<std::size_t>(bytes.size(), 512);
        writeToChild(bytes.data(), n);
        bytes.remove_prefix(n);
        feed(0);
    }
}

int PtySession::unreadInput() const {
    // The count is asked of the child's side, where its unread input waits. O_NOCTTY keeps that
    // terminal from becoming the test's own; -1 means the count could not be had.
    int fd = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int count = -1;
    if (ioctl(fd, FIONREAD, &count) != 0) count = -1;
    close(fd);
    return count;
}

void PtySession::escape() {
    key(VTERM_KEY_ESCAPE);
    auto until = std::chrono::steady_clock::now() + escapePause;
    // The pause keeps a following key from being read as the rest of an escape sequence. Waiting
    // through waitFor() keeps the output flowing meanwhile.
    waitFor([&] { return std::chrono::steady_clock::now() >= until; });
}

void PtySession::resize(int rows, int cols) {
    vterm_set_size(vt_, rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // The kernel answers a changed size with SIGWINCH to the terminal's foreground processes,
    // which is how the station learns of it.
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::signal(int sig) {
    kill(child_, sig);
}

bool PtySession::running() {
    if (status_) return false;
    int st = 0;
    // A child can be reaped only once, so its status is kept; later calls answer from it without
    // another waitpid.
    if (waitpid(child_, &st, WNOHANG) == child_) status_ = st;
    return !status_;
}

std::optional<int> PtySession::waitExit(std::chrono::milliseconds timeout) {
    // All output first: the last bytes put the terminal back.
    waitFor([&] { return !running() && childOutputEnded_; }, timeout);
    // If the child is gone but something else holds its terminal open, the wait above runs to its
    // timeout and the status is still returned.
    if (running()) return std::nullopt;
    return status_;
}

termios PtySession::modes() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

std::string PtySession::errorOutput() const {
    std::ifstream in(stderrFile_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> PtySession::workingFiles() const {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // The error code makes a folder that does not exist count as empty instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(workingFolder_, ec))
        if (entry.path().filename().string().starts_with("TFILE-")) found.push_back(entry.path());
    return found;
}

}  // namespace testoria::terminal

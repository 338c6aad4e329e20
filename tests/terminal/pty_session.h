// The station's real binary in a pseudo-terminal, seen through libvterm: the
// child's output is fed to a vterm screen, keys go in through libvterm's
// keyboard functions (so they arrive in whatever mode the station put the
// terminal in), and characters, colours, blink, cursor and the alternate
// screen are read back. Waits are for a condition with a timeout; the only
// fixed pause is the one after Esc, which has to outlast the Esc delay.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testoria::terminal {

struct ScreenCell {
    std::string text;                      // UTF-8, a blank for an empty cell
    int foreground = -1, background = -1;  // palette index; -1 the terminal's default
    bool blink = false, bold = false;
};

struct Launch {
    int rows = 25, cols = 80;
    // Run on a copy of the examples directory, so that nothing a visit
    // writes (the protocol file, the journal) lands in the source tree;
    // false runs on the examples directory itself.
    bool copyExamples = true;
    // Run on a fresh directory holding just these files (name, bytes) when
    // copyExamples is false, or on the copy of the examples with these files
    // put in.
    std::optional<std::map<std::string, std::string>> content;
    // SDL's audio driver: "dummy" plays into nothing; a name SDL does not
    // know leaves the station without a tone device.
    std::string audioDriver = "dummy";
    // Run on the content directory (the copy or the fresh one) before the
    // station starts, for what plain file contents cannot give.
    std::function<void(const std::filesystem::path&)> prepare;
    // The station's TERM.
    std::string term = "xterm-256color";
    // NAME=value entries added to the station's environment (one given here
    // wins over the same name set by the session or kept from the test's
    // own: HOME, LANG, TERM, SDL_AUDIODRIVER, PATH, ...).
    std::vector<std::string> environment;
    // Given to the station after --dir DIR.
    std::vector<std::string> arguments;
    // The station's working folder (--work-dir); a fresh one of the
    // session's own when not given. No --work-dir at all when
    // `giveWorkingFolder` is false (a station installed set-group-ID).
    std::optional<std::filesystem::path> workingFolder;
    bool giveWorkingFolder = true;
    // Run on this directory as it is, instead of the examples.
    std::optional<std::filesystem::path> contentDirectory;
    // The program to start instead of the build's (an installed copy).
    std::optional<std::filesystem::path> binary;
    // The user and group the station runs as (the test runs as root).
    std::optional<std::pair<uid_t, gid_t>> runAs;

    static Launch sized(int rows, int cols) {
        Launch l;
        l.rows = rows;
        l.cols = cols;
        return l;
    }
    static Launch onCopyOfExamples() {
        Launch l;
        l.copyExamples = true;
        return l;
    }
    static Launch withoutSoundDevice() {
        Launch l;
        l.copyExamples = true;
        l.audioDriver = "no-such-driver";
        return l;
    }
    static Launch onFiles(std::map<std::string, std::string> files) {
        Launch l;
        l.copyExamples = false;
        l.content = std::move(files);
        return l;
    }
};

class PtySession {
public:
    // Starts the station with --dir on the examples in a terminal of the
    // given size, TERM xterm-256color, LANG C.UTF-8, its working file in the
    // launch's working folder and its standard error going to a file.
    explicit PtySession(Launch launch = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Feeds the child's output to the screen until `done` holds or `timeout`
    // passes; returns whether it held.
    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until row `r` (1-based) contains `text` (UTF-8).
    bool waitForRow(int r, std::string_view text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // Feeds the child's output until nothing has come for `quiet`; false
    // when output still flows after `timeout`.
    bool waitForQuiet(std::chrono::milliseconds quiet,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Bytes the child has written to the terminal so far.
    std::size_t outputBytes() const { return outputBytes_; }

    // Row `r` (1-based) as UTF-8, trailing blanks cut.
    std::string row(int r) const;
    ScreenCell cell(int r, int c) const;
    // Cursor row and column, 1-based.
    std::pair<int, int> cursor() const;
    bool cursorVisible() const { return cursorVisible_; }
    // VTERM_PROP_CURSORSHAPE_BLOCK or _UNDERLINE, as last set by the child.
    int cursorShape() const { return cursorShape_; }
    bool cursorBlinking() const { return cursorBlink_; }
    bool altScreen() const { return altScreen_; }
    // Times the terminal bell (BEL) has rung.
    int bells() const { return bells_; }
    // Everything on the screen, for failure messages.
    std::string dump() const;

    void key(VTermKey k, VTermModifier mod = VTERM_MOD_NONE);
    void type(std::u32string_view text, VTermModifier mod = VTERM_MOD_NONE);
    // Bytes written to the terminal at once, as a paste arrives.
    void paste(std::string_view bytes);
    // Bytes the child has not read yet from its side of the terminal.
    int unreadInput() const;
    // Esc, then output fed for longer than the station's Esc delay, so the
    // next key is not taken as part of an escape sequence.
    void escape();
    // Resizes the terminal; the kernel tells the child with SIGWINCH.
    void resize(int rows, int cols);

    void signal(int sig);
    bool running();
    // Waits for the child to end, feeding its output meanwhile; its wait
    // status, or nothing after the timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // The terminal modes of the pseudo-terminal now, and as it was created.
    termios modes() const;
    const termios& initialModes() const { return initialModes_; }
    std::string errorOutput() const;
    const std::filesystem::path& contentDir() const { return contentDir_; }
    const std::filesystem::path& workingFolder() const { return workingFolder_; }
    // The working files in workingFolder(), whoever made them.
    std::vector<std::filesystem::path> workingFiles() const;

private:
    void feed(int timeoutMs);
    void writeToChild(const char* bytes, std::size_t len);
    static void output(const char* s, std::size_t len, void* self);
    static int setTermProp(VTermProp prop, VTermValue* val, void* self);
    static int ringBell(void* self);

public:
    pid_t pid() const { return child_; }

private:
    pid_t child_ = -1;
    int master_ = -1;
    bool childOutputEnded_ = false;
    std::optional<int> status_;
    termios initialModes_{};
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursorBlink_ = false;
    bool altScreen_ = false;
    int bells_ = 0;
    std::size_t outputBytes_ = 0;
    std::filesystem::path sessionDir_, stderrFile_, workingFolder_, contentDir_;
};

}  // namespace testoria::terminal

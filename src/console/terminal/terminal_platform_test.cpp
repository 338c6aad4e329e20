#include "console/terminal/terminal_platform.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace testoria {
namespace {

// The platform on a pseudo-terminal of its own, in a child process: `body`
// runs there and the child's exit status says whether it got through.
// Returns what the child wrote to its terminal and its wait status.
template <typename Body>
std::pair<std::string, int> onPseudoTerminal(Body body) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return {"", -1};
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        int status = 1;
        try {
            body();
            status = 0;
        } catch (...) {
        }
        _exit(status);
    }
    std::string out;
    int status = -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    return {out, status};
}

TEST(TerminalPlatform, WithItsAudioLibraryUnloadableTheStationIsSilentAndWhole) {
    auto [out, status] = onPseudoTerminal([] {
        // A driver that would play without a sound card, so only the
        // library's name stands between the station and its tones.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        TerminalPlatform platform(BlinkMode::terminal,
                                  {.library = "libSDL2-no-such-library.so.0", .onlyWhereSoundIs = false});
        Console console(platform);
        console.writeText("BEFORE");
        console.present();
        for (int i = 0; i < 40; ++i) console.playTone(440 + 10 * i, 0.5);  // more than the queue holds
        console.beep();
        console.delay(0.3);
        console.writeText(" AFTER");
        console.present();
    });
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("BEFORE"), std::string::npos) << out;
    EXPECT_NE(out.find("AFTER"), std::string::npos) << out;
    EXPECT_NE(out.find('\a'), std::string::npos) << "the beep rang no bell";
}

}  // namespace
}  // namespace testoria

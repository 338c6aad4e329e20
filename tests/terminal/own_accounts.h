// The own-accounts set-up for the terminal tests that need root: throwaway
// accounts and their group, and the station installed set-group-ID to that
// group on a content folder of the group's own, as the README tells an
// administrator to do. Account and group names end in this process's id, so
// tests running at the same time never share one.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {

// Runs a shell command quietly; its exit status.
inline int runQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// The reason a test that needs root and the account tools cannot run here;
// empty when it can.
inline std::string whyNoAccounts() {
    if (::getuid() != 0) return "needs root: makes accounts and runs the stations as them";
    if (!std::filesystem::exists("/usr/sbin/useradd") || !std::filesystem::exists("/usr/sbin/groupadd"))
        return "needs useradd and groupadd";
    return {};
}

// Throwaway accounts (each with a group of its own) and the station's group,
// named `prefix` + a letter + this process's id, removed at the end whatever
// happened.
struct Accounts {
    std::string group;
    std::vector<std::string> users;
    bool made = false;

    explicit Accounts(const std::string& prefix, int count = 2) {
        const std::string pid = std::to_string(::getpid());
        group = prefix + "g" + pid;
        for (int i = 0; i < count; ++i) {
            std::string user = prefix;
            user += static_cast<char>('a' + i);
            user += pid;
            users.push_back(user);
        }
    }
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;

    bool make() {
        made = true;
        if (runQuietly("groupadd " + group) != 0) return false;
        for (const auto& u : users)
            if (runQuietly("useradd -M -U -s /usr/sbin/nologin " + u) != 0) return false;
        return true;
    }
    ~Accounts() {
        if (!made) return;
        for (const auto& u : users) {
            runQuietly("userdel " + u);
            runQuietly("groupdel " + u);
        }
        runQuietly("groupdel " + group);
    }
    gid_t groupId() const { return ::getgrnam(group.c_str())->gr_gid; }
    std::pair<uid_t, gid_t> idsOf(const std::string& user) const {
        const passwd* pw = ::getpwnam(user.c_str());
        return {pw->pw_uid, pw->pw_gid};
    }
};

// The errno of `attempt` run as `ids` in a child (0: it succeeded).
inline int asUser(std::pair<uid_t, gid_t> ids, const std::function<int()>& attempt) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(ids.second, ids.second, ids.second) != 0 ||
            ::setresuid(ids.first, ids.first, ids.first) != 0)
            _exit(255);
        _exit(attempt());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int opening(const std::filesystem::path& file, int flags) {
    int fd = ::open(file.c_str(), flags);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The README's set-up in a fresh folder, removed at the end: the program
// set-group-ID to `group` (bin/testoria), the content folder the group's
// alone (lab/, 02770), the examples' content files in it readable by the
// group only. `made` is false (and a failure recorded) when a step failed.
struct GroupInstall {
    std::filesystem::path prefix, program, content;
    bool made = false;

    explicit GroupInstall(gid_t group) {
        namespace fs = std::filesystem;
        std::string dir = (fs::temp_directory_path() / "testoria-setgid-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        prefix = dir;
        ::chmod(prefix.c_str(), 0755);
        program = prefix / "bin" / "testoria";
        content = prefix / "lab";
        fs::create_directories(program.parent_path());
        fs::copy_file(TESTORIA_BINARY, program);
        fs::create_directory(content);
        if (::chown(program.c_str(), 0, group) != 0 || ::chmod(program.c_str(), 02755) != 0 ||
            ::chown(content.c_str(), 0, group) != 0 || ::chmod(content.c_str(), 02770) != 0) {
            ADD_FAILURE() << "cannot install the program set-group-ID: " << std::strerror(errno);
            return;
        }
        for (const auto& entry : fs::directory_iterator(fs::path(TESTORIA_SOURCE_DIR) / "examples")) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".QZ") || name == "PROTOCOL.QZ") continue;
            fs::path to = content / name;
            fs::copy_file(entry.path(), to);
            if (::chown(to.c_str(), 0, group) != 0 || ::chmod(to.c_str(), 0640) != 0) {
                ADD_FAILURE() << "cannot give " << name << " to the group";
                return;
            }
        }
        made = true;
    }
    ~GroupInstall() {
        std::error_code ec;
        if (!prefix.empty()) std::filesystem::remove_all(prefix, ec);
    }
    GroupInstall(const GroupInstall&) = delete;
    GroupInstall& operator=(const GroupInstall&) = delete;
};

inline constexpr int examplesQuestionsPerTest = 5;  // the examples' CONFIG.QZ
inline const std::u32string examplesSupervisorCode = U"123";

// The visit of one student on the examples: the topic, every question left
// unmarked, the final screen, the supervisor's code and the exit;
// `whileAsked` runs at the first question.
inline void visitOfTheExamples(PtySession& s, std::u32string_view surname,
                               const std::function<void()>& whileAsked) {
    goToFirstQuestion(s, surname, 1);
    whileAsked();
    for (int q = 1; q <= examplesQuestionsPerTest; ++q) {
        if (q > 1) {
            s.key(VTERM_KEY_ENTER);  // leaves the result prompt
            // The pointer comes last, when the answer entry takes keys.
            ASSERT_TRUE(s.waitFor([&] {
                if (s.row(21).find("Строку выбирать") == std::string::npos) return false;
                for (int r = 5; r <= 18; ++r)
                    if (s.cell(r, 2).text == "→") return true;
                return false;
            })) << s.dump();
        }
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRow(21, "Вы ответили на  " + std::to_string(q) + " вопросов.")) << s.dump();
    }
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(10, "Ваш окончательный рейтинг")) << s.dump();
    ASSERT_TRUE(supervisorUnlocks(s, examplesSupervisorCode, 3)) << s.dump();
    s.escape();
    auto status = s.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump() << s.errorOutput();
    EXPECT_EQ(s.errorOutput(), "");
}

}  // namespace testoria::terminal

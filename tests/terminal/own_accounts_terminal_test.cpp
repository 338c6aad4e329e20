// The own-accounts set-up, end to end: the station installed set-group-ID to
// a group that owns the content folder, run by two students under accounts
// of their own. Both records reach PROTOCOL.QZ, and neither student can read
// a topic file, the working file or the running station's memory, or change
// the protocol. It needs root (to make the accounts and run the stations as
// them) and is skipped otherwise.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"
#include "text/cp866.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

constexpr int questionsPerTest = 5;  // the examples' CONFIG.QZ
const std::u32string supervisorCode = U"123";

int run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Two throwaway accounts and their group, of names used nowhere else,
// removed at the end whatever happened.
struct Accounts {
    std::string group = "tstg" + std::to_string(::getpid());
    std::vector<std::string> users = {"tsta" + std::to_string(::getpid()),
                                      "tstb" + std::to_string(::getpid())};
    bool made = false;

    bool make() {
        made = true;
        if (run("groupadd " + group) != 0) return false;
        for (const auto& u : users)
            if (run("useradd -M -U -s /usr/sbin/nologin " + u) != 0) return false;
        return true;
    }
    ~Accounts() {
        if (!made) return;
        for (const auto& u : users) {
            run("userdel " + u);
            run("groupdel " + u);
        }
        run("groupdel " + group);
    }
    gid_t groupId() const { return ::getgrnam(group.c_str())->gr_gid; }
    std::pair<uid_t, gid_t> idsOf(const std::string& user) const {
        const passwd* pw = ::getpwnam(user.c_str());
        return {pw->pw_uid, pw->pw_gid};
    }
};

// The errno of `attempt` run as `ids` in a child (0: it succeeded).
int asUser(std::pair<uid_t, gid_t> ids, const std::function<int()>& attempt) {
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

int opening(const fs::path& file, int flags) {
    int fd = ::open(file.c_str(), flags);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The visit of one student: the topic, every question left unmarked, the
// final screen, the supervisor's code and the exit; `whileAsked` runs at
// the first question.
void visit(PtySession& s, std::u32string_view surname, const std::function<void()>& whileAsked) {
    goToFirstQuestion(s, surname, 1);
    whileAsked();
    for (int q = 1; q <= questionsPerTest; ++q) {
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
    ASSERT_TRUE(supervisorUnlocks(s, supervisorCode, 3)) << s.dump();
    s.escape();
    auto status = s.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump() << s.errorOutput();
    EXPECT_EQ(s.errorOutput(), "");
}

TEST(OwnAccounts, TheSetGroupIdStationRecordsEveryStudentAndKeepsTheContentFromThem) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root: makes two accounts and runs the stations as them";
    if (!fs::exists("/usr/sbin/useradd") || !fs::exists("/usr/sbin/groupadd"))
        GTEST_SKIP() << "needs useradd and groupadd";
    Accounts accounts;
    ASSERT_TRUE(accounts.make()) << "cannot make the accounts";
    const gid_t group = accounts.groupId();

    // The set-up of the README: the program set-group-ID to the group, the
    // content folder the group's alone, its files readable by the group.
    std::string made = (fs::temp_directory_path() / "testoria-setgid-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    const fs::path prefix = made;
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removed{prefix};
    ::chmod(prefix.c_str(), 0755);
    const fs::path program = prefix / "bin" / "testoria", content = prefix / "lab";
    fs::create_directories(program.parent_path());
    fs::copy_file(TESTORIA_BINARY, program);
    ASSERT_EQ(::chown(program.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(program.c_str(), 02755), 0);
    fs::create_directory(content);
    ASSERT_EQ(::chown(content.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(content.c_str(), 02770), 0);
    for (const auto& entry : fs::directory_iterator(fs::path(TESTORIA_SOURCE_DIR) / "examples")) {
        if (!entry.path().filename().string().ends_with(".QZ") || entry.path().filename() == "PROTOCOL.QZ")
            continue;
        fs::path to = content / entry.path().filename();
        fs::copy_file(entry.path(), to);
        ASSERT_EQ(::chown(to.c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(to.c_str(), 0640), 0);
    }

    const fs::path protocol = content / "PROTOCOL.QZ";
    const std::u32string surnames[] = {U"иванов", U"петров"};
    for (std::size_t i = 0; i < accounts.users.size(); ++i) {
        SCOPED_TRACE(accounts.users[i]);
        const auto ids = accounts.idsOf(accounts.users[i]);
        Launch launch;
        launch.binary = program;
        launch.contentDirectory = content;
        launch.giveWorkingFolder = false;
        launch.runAs = ids;
        PtySession s(launch);
        visit(s, surnames[i], [&] {
            // The working file, in the group's folder inside the content
            // folder, and the running station are out of the student's reach.
            std::vector<fs::path> working;
            for (const auto& e : fs::directory_iterator(content / ".testoria-work"))
                if (e.path().filename().string().starts_with("TFILE-")) working.push_back(e.path());
            ASSERT_EQ(working.size(), 1u);
            struct stat info {};
            ASSERT_EQ(::stat(working[0].c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, ids.first);
            EXPECT_EQ(info.st_gid, group);
            EXPECT_EQ(info.st_mode & 0777, 0640u);
            EXPECT_EQ(asUser(ids, [&] { return opening(working[0], O_RDONLY); }), EACCES);
            const fs::path proc = "/proc/" + std::to_string(s.pid());
            EXPECT_EQ(asUser(ids, [&] { return opening(proc / "mem", O_RDONLY); }), EACCES);
            EXPECT_EQ(asUser(ids, [&] { return opening(proc / "environ", O_RDONLY); }), EACCES);
            EXPECT_NE(asUser(ids, [&] { return opening(proc / "fd" / "0", O_RDONLY); }), 0);
        });
    }

    // Both records, in a protocol every station can append to and no
    // student can change; no student can read a topic file or the code.
    std::string records = bytesOf(protocol);
    ASSERT_EQ(std::count(records.begin(), records.end(), '\n'), 2) << records;
    EXPECT_NE(cp866ToUtf8(records).find("/ИВАНОВ/101ФИЗ"), std::string::npos);
    EXPECT_NE(cp866ToUtf8(records).find("/ПЕТРОВ/101ФИЗ"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(protocol.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
    for (const auto& user : accounts.users) {
        SCOPED_TRACE(user);
        const auto ids = accounts.idsOf(user);
        for (const char* name : {"11.QZ", "CONFIG.QZ"})
            EXPECT_EQ(asUser(ids, [&] { return opening(content / name, O_RDONLY); }), EACCES) << name;
        EXPECT_EQ(asUser(ids, [&] { return opening(protocol, O_WRONLY | O_APPEND); }), EACCES);
        EXPECT_EQ(asUser(ids, [&] { return ::unlink(protocol.c_str()) == 0 ? 0 : errno; }), EACCES);
    }
    EXPECT_EQ(bytesOf(protocol), records);

    // The station trusts no content folder that is not the group's alone.
    ASSERT_EQ(::chmod(content.c_str(), 02775), 0);
    Launch open;
    open.binary = program;
    open.contentDirectory = content;
    open.giveWorkingFolder = false;
    open.runAs = accounts.idsOf(accounts.users[0]);
    PtySession refused(open);
    auto status = refused.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status)) << refused.dump();
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(refused.errorOutput().find("is open to users outside the station's group"), std::string::npos)
        << refused.errorOutput();
}

}  // namespace
}  // namespace testoria::terminal

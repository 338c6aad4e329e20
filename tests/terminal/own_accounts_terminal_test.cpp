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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "own_accounts.h"
#include "pty_session.h"
#include "station_checks.h"
#include "text/cp866.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

TEST(OwnAccounts, TheSetGroupIdStationRecordsEveryStudentAndKeepsTheContentFromThem) {
    if (auto why = whyNoAccounts(); !why.empty()) GTEST_SKIP() << why;
    Accounts accounts("tst");
    ASSERT_TRUE(accounts.make()) << "cannot make the accounts";
    const gid_t group = accounts.groupId();

    // The set-up of the README: the program set-group-ID to the group, the
    // content folder the group's alone, its files readable by the group.
    GroupInstall install(group);
    ASSERT_TRUE(install.made);
    const fs::path program = install.program, content = install.content;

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
        visitOfTheExamples(s, surnames[i], [&] {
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

namespace testoria::terminal {
namespace {

// A station installed set-group-ID that a signal ends as a crash would (the
// student may send it SIGQUIT or SIGUSR1 from another terminal) removes its
// working file, though the folder of working files is the group's to change
// and not the student's: made beforehand, as the README says, by root.
TEST(OwnAccounts, AStationEndedByACrashSignalRemovesItsWorkingFileFromTheGroupsFolder) {
    if (auto why = whyNoAccounts(); !why.empty()) GTEST_SKIP() << why;
    Accounts accounts("tsc", 1);
    ASSERT_TRUE(accounts.make()) << "cannot make the account";
    GroupInstall install(accounts.groupId());
    ASSERT_TRUE(install.made);
    const fs::path work = install.content / ".testoria-work";
    ASSERT_EQ(::mkdir(work.c_str(), 0), 0);
    ASSERT_EQ(::chown(work.c_str(), 0, accounts.groupId()), 0);
    ASSERT_EQ(::chmod(work.c_str(), 02770), 0);
    auto workingFiles = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(work))
            if (e.path().filename().string().starts_with("TFILE-")) found.push_back(e.path());
        return found;
    };

    for (int sig : {SIGSEGV, SIGQUIT, SIGUSR1, SIGABRT}) {
        SCOPED_TRACE(strsignal(sig));
        Launch launch;
        launch.binary = install.program;
        launch.contentDirectory = install.content;
        launch.giveWorkingFolder = false;
        launch.runAs = accounts.idsOf(accounts.users[0]);
        PtySession s(launch);
        goToFirstQuestion(s, U"иванов", 1);
        ASSERT_EQ(workingFiles().size(), 1u);
        s.signal(sig);
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        EXPECT_TRUE(WIFSIGNALED(*status) || (WIFEXITED(*status) && WEXITSTATUS(*status) != 0));
        EXPECT_EQ(workingFiles().size(), 0u);
    }
}

}  // namespace
}  // namespace testoria::terminal

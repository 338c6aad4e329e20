// The Debian package as an administrator meets it: installed with dpkg, it
// makes the system group testoria, sets the station set-group-ID to it and
// makes /srv/testoria/lab the group's alone; a throwaway student takes a
// whole test from the installed station; removed, it undoes all of that,
// except a folder that holds results, which is kept with its group.
// It needs root and dpkg, on a machine where no testoria package, group or
// /srv/testoria is there already (those are left alone); otherwise it is
// skipped, saying why. Runs of it in parallel test runs take turns.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "own_accounts.h"
#include "pty_session.h"
#include "station_checks.h"
#include "text/cp866.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

const fs::path program = "/usr/bin/testoria";
const fs::path srv = "/srv/testoria";
const fs::path lab = "/srv/testoria/lab";
const char* const groupName = "testoria";

struct Ran {
    int status;
    std::string output;  // standard output and standard error
};

Ran shell(const std::string& command) {
    Ran r{-1, {}};
    FILE* pipe = ::popen(("{ " + command + "; } 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
    r.status = ::pclose(pipe);
    return r;
}

// dpkg, waiting while another dpkg or apt holds its lock.
Ran dpkg(const std::string& arguments) {
    for (int attempt = 0;; ++attempt) {
        Ran r = shell("dpkg " + arguments);
        if (r.status == 0 || r.output.find("lock") == std::string::npos || attempt == 120) return r;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

bool groupExists() {
    return ::getgrnam(groupName) != nullptr;
}

// dpkg knows the package: installed, or removed with its maintainer
// scripts kept until a purge.
bool packageKnown() {
    const std::string status = shell("dpkg-query -W -f='${db:Status-Status}' testoria").output;
    return !status.empty() && status != "not-installed" &&
           status.find("no packages found") == std::string::npos;
}

// What an administrator looks at: modes, owners, the override.
std::string modes() {
    return shell("stat -c '%A %U:%G %n' " + program.string() + " " + srv.string() + " " + lab.string() +
                 "; dpkg-statoverride --list " + program.string() + "; getent group testoria")
        .output;
}

struct Mode {
    unsigned mode;
    uid_t owner;
    gid_t group;
};

std::optional<Mode> modeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Mode{info.st_mode & 07777, info.st_uid, info.st_gid};
}

// Whatever happens, the machine is left as it was found: the package
// purged (dpkg keeps a removed package's scripts until then), the lab's
// folders, the group and the student removed.
struct LeftAsFound {
    std::string student;
    ~LeftAsFound() {
        if (packageKnown()) dpkg("--purge testoria");
        std::error_code ec;
        fs::remove_all(srv, ec);
        if (groupExists()) shell("groupdel testoria");
        if (!student.empty()) shell("userdel " + student + "; groupdel " + student);
    }
};

TEST(Package, InstalledItSetsUpTheLabAStudentTakesATestRemovedItUndoesIt) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root: installs the package with dpkg and makes a student";
    if (!fs::exists("/usr/bin/dpkg") || !fs::exists("/usr/sbin/useradd"))
        GTEST_SKIP() << "needs dpkg and useradd: not a Debian system";
    // One run at a time on this machine, across test runs.
    const fs::path lockFolder =
        fs::is_directory("/run/lock") ? fs::path("/run/lock") : fs::temp_directory_path();
    int lock =
        ::open((lockFolder / "testoria-package-test.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    if (packageKnown()) GTEST_SKIP() << "a testoria package is known to dpkg here: left alone";
    if (groupExists() || fs::exists(srv))
        GTEST_SKIP() << "a group testoria or /srv/testoria is here: left alone";

    // The package of this build.
    std::string made = (fs::temp_directory_path() / "testoria-package-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removed{made};
    Ran packed = shell(std::string(TESTORIA_CPACK) + " -G DEB -B " + made + " --config " +
                       TESTORIA_BUILD_DIR + "/CPackConfig.cmake -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF");
    ASSERT_EQ(packed.status, 0) << packed.output;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(made))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << packed.output;

    LeftAsFound leftAsFound;
    const auto installed = [&] {
        Ran r = dpkg("-i " + deb.string());
        std::cout << "# dpkg -i " << deb.filename().string() << "\n" << r.output << modes();
        ASSERT_EQ(r.status, 0) << r.output;
        const group* g = ::getgrnam(groupName);
        ASSERT_NE(g, nullptr) << "no group testoria";
        auto p = modeOf(program), s = modeOf(srv), l = modeOf(lab);
        ASSERT_TRUE(p && s && l);
        EXPECT_EQ(p->mode, 02755u);
        EXPECT_EQ(p->owner, 0u);
        EXPECT_EQ(p->group, g->gr_gid);
        EXPECT_EQ(s->mode, 0755u);
        EXPECT_EQ(l->mode, 02770u);
        EXPECT_EQ(l->owner, 0u);
        EXPECT_EQ(l->group, g->gr_gid);
    };
    const auto removedAgain = [&] {
        Ran r = dpkg("-r testoria");
        std::cout << "# dpkg -r testoria\n" << r.output << modes();
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(fs::exists(program));
        EXPECT_EQ(shell("dpkg-statoverride --list " + program.string()).output, "");
    };

    // Installed and removed at once: nothing is left.
    installed();
    if (HasFatalFailure()) return;
    removedAgain();
    EXPECT_FALSE(fs::exists(srv));
    EXPECT_FALSE(groupExists());

    // Installed again, the content copied in as the README does it, and a
    // student's test taken from the installed station.
    installed();
    if (HasFatalFailure()) return;
    const gid_t labGroup = ::getgrnam(groupName)->gr_gid;
    Ran copied =
        shell("cd /usr/share/testoria/examples && cp CONFIG.QZ CATALOG.QZ [1-9][1-9].QZ " + lab.string() +
              "/ && chown root:testoria " + lab.string() + "/*.QZ && chmod 0640 " + lab.string() + "/*.QZ");
    ASSERT_EQ(copied.status, 0) << copied.output;
    leftAsFound.student = "tstp" + std::to_string(::getpid());
    Ran madeStudent = shell("useradd -M -U -s /usr/sbin/nologin " + leftAsFound.student);
    ASSERT_EQ(madeStudent.status, 0) << madeStudent.output;
    const passwd* pw = ::getpwnam(leftAsFound.student.c_str());
    ASSERT_NE(pw, nullptr);
    {
        Launch launch;
        launch.binary = program;
        launch.contentDirectory = lab;
        launch.giveWorkingFolder = false;
        launch.runAs = std::pair{pw->pw_uid, pw->pw_gid};
        PtySession s(launch);
        visitOfTheExamples(s, U"сидоров", [] {});
    }
    if (HasFatalFailure()) return;
    const fs::path protocol = lab / "PROTOCOL.QZ";
    EXPECT_NE(cp866ToUtf8(bytesOf(protocol)).find("/СИДОРОВ/101ФИЗ"), std::string::npos) << bytesOf(protocol);
    auto p = modeOf(protocol);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->mode, 0660u);
    EXPECT_EQ(p->group, labGroup);
    std::cout << shell("ls -la " + lab.string()).output;

    // Removed with results in the lab: they stay, and so does their group.
    const std::string records = bytesOf(protocol);
    removedAgain();
    EXPECT_EQ(bytesOf(protocol), records);
    EXPECT_TRUE(groupExists());
}

}  // namespace
}  // namespace testoria::terminal

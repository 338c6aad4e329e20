/*
 * Tests WorkingFolder on the real file system, looking at permissions, locks, names and bytes from
 * outside the object. Most tests give it a path inside a ContentDir, create the station's file
 * through it and then compare what is left on disk. Several objects over one folder stand in for
 * several stations, and destroying one stands for that station's end. Inner scopes and an optional
 * bring the destructor forward, so that its cleaning up can be checked while the test is still
 * running.
 */
#include "console/working_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "support/content_test_dir.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// symlink_status does not follow a link, so a link put where the folder should be would show its
// own bits. The mask drops set-id and sticky bits, leaving the nine rwx bits to compare.
fs::perms permissionsOf(const fs::path& p) {
    return fs::symlink_status(p).permissions() & fs::perms::all;
}

// Whether somebody holds the lock of `file` (tried through a descriptor of our own).
bool locked(const fs::path& file) {
    // flock belongs to the open file description, so this second open competes with the station's
    // lock even inside one process. A file that cannot be opened counts as not locked.
    int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // LOCK_NB makes the try return at once instead of waiting for the holder. If the try succeeds,
    // the close below gives the lock up again.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Truncates and rewrites a file that exists already, without replacing it, so a lock held on it
// stays in force.
void touch(const fs::path& file, std::string_view bytes = "*999999") {
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(WorkingFolder, MakesAFolderForItsOwnerAloneAndAFileOfItsOwnThere) {
    ContentDir dir;
    WorkingFolder folder(dir.work());
    EXPECT_EQ(folder.folder(), dir.work());
    EXPECT_EQ(permissionsOf(dir.work()), fs::perms::owner_all);
    EXPECT_TRUE(folder.file().empty());
    fs::path file = folder.createFile();
    EXPECT_EQ(file.parent_path(), dir.work());
    EXPECT_TRUE(file.filename().string().starts_with("TFILE-")) << file;
    EXPECT_EQ(file.extension(), ".QZ");
    EXPECT_EQ(permissionsOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_empty(file));
    EXPECT_TRUE(locked(file));
    EXPECT_EQ(folder.createFile(), file) << "one file for the station's life";
    // A single name in the folder also shows that no temporary name is left behind.
    EXPECT_EQ(namesIn(dir.work()), std::set<std::string>{file.filename().string()});
    EXPECT_EQ(folder.fallbackReason(), "");
}

TEST(WorkingFolder, AFolderOpenedToOthersIsClosedAgain) {
    ContentDir dir;
    fs::create_directories(dir.work());
    // Mode 0774 before the constructor runs, 0700 expected after it.
    fs::permissions(dir.work(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read);
    WorkingFolder folder(dir.work());
    EXPECT_EQ(folder.folder(), dir.work());
    EXPECT_EQ(permissionsOf(dir.work()), fs::perms::owner_all);
}

TEST(WorkingFolder, StationsSharingAFolderEachHaveTheirOwnFileAndRemoveOnlyTheirOwn) {
    ContentDir dir;
    // Held in an optional so that reset() can end this station while the second one lives on.
    std::optional<WorkingFolder> first(dir.work());
    WorkingFolder second(dir.work());
    fs::path a = first->createFile(), b = second.createFile();
    EXPECT_NE(a, b);
    touch(a, "first's questions");
    touch(b, "second's questions");
    first->removeFile();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(first->file().empty());
    EXPECT_EQ(ContentDir::readBytes(b), "second's questions");
    fs::path again = first->createFile();
    EXPECT_NE(again, b);
    first.reset();  // the station ends
    EXPECT_FALSE(fs::exists(again));
    EXPECT_EQ(ContentDir::readBytes(b), "second's questions");
    EXPECT_TRUE(locked(b));
}

// Eight names stand in the folder before the sweep; two go and six stay.
TEST(WorkingFolder, FilesOfDeadStationsAreSweptAndLiveOnesAndOthersLeftAlone) {
    ContentDir dir;
    WorkingFolder live(dir.work());
    fs::path liveFile = live.createFile();
    touch(liveFile, "live");
    // Left by stations that died: unlocked, under final and temporary names.
    touch(dir.work() / "TFILE-a1B2c3.QZ");
    touch(dir.work() / ".TFILE-old123");
    // Access and modification time, both 1000 seconds after the epoch. They are set after the
    // touch, since writing would make the file new again.
    timespec longAgo[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir.work() / ".TFILE-old123").c_str(), longAgo, 0), 0);
    // A temporary name just made may be a station between making and
    // locking its file; names of other kinds are none of the station's.
    touch(dir.work() / ".TFILE-new456");
    for (const char* other : {"TFILE.QZ", "TFILE-toolong1.QZ", "notes.txt"}) touch(dir.work() / other);
    // Six characters follow the dash, as in a final name, so the name alone would not spare the
    // link.
    fs::create_symlink(liveFile, dir.work() / "TFILE-link00.QZ");

    WorkingFolder next(dir.work());
    EXPECT_EQ(next.folder(), dir.work());
    // The two are TFILE-a1B2c3.QZ and .TFILE-old123. The new station has not called createFile
    // yet, so it adds no name to the list below.
    EXPECT_EQ(next.sweptFiles(), 2);
    EXPECT_EQ(namesIn(dir.work()),
              (std::set<std::string>{liveFile.filename().string(), ".TFILE-new456", "TFILE.QZ",
                                     "TFILE-toolong1.QZ", "notes.txt", "TFILE-link00.QZ"}));
    EXPECT_EQ(ContentDir::readBytes(liveFile), "live");
}

TEST(WorkingFolder, AnUnusableFolderGivesWayToAPrivateOneAndSaysWhy) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; null means that
        // nothing is prepared.
        void (*make)(const ContentDir&);
        const char* why;
    };
    const Case cases[] = {
        {"link",
         [](const ContentDir& d) {
             fs::create_directories(d.path() / "elsewhere");
             fs::create_directory_symlink(d.path() / "elsewhere", d.work());
         },
         "symbolic link"},
        {"file", [](const ContentDir& d) { touch(d.work(), "not a folder"); }, "not a folder"},
        {"no parent", nullptr, "cannot be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentDir dir;
        // Without a make function the wanted folder lies under "missing", which does not exist, so
        // its parent is absent.
        fs::path wanted = c.make ? dir.work() : dir.path() / "missing" / "work";
        if (c.make) c.make(dir);
        // Declared outside the block so that the path is still known once the destructor has run.
        fs::path privateFolder;
        {
            WorkingFolder folder(wanted);
            privateFolder = folder.folder();
            EXPECT_NE(privateFolder, wanted);
            EXPECT_TRUE(fs::is_directory(privateFolder));
            EXPECT_EQ(permissionsOf(privateFolder), fs::perms::owner_all);
            EXPECT_NE(folder.fallbackReason().find(wanted.string()), std::string::npos)
                << folder.fallbackReason();
            EXPECT_NE(folder.fallbackReason().find(c.why), std::string::npos) << folder.fallbackReason();
            fs::path file = folder.createFile();
            EXPECT_EQ(file.parent_path(), privateFolder);
        }
        EXPECT_FALSE(fs::exists(privateFolder)) << "the private folder is removed at the end";
        // Exists in the link case alone. It must be empty: nothing may be written through the link
        // into its target.
        if (fs::exists(dir.path() / "elsewhere")) {
            EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
        }
    }
}

TEST(WorkingFolder, WithoutAFolderGivenItMakesAPrivateOneAndRemovesIt) {
    fs::path made;
    {
        WorkingFolder folder;
        made = folder.folder();
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_EQ(folder.fallbackReason(), "");
        // Puts a file into the folder, so the destructor has to deal with one that is not empty.
        folder.createFile();
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(WorkingFolder, AFileRemovedFromOutsideIsMadeAgainAndAnotherInItsPlaceIsNotRemoved) {
    ContentDir dir;
    WorkingFolder folder(dir.work());
    fs::path file = folder.createFile();
    fs::remove(file);
    // The remembered path is not enough here: createFile has to notice that its file is gone and
    // make and lock another.
    fs::path again = folder.createFile();
    EXPECT_TRUE(fs::exists(again));
    EXPECT_TRUE(locked(again));
    // A file put under the station's name by someone else stays.
    fs::remove(again);
    // Same path, different file: removeFile must tell them apart by more than the name.
    touch(again, "someone else's");
    folder.removeFile();
    EXPECT_EQ(ContentDir::readBytes(again), "someone else's");
}

}  // namespace
}  // namespace testoria

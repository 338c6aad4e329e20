/*
 * Checks where the working file lives, who may enter its folder and what deleting it touches. The
 * tests change the runtime directory or put something else in the folder's place, call
 * workingFilePath or deleteWorkingFile, and look at the disk afterwards. Asking for the path is
 * itself an action: it creates the folder or corrects its permissions, so the order of calls
 * matters.
 */
#include "content/working_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"
#include "text/station_error.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

fs::perms permissionsOf(const fs::path& p) {
    // The mask keeps only the read, write and execute bits, so a set-group-ID or sticky bit does
    // not upset the comparison.
    return fs::status(p).permissions() & fs::perms::all;
}

struct WorkingFileTest : ::testing::Test {
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};
};

TEST_F(WorkingFileTest, LivesInAPrivateFolderUnderTheRuntimeDirectory) {
    auto path = workingFilePath();
    EXPECT_EQ(path, dir.workingFile());
    EXPECT_TRUE(fs::is_directory(path.parent_path()));
    EXPECT_EQ(permissionsOf(path.parent_path()), fs::perms::owner_all);
}

TEST_F(WorkingFileTest, WithoutARuntimeDirectoryItLivesInTmpPerUser) {
    fs::path expected = fs::path("/tmp") / ("testoria-" + std::to_string(::geteuid())) / "TFILE.QZ";
    // This must be noted before the first workingFilePath call, which creates the folder.
    bool existed = fs::exists(expected.parent_path());
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(workingFilePath(), expected);
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);  // not a usable runtime directory
    EXPECT_EQ(workingFilePath(), expected);
    EXPECT_EQ(permissionsOf(expected.parent_path()), fs::perms::owner_all);
    // The folder is shared with any station of this user: left alone when it
    // was there before, or when something has been put in it meanwhile.
    std::error_code ec;
    // A plain remove deletes only an empty folder, and ec takes the error if it is not empty.
    if (!existed) fs::remove(expected.parent_path(), ec);
}

TEST_F(WorkingFileTest, AFolderOpenedToOthersIsClosedAgain) {
    fs::create_directories(dir.runtime() / "testoria");
    fs::permissions(dir.runtime() / "testoria",
                    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read);
    // The mode goes from 0774 to 0700; the returned path is not needed.
    workingFilePath();
    EXPECT_EQ(permissionsOf(dir.runtime() / "testoria"), fs::perms::owner_all);
}

TEST_F(WorkingFileTest, ASymbolicLinkOrAPlainFileIsRefused) {
    auto folder = dir.runtime() / "testoria";
    fs::create_directories(dir.path() / "elsewhere");
    fs::create_directory_symlink(dir.path() / "elsewhere", folder);
    EXPECT_THROW(workingFilePath(), StationError);
    // This removes the link itself, not the folder it points to, and frees the name for the plain
    // file.
    fs::remove(folder);
    ContentDir::writeBytes(folder, "not a folder");
    // A try block is used because the error's file name is checked as well as its type.
    try {
        workingFilePath();
        ADD_FAILURE() << "no error";
    } catch (const StationError& e) {
        EXPECT_EQ(e.file(), folder.string());
    }
}

TEST_F(WorkingFileTest, DeleteRemovesTheFileAndIsQuietWhenThereIsNone) {
    deleteWorkingFile(st);  // no folder yet: nothing happens, nothing is created
    EXPECT_FALSE(fs::exists(dir.runtime() / "testoria"));
    ContentDir::writeBytes(workingFilePath(), "*999999");
    deleteWorkingFile(st);
    EXPECT_FALSE(fs::exists(dir.workingFile()));
    // Now the folder exists but the file does not, which must be as quiet as having no folder.
    deleteWorkingFile(st);
    EXPECT_TRUE(console.bells().empty());
}

// The folder's name is a link here, and deleting must not follow it to a file of the same name
// elsewhere.
TEST_F(WorkingFileTest, DeleteLeavesAFolderThatIsNotOurs) {
    auto elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    ContentDir::writeBytes(elsewhere / "TFILE.QZ", "someone else's");
    fs::create_directory_symlink(elsewhere, dir.runtime() / "testoria");
    deleteWorkingFile(st);
    EXPECT_TRUE(fs::exists(elsewhere / "TFILE.QZ"));
}

}  // namespace
}  // namespace testoria

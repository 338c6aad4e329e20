#include "console/open_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"
#include "text/station_error.h"

namespace testoria {
namespace {

struct OpenFileTest : ::testing::Test {
    ContentDir dir;
    VirtualConsole console{dir.path()};
};

TEST_F(OpenFileTest, ClosesItsFileOnEveryWayOut) {
    dir.write("A.QZ", "a\r\nb\r\n");
    {
        OpenFile file(console, "A.QZ", 1, FileMode::input);
        EXPECT_EQ(file.number(), 1);
        EXPECT_EQ(console.readFileLine(1), "a");
    }
    EXPECT_FALSE(console.files().isOpen(1));

    // An error on its way out closes it too.
    EXPECT_THROW(
        {
            OpenFile file(console, "A.QZ", 1, FileMode::input);
            console.readFileLine(1);
            console.readFileLine(1);
            console.readFileLine(1);  // past the end
        },
        StationError);
    EXPECT_FALSE(console.files().isOpen(1));
    EXPECT_THROW(
        {
            OpenFile file(console, "A.QZ", 1, FileMode::input);
            throw std::runtime_error("not a station error");
        },
        std::runtime_error);
    EXPECT_FALSE(console.files().isOpen(1));
}

TEST_F(OpenFileTest, AFileThatCannotBeOpenedLeavesNothingOpen) {
    try {
        OpenFile file(console, "MISSING.QZ", 1, FileMode::input);
        ADD_FAILURE() << "opened";
    } catch (const StationError& e) {
        EXPECT_EQ(e.number(), errors::fileNotFound);
    }
    EXPECT_FALSE(console.files().isOpen(1));
    // A number in use stays its owner's: the second handle neither opens nor closes it.
    dir.write("A.QZ", "a\r\n");
    OpenFile first(console, "A.QZ", 1, FileMode::input);
    EXPECT_THROW(OpenFile(console, "A.QZ", 1, FileMode::input), StationError);
    EXPECT_TRUE(console.files().isOpen(1));
    EXPECT_EQ(console.readFileLine(1), "a");
}

TEST_F(OpenFileTest, CloseWritesTheFileAndLeavesTheNumberFree) {
    OpenFile file(console, "B.QZ", 2, FileMode::output);
    console.writeFileText(2, "b");
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "B.QZ"), "b");
    // The number is free for the next role, which the first handle never closes.
    OpenFile next(console, "B.QZ", 2, FileMode::input);
    file.close();
    EXPECT_TRUE(console.files().isOpen(2));
}

TEST_F(OpenFileTest, AMovedHandleIsTheOnlyOwner) {
    dir.write("A.QZ", "a\r\n");
    OpenFile file(console, "A.QZ", 1, FileMode::input);
    OpenFile owner(std::move(file));
    EXPECT_FALSE(file.isOpen());  // NOLINT(bugprone-use-after-move): what a move leaves
    file.close();
    EXPECT_TRUE(console.files().isOpen(1));
    // Taking a new file closes the one held before.
    owner.close();
    owner = OpenFile(console, "A.QZ", 1, FileMode::input);
    EXPECT_EQ(console.readFileLine(1), "a");
    dir.write("C.QZ", "c\r\n");
    owner = OpenFile(console, "C.QZ", 3, FileMode::input);
    EXPECT_FALSE(console.files().isOpen(1));
    EXPECT_EQ(console.readFileLine(3), "c");
}

// While it lives, no file of this process grows: a write fails as on a full
// disk (SIGXFSZ ignored meanwhile, as the station ignores it).
struct NoRoomToWrite {
    rlimit before{};
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    NoRoomToWrite() {
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit none{0, before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomToWrite() {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
    }
};

TEST_F(OpenFileTest, AFailingCloseIsReportedOnlyOnTheNormalWay) {
    NoRoomToWrite full;
    // Writing without room fails when the file is closed.
    {
        OpenFile file(console, "FULL.QZ", 2, FileMode::output);
        console.writeFileText(2, "lost");
        EXPECT_THROW(file.close(), StationError);
        EXPECT_FALSE(console.files().isOpen(2));
    }
    // The close on an error's way out does not hide that error.
    try {
        OpenFile file(console, "FULL.QZ", 2, FileMode::output);
        console.writeFileText(2, "lost");
        throw StationError(errors::illegalFunctionCall, "the first error");
    } catch (const StationError& e) {
        EXPECT_EQ(e.description(), "the first error");
    }
    EXPECT_FALSE(console.files().isOpen(2));
}

}  // namespace
}  // namespace testoria

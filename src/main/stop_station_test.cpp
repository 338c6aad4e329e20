// stopStation: what is left of a visit when the program is told to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/virtual/virtual_console.h"
#include "content/working_file.h"
#include "main/run_station.h"
#include "support/content_test_dir.h"

namespace testoria {
namespace {

TEST(StopStation, ClosesTheFilesSwitchesEventsOffAndDeletesTheWorkingFile) {
    ContentDir dir;
    VirtualConsole c(dir.path(), dir.work());
    Station s{c};
    c.openFile(c.workingFilePath().string(), workingFile, FileMode::output);
    // Without this the later check for an empty folder could pass with no file ever made.
    ASSERT_EQ(dir.workingFiles().size(), 1u);
    c.writeFileText(workingFile, "*999999");
    // Left open on purpose: the record must reach the disk through the closing in stopStation.
    c.openFile("PROTOCOL.QZ", 3, FileMode::append);
    c.writeFileText(3, "record");
    c.writeFileLineEnd(3);
    int fired = 0;
    c.onTimer(1, [&] { ++fired; });

    stopStation(s);

    EXPECT_FALSE(c.files().isOpen(3));
    EXPECT_FALSE(c.files().isOpen(workingFile));
    EXPECT_TRUE(dir.workingFiles().empty());
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "PROTOCOL.QZ"), "record\r\n");
    // Longer than the timer's one second, so a timer still on would have fired.
    c.delay(3);
    EXPECT_EQ(fired, 0);
}

// No file was opened and no test begun, so both the journal step and the deletion must cope with
// having nothing to do.
TEST(StopStation, WithoutAWorkingFileItEndsQuietly) {
    ContentDir dir;
    VirtualConsole c(dir.path());
    Station s{c};
    EXPECT_NO_THROW(stopStation(s));
    EXPECT_TRUE(c.bells().empty());
}

}  // namespace
}  // namespace testoria

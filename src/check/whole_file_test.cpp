#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "check/check_support.h"
#include "console/file_opening.h"
#include "support/content_test_dir.h"
#include "text/station_error.h"

namespace testoria::check {
namespace {

// However many parts a file is read in, on however many threads, its bytes
// are those readRegularFile gives, every one in its place.
TEST(WholeFile, ReadInPartsAsAtOnce) {
    ContentDir dir;
    for (std::size_t size : {0, 1, 2, 3, 7, 4096, 100003}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + size) % 256);
        const std::filesystem::path file = dir.path() / "11.QZ";
        ContentDir::writeBytes(file, bytes);
        for (std::size_t least : {1, 5, 1 << 20})
            for (unsigned threads : {1U, 2U, 3U, 8U})
                ASSERT_EQ(readWholeFile(file, "11.QZ", {least, 1024, threads}).view(), bytes)
                    << size << " bytes in parts of " << least << " on " << threads << " threads";
        EXPECT_EQ(readWholeFile(file, "11.QZ").view(), readRegularFile(file, "11.QZ"));
    }
}

// What cannot be read fails as readRegularFile fails on it.
TEST(WholeFile, FailsAsTheStationsRead) {
    ContentDir dir;
    std::filesystem::create_directory(dir.path() / "12.QZ");
    for (const char* name : {"12.QZ", "13.QZ"}) {
        int expected = 0;
        try {
            readRegularFile(dir.path() / name, name);
        } catch (const StationError& e) {
            expected = e.number();
        }
        ASSERT_NE(expected, 0) << name;
        try {
            readWholeFile(dir.path() / name, name, {1, 1024, 4});
            ADD_FAILURE() << name << " was read";
        } catch (const StationError& e) {
            EXPECT_EQ(e.number(), expected) << name;
        }
    }
}

}  // namespace
}  // namespace testoria::check

// The tests held in the scratch file come back topic by topic, each topic's
// in the order they came, however the topics' pieces lie in the file, and
// a piece that cannot be written is said, not passed over.
#include "stats/test_table_spill.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "stats/scratch_file.h"

namespace testoria {
namespace {

FinishedTest ratedTest(const std::string& surname, const std::string& time, int rating,
                       const std::vector<std::pair<int, int>>& scores) {
    FinishedTest t;
    t.ended = true;
    t.ending = rating % 2 ? TestEnding::endedBySupervisor : TestEnding::finished;
    t.rating = rating;
    t.surname = surname;
    t.faculty = surname.empty() ? "" : "ФИЗ";
    t.test.group = "10" + std::to_string(rating % 3);
    t.test.time = time;
    for (const auto& [record, score] : scores) t.test.questions.push_back({.record = record, .score = score});
    return t;
}

struct Seen {
    std::string surname, group, faculty, time;
    TestEnding ending;
    int rating;
    std::vector<std::pair<int, int>> scores;
    bool operator==(const Seen&) const = default;
};

Seen seen(const FinishedTest& t) {
    Seen s{t.surname, t.test.group, t.faculty, t.test.time, t.ending, t.rating, {}};
    for (const HeldQuestion& q : t.test.questions) s.scores.emplace_back(q.record, q.score);
    return s;
}

std::vector<Seen> readBack(TestTableSpill& spill, const std::string& topic) {
    std::vector<Seen> back;
    EXPECT_TRUE(spill.forEachTest(topic, [&](const TestScores& t) {
        back.push_back({t.surname, t.group, t.faculty, t.time, t.ending, t.rating, t.scores});
        return true;
    })) << spill.problem();
    return back;
}

int scratch() {
    ScratchFile file = openScratchFile();
    EXPECT_GE(file.fd, 0) << file.folder << ": " << file.problem;
    return file.fd;
}

// Three topics' tests interleaved on two parts (as on two analysing
// threads), with pieces of a few tests and a bound that writes out every
// buffer of a part now and then: the pieces of the topics alternate in
// the file; the records asked include one asked twice and the extremes.
TEST(TestTableSpill, EachTopicsTestsComeBackInTheirOrder) {
    for (std::size_t pieceBytes : {std::size_t{1}, std::size_t{200}, std::size_t{1} << 20}) {
        TestTableSpill spill(scratch(), pieceBytes, 500);
        TestTableSpill::Part& first = spill.part();
        TestTableSpill::Part& second = spill.part();
        const std::vector<std::string> topics = {"11.QZ", "12.QZ", "21.QZ"};
        std::map<std::string, std::vector<Seen>> added;
        for (int i = 0; i < 60; ++i) {
            const std::string& topic = topics[static_cast<std::size_t>(i * 7 % 3)];
            std::vector<std::pair<int, int>> scores;
            for (int q = 0; q < i % 5; ++q) scores.emplace_back((i * 13 + q) % 40, (i * 37 + q) % 201 - 100);
            if (i == 7) scores = {{999999, -100}, {0, 100}, {999999, 0}};
            const FinishedTest t = ratedTest(i % 11 ? "ИВАНОВ, " + std::to_string(i) : "",
                                             "2026-12-" + std::to_string(10 + i % 20) + "T09:00:00+03:00",
                                             (i * 29) % 201 - 100, scores);
            (topic == "12.QZ" ? second : first).add(topic, t);
            added[topic].push_back(seen(t));
        }
        for (const std::string& topic : topics) EXPECT_EQ(readBack(spill, topic), added[topic]) << topic;
        EXPECT_TRUE(readBack(spill, "99.QZ").empty());
        const std::vector<int> records = spill.records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front(), 0);
        EXPECT_EQ(records.back(), 999999);
        EXPECT_TRUE(std::is_sorted(records.begin(), records.end()));
        EXPECT_TRUE(spill.ok());
        // Stopped by the reader: no more tests, and no failure.
        int taken = 0;
        EXPECT_TRUE(spill.forEachTest("11.QZ", [&](const TestScores&) { return ++taken < 3; }));
        EXPECT_EQ(taken, 3);
    }
}

// A piece that cannot be written (here a file open for reading alone) makes
// the table not whole, with the system's reason; nothing is read back.
TEST(TestTableSpill, APieceNotWrittenIsSaid) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TestTableSpill spill(fd, 1, 1);
    spill.part().add("11.QZ", ratedTest("ИВАНОВ", "2026-12-01T09:00:00+03:00", 50, {{1, 50}}));
    EXPECT_FALSE(spill.ok());
    EXPECT_EQ(spill.problem(), std::strerror(EBADF));
    EXPECT_FALSE(spill.forEachTest("11.QZ", [](const TestScores&) { return true; }));
}

TEST(ScratchFile, UnnamedAndPrivate) {
    ScratchFile file = openScratchFile();
    ASSERT_GE(file.fd, 0) << file.problem;
    struct stat st {};
    ASSERT_EQ(::fstat(file.fd, &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(::write(file.fd, "abc", 3), 3);
    ::close(file.fd);
    // A temporary folder that is not there is named with the reason.
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    ::setenv("TMPDIR", "/nonexistent-testoria-folder", 1);
    file = openScratchFile();
    if (before)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(file.fd, -1);
    EXPECT_EQ(file.folder, "/nonexistent-testoria-folder");
    EXPECT_EQ(file.problem, std::strerror(ENOENT));
}

}  // namespace
}  // namespace testoria

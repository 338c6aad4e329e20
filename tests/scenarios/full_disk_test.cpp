// A protocol record on a full disk: written whole or not at all. The file
// stays byte for byte what it was, the final screen warns, and once there is
// room again the next student's record is whole and --report reads it. Two
// ways to run out of room: a small file system that is full (a tmpfs, where
// the tests may mount one), and a file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored as the station ignores it).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/virtual/virtual_console.h"
#include "report/protocol_report.h"
#include "results/protocol.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t page = 4096;

// A well-formed record of exactly `bytes` bytes (28 or more), line end included.
std::string recordOfSize(std::size_t bytes) {
    std::string head = "12-21-198714:05:09/";
    std::string tail = "/1" + utf8ToCp866("Ф") + " 5/\r\n";
    return head + std::string(bytes - head.size() - tail.size(), 'A') + tail;
}

// A protocol whose size leaves 18 bytes of its last page free: less than any
// record needs.
std::string protocolBefore() {
    std::string bytes;
    while (bytes.size() + 45 + 28 <= page - 18) bytes += recordOfSize(45);
    return bytes + recordOfSize(page - 18 - bytes.size());
}

struct Result {
    std::string rows;  // rows 13 and 14 of the final screen
    bool beeped = false;
};

Result appendFor(const fs::path& dir, const char* surnameUtf8) {
    VirtualConsole console{dir};
    Station st{console};
    st.state.trapArmed = true;  // armed by the topic, as in every visit
    st.state.registration.surname = utf8ToCp866(surnameUtf8);
    st.state.registration.groupNumber = "101";
    st.state.registration.faculty = utf8ToCp866("ФИЗ");
    st.state.rating.ratingText = " 67";
    appendProtocolRecord(st);
    showProtocolWarning(st);
    return {console.row(13) + "\n" + console.row(14), !console.bells().empty()};
}

const std::string warning =
    "    ВНИМАНИЕ! Результат НЕ ЗАПИСАН в протокол. Запишите его вручную.\n"
    "    PROTOCOL.QZ: диск переполнен (ошибка 61)";

// After room is made: the next record whole, and the report reads every line.
void expectNextRecordWhole(const fs::path& dir, const std::string& before) {
    Result next = appendFor(dir, "ПЕТРОВ");
    EXPECT_EQ(next.rows, "\n");
    std::string after = ContentDir::readBytes(dir / protocolFileName);
    ASSERT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()), utf8ToCp866("12-21-198714:05:09/ПЕТРОВ/101ФИЗ 67/\r\n"));
    std::ostringstream csv, err;
    EXPECT_EQ(writeProtocolReport((dir / protocolFileName).string(), csv, err), 0) << err.str();
    EXPECT_NE(csv.str().find("ПЕТРОВ,101,ФИЗ,67"), std::string::npos) << csv.str();
}

TEST(FullDisk, OnAFullFileSystemTheRecordIsNotWrittenAtAll) {
    ContentDir content;
    const fs::path mountPoint = content.path() / "small";
    fs::create_directories(mountPoint);
    if (::geteuid() != 0 || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here; the file-size limit test covers the case";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string before = protocolBefore();
    ContentDir::writeBytes(mountPoint / protocolFileName, before);
    {
        // Every other page of the file system taken.
        std::ofstream filler(mountPoint / "FILLER", std::ios::binary);
        const std::string block(page, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }

    Result full = appendFor(mountPoint, "ИВАНОВ");
    EXPECT_EQ(full.rows, warning);
    EXPECT_TRUE(full.beeped);
    EXPECT_EQ(ContentDir::readBytes(mountPoint / protocolFileName), before);

    fs::remove(mountPoint / "FILLER");
    expectNextRecordWhole(mountPoint, before);
}

TEST(FullDisk, AtTheFileSizeLimitTheRecordIsNotWrittenAtAll) {
    // Also for a protocol that an old program ended with a Ctrl-Z: the
    // failed append puts it back.
    for (const std::string end : {"", "\x1A"}) {
        SCOPED_TRACE(end.empty() ? "no end mark" : "a Ctrl-Z at the end");
        ContentDir content;
        const std::string before = protocolBefore() + end;
        ContentDir::writeBytes(content.path() / protocolFileName, before);

        // The station in a child under a limit 18 bytes beyond the file's end; it
        // sends back what its final screen shows.
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{before.size() + 18, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            Result r = appendFor(content.path(), "ИВАНОВ");
            std::string out = r.rows + (r.beeped ? "\nbeeped" : "");
            ::_exit(::write(pipeEnds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 4);
        }
        ::close(pipeEnds[1]);
        std::string shown;
        char buf[512];
        for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) > 0;) shown.append(buf, n);
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        EXPECT_EQ(shown, warning + "\nbeeped");
        EXPECT_EQ(ContentDir::readBytes(content.path() / protocolFileName), before);
        // The next record takes the Ctrl-Z's place.
        expectNextRecordWhole(content.path(), protocolBefore());
    }
}

// A protocol an old program closed with a Ctrl-Z: the next records come
// before any Ctrl-Z, so old readers see them, and --report reads every one
// without a word. One written after a Ctrl-Z by a station of before is read
// too, the Ctrl-Z named.
TEST(FullDisk, RecordsAreNeverLeftBehindACtrlZ) {
    const std::string old = utf8ToCp866("12-20-198709:00:00/СИДОРОВ/101ФИЗ 50/\r\n");
    const std::string ivanov = utf8ToCp866("12-21-198714:05:09/ИВАНОВ/101ФИЗ 67/\r\n");
    const std::string petrov = utf8ToCp866("12-21-198714:05:09/ПЕТРОВ/101ФИЗ 67/\r\n");
    {
        ContentDir content;
        ContentDir::writeBytes(content.path() / protocolFileName, old + "\x1A");
        appendFor(content.path(), "ИВАНОВ");
        appendFor(content.path(), "ПЕТРОВ");
        EXPECT_EQ(ContentDir::readBytes(content.path() / protocolFileName), old + ivanov + petrov);
        std::ostringstream csv, err;
        EXPECT_EQ(writeProtocolReport((content.path() / protocolFileName).string(), csv, err), 0);
        EXPECT_EQ(err.str(), "");
        for (const char* surname : {"СИДОРОВ", "ИВАНОВ", "ПЕТРОВ"})
            EXPECT_NE(csv.str().find(surname), std::string::npos) << surname << "\n" << csv.str();
    }
    {
        ContentDir content;
        const fs::path protocol = content.path() / protocolFileName;
        ContentDir::writeBytes(protocol, old + "\x1A\r\n" + ivanov + petrov);
        std::ostringstream csv, err;
        EXPECT_EQ(writeProtocolReport(protocol.string(), csv, err), 0);
        EXPECT_NE(err.str().find(protocol.string() + ":2: "), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("Ctrl-Z"), std::string::npos) << err.str();
        for (const char* surname : {"СИДОРОВ", "ИВАНОВ", "ПЕТРОВ"})
            EXPECT_NE(csv.str().find(surname), std::string::npos) << surname << "\n" << csv.str();
    }
}

// Lines ended by a lone CR (an old Macintosh editor's save): every record is read.
TEST(FullDisk, TheReportReadsLinesEndedByALoneCr) {
    ContentDir content;
    const fs::path protocol = content.path() / protocolFileName;
    ContentDir::writeBytes(protocol, utf8ToCp866("12-20-198709:00:00/СИДОРОВ/101ФИЗ 50/\r12-21-198714:05:09/"
                                                 "ИВАНОВ/101ФИЗ 67/\r"));
    std::ostringstream csv, err;
    EXPECT_EQ(writeProtocolReport(protocol.string(), csv, err), 0) << err.str();
    EXPECT_NE(csv.str().find("СИДОРОВ,101,ФИЗ,50"), std::string::npos) << csv.str();
    EXPECT_NE(csv.str().find("ИВАНОВ,101,ФИЗ,67"), std::string::npos) << csv.str();
}

// Damage from before (a record torn by a crash): the next record starts on
// a line of its own, and only the torn line is left out of the report.
TEST(FullDisk, ARecordAfterATornOneStartsOnItsOwnLine) {
    ContentDir content;
    const std::string torn = recordOfSize(45) + "12-21-198714:05:09/И";
    ContentDir::writeBytes(content.path() / protocolFileName, torn);
    EXPECT_EQ(appendFor(content.path(), "ПЕТРОВ").rows, "\n");
    EXPECT_EQ(ContentDir::readBytes(content.path() / protocolFileName),
              torn + "\r\n" + utf8ToCp866("12-21-198714:05:09/ПЕТРОВ/101ФИЗ 67/\r\n"));
    std::ostringstream csv, err;
    EXPECT_EQ(writeProtocolReport((content.path() / protocolFileName).string(), csv, err), 1);
    EXPECT_NE(err.str().find(":2:"), std::string::npos) << err.str();
    EXPECT_NE(csv.str().find("ПЕТРОВ,101,ФИЗ,67"), std::string::npos) << csv.str();
}

}  // namespace
}  // namespace testoria

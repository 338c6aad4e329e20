/*
 * Checks the protocol's bytes on a real disk folder, through a virtual console whose files live in
 * that folder. The fixture joins a temporary folder, a console and a station; a test fills in the
 * student, appends, and compares the whole file or the warning rows on the screen. Failures are
 * brought about with real obstacles, a directory in the file's place or missing write permission.
 * The last test runs two processes against one file and then reads it back record by record.
 */
#include "results/protocol.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/virtual/virtual_console.h"
#include "text/cp866.h"
#include "text/numbers.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed at the end. The process number keeps parallel runs
// apart, the counter keeps folders within one process apart, and the clock guards against a
// process number used again.
struct TempDir {
    fs::path path;
    TempDir() {
        static std::atomic<int> counter{0};
        path = fs::temp_directory_path() /
               ("testoria-protocol-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken the write permission from the folder, and without it the files
        // inside could not be removed. Both calls take an error_code, so a failed cleanup does not
        // throw out of the destructor.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

std::string fileBytes(const fs::path& p) {
    // Binary mode keeps CR LF as two bytes, which the comparisons count on.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

struct Protocol : ::testing::Test {
    // The order of these members matters: the console needs the folder's path and the station
    // needs the console, and they are destroyed in reverse, so the folder goes last.
    TempDir dir;
    VirtualConsole console{dir.path};
    Station st{console};
    fs::path file() const { return dir.path / "PROTOCOL.QZ"; }

    void registerStudent(std::string_view surname, std::string_view group, std::string_view faculty,
                         int rating) {
        st.state.registration.surname = utf8ToCp866(surname);
        st.state.registration.groupNumber = utf8ToCp866(group);
        st.state.registration.faculty = utf8ToCp866(faculty);
        st.state.rating.ratingText = numberText(rating);
    }
};

TEST_F(Protocol, RecordByteForByte) {
    struct Case {
        int rating;
        std::string line;  // UTF-8, without the line end
    } cases[] = {
        {67, "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/"},
        {-12, "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ-12/"},
        {0, "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 0/"},
        {100, "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 100/"},
    };
    // Each case gets a fresh folder and station, so the file must hold exactly one record, and
    // nothing carries over from the rating before.
    for (const auto& c : cases) {
        TempDir d;
        VirtualConsole vc{d.path};
        Station s{vc};
        s.state.registration.surname = utf8ToCp866("ИВАНОВ");
        s.state.registration.groupNumber = "101";
        s.state.registration.faculty = utf8ToCp866("ФИЗИЧЕСКИЙ");
        s.state.rating.ratingText = numberText(c.rating);
        appendProtocolRecord(s);
        EXPECT_EQ(fileBytes(d.path / "PROTOCOL.QZ"), utf8ToCp866(c.line) + "\r\n") << c.rating;
        EXPECT_EQ(s.state.protocolProblem, "");
        EXPECT_EQ(s.state.abortFlag, 0);
    }
}

TEST_F(Protocol, DateAndTimeWithLeadingZeros) {
    // Every part but the year has one digit here, so a missing zero would show; the half second
    // must not appear in the record.
    console.setStartTime({2024, 3, 7, 8, 4, 2, 0.5});
    registerStudent("Я", "1", "Ф", 5);
    appendProtocolRecord(st);
    EXPECT_EQ(fileBytes(file()), utf8ToCp866("03-07-202408:04:02/Я/1Ф 5/") + "\r\n");
}

TEST_F(Protocol, AppendsOldestFirstAfterWhatIsThere) {
    writeBytes(file(), "OLD\r\n");
    registerStudent("ИВАНОВ", "101", "ФИЗИЧЕСКИЙ", 67);
    appendProtocolRecord(st);
    // 66 seconds after 14:05:09 is 14:06:15, the time expected in the second record.
    console.delay(66);  // the second student finishes a minute later
    registerStudent("ПЕТРОВ", "2 2", "ХИМ", -100);
    appendProtocolRecord(st);
    EXPECT_EQ(fileBytes(file()), "OLD\r\n" + utf8ToCp866("12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\n") +
                                     utf8ToCp866("12-21-198714:06:15/ПЕТРОВ/2 2ХИМ-100/\r\n"));
}

// A record that cannot be written: the trap beeps and raises abortFlag, the
// reason is kept, the final screen warns, and what the file held stays.
struct Unwritable : Protocol {
    void expectReported(std::string_view reasonUtf8) {
        st.state.trapArmed = true;
        registerStudent("ИВАНОВ", "101", "ФИЗИЧЕСКИЙ", 67);
        // Bells are counted from here, so that only the beep of this append is checked.
        std::size_t bellsBefore = console.bells().size();
        appendProtocolRecord(st);
        EXPECT_EQ(st.state.abortFlag, 1);
        EXPECT_EQ(console.bells().size(), bellsBefore + 1);
        EXPECT_EQ(cp866ToUtf8(st.state.protocolProblem), reasonUtf8);
        EXPECT_FALSE(console.files().isOpen(protocolFileNumber));

        showProtocolWarning(st);
        // The warning starts in column 5, hence the four spaces before the text.
        EXPECT_EQ(console.row(13), "    ВНИМАНИЕ! Результат НЕ ЗАПИСАН в протокол. Запишите его вручную.");
        EXPECT_EQ(console.row(14), "    " + std::string(reasonUtf8));
    }
};

TEST_F(Unwritable, ProtocolIsADirectory) {
    // A directory under the protocol's name cannot be opened for appending, and it must still be
    // there afterwards.
    fs::create_directory(file());
    expectReported("PROTOCOL.QZ: файл недоступен (ошибка 75)");
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(Unwritable, ReadOnlyFile) {
    writeBytes(file(), "OLD\r\n");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    expectReported("PROTOCOL.QZ: запись в файл запрещена (ошибка 70)");
    EXPECT_EQ(fileBytes(file()), "OLD\r\n");
}

TEST_F(Unwritable, ReadOnlyDirectory) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    // Without write permission on the folder the missing file cannot be created; TempDir gives the
    // permission back before it cleans up.
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    expectReported("PROTOCOL.QZ: запись в файл запрещена (ошибка 70)");
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(Protocol, NoWarningWhenTheRecordWasWritten) {
    registerStudent("ИВАНОВ", "101", "ФИЗИЧЕСКИЙ", 67);
    // A reason left from an earlier failure must be cleared by a successful append, or the final
    // screen would warn about a record that was written.
    st.state.protocolProblem = "stale";
    appendProtocolRecord(st);
    EXPECT_EQ(st.state.protocolProblem, "");
    showProtocolWarning(st);
    EXPECT_EQ(console.row(13), "");
    EXPECT_EQ(console.row(14), "");
}

TEST_F(Protocol, TwoStationsAppendingAtOnceLeaveWholeLines) {
    constexpr int perStation = 1000;
    // Runs in a child process with its own console and station on the shared folder. The result
    // becomes the exit status: 1 at the first append that reports a problem, 0 when all went
    // through.
    auto station = [&](const char* surnameUtf8) {
        VirtualConsole vc{dir.path};
        Station s{vc};
        s.state.registration.surname = utf8ToCp866(surnameUtf8);
        s.state.registration.groupNumber = "101";
        s.state.registration.faculty = utf8ToCp866("ФИЗИЧЕСКИЙ");
        for (int i = 0; i < perStation; ++i) {
            // The ratings run from -100 to 100 and start again: i = 0 gives -100, i = 200 gives
            // 100, i = 201 gives -100. Neighbouring records therefore differ, and a lost or
            // swapped one is noticed.
            s.state.rating.ratingText = numberText(i % 201 - 100);
            appendProtocolRecord(s);
            // A record merely kept for later leaves protocolProblem empty and passes here; if it
            // never reached the file, the counts at the end would show it.
            if (!s.state.protocolProblem.empty()) return 1;
        }
        return 0;
    };
    std::vector<pid_t> children;
    for (const char* name : {"ИВАНОВ", "ПЕТРОВА"}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child without running destructors or exit handlers, so it neither removes
        // the folder the other station still uses nor goes on with the parent's tests.
        if (pid == 0) ::_exit(station(name));
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string bytes = fileBytes(file());
    const std::string prefix = "12-21-198714:05:09/";
    int counts[2] = {0, 0};
    int next[2] = {0, 0};  // each station's records stay in its own order
    std::size_t pos = 0;
    int lines = 0;
    while (pos < bytes.size()) {
        auto end = bytes.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "a record without its line end at byte " << pos;
        std::string line = bytes.substr(pos, end - pos);
        // Steps over the two bytes of CR LF to the start of the next record.
        pos = end + 2;
        ++lines;
        bool matched = false;
        for (int k = 0; k < 2; ++k) {
            std::string who = utf8ToCp866(k == 0 ? "ИВАНОВ" : "ПЕТРОВА");
            std::string want =
                prefix + who + "/101" + utf8ToCp866("ФИЗИЧЕСКИЙ") + numberText(next[k] % 201 - 100) + "/";
            // rfind with position 0 asks only whether the line begins with this station's date,
            // time and surname; the full comparison then checks the rest, including which rating
            // is due next.
            if (line.rfind(prefix + who + "/", 0) == 0) {
                ASSERT_EQ(line, want) << "line " << lines;
                ++counts[k];
                ++next[k];
                matched = true;
            }
        }
        ASSERT_TRUE(matched) << "line " << lines << ": " << cp866ToUtf8(line);
    }
    EXPECT_EQ(lines, 2 * perStation);
    EXPECT_EQ(counts[0], perStation);
    EXPECT_EQ(counts[1], perStation);
}

}  // namespace
}  // namespace testoria

#include "results/journal.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

#include "console/group_access.h"
#include "console/virtual/virtual_console.h"
#include "console/working_folder.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"
#include "text/csv.h"

namespace testoria {
namespace {

TEST(JournalTime, IsoWithTheOffsetFromUtc) {
    struct Case {
        int offsetMinutes;
        const char* text;
    } cases[] = {{180, "2026-12-24T07:05:09+03:00"},
                 {0, "2026-12-24T07:05:09+00:00"},
                 {-330, "2026-12-24T07:05:09-05:30"}};
    for (const auto& c : cases) {
        WallClock w{2026, 12, 24, 7, 5, 9, 0.25};
        w.utcOffsetMinutes = c.offsetMinutes;
        EXPECT_EQ(journalTime(w), c.text);
    }
}

TEST(JournalTestId, NoTwoAlikeEvenAtTheSameSecond) {
    WallClock w{2026, 12, 24, 7, 5, 9, 0};
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) ids.insert(newJournalTestId(w));
    EXPECT_EQ(ids.size(), 1000u);
    EXPECT_NE(ids.begin()->find("-" + std::to_string(::getpid()) + "-20261224T070509-"), std::string::npos)
        << *ids.begin();
}

// The question columns come from the question as it was shown: its wording
// lines trimmed and joined, a line longer than a screen row whole; each
// answer in its place in the file, with the row it was shown on.
TEST(JournalQuestionColumns, FromTheQuestionShown) {
    const std::string longLine(100, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> wording;
        std::string expected;
    } cases[] = {
        {"one line", {"Что изучает кинематика?"}, "Что изучает кинематика?"},
        {"lines joined, blanks around them dropped", {"  Ускорение  ", "", "   ", " это"}, "Ускорение это"},
        {"a line longer than a row", {longLine, "y"}, longLine + " y"},
        {"no text", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownQuestion q;
        q.shownRecord = 7;
        for (const auto& line : c.wording) q.wording.push_back(utf8ToCp866(line));
        q.answerText = {utf8ToCp866("?бета"), "$", utf8ToCp866("$альфа  ")};
        q.answerOrigin = {2, 0, 1};
        q.answerMark = {1, 0, 1};
        JournalFields f;
        fillQuestionColumns(f, q, {.questionNumber = 2, .score = -33, .seconds = 12.25, .timedOut = true});
        EXPECT_EQ(f[wordingColumn], c.expected);
        EXPECT_EQ(f[questionColumn], "2");
        EXPECT_EQ(f[recordColumn], "7");
        EXPECT_EQ(f[keyColumn], "$$?");
        EXPECT_EQ(f[marksColumn], "011");
        EXPECT_EQ(f[placesColumn], "231");
        EXPECT_EQ(f[scoreColumn], "-33");
        EXPECT_EQ(f[secondsColumn], "12.2");
        EXPECT_EQ(f[timedOutColumn], yesText);
        EXPECT_EQ(f[firstAnswerTextColumn], "");
        EXPECT_EQ(f[firstAnswerTextColumn + 1], "альфа");
        EXPECT_EQ(f[firstAnswerTextColumn + 2], "бета");
        EXPECT_EQ(f[firstAnswerTextColumn + 3], "");
    }
}

// One test of one question on a station of its own.
void appendTest(Station& st) {
    State& s = st.state;
    beginJournalTest(st);
    ShownQuestion q;
    q.answerText = {"?бета", "$альфа"};
    q.answerOrigin = {1, 0};  // shown in the other order
    q.answerMark = {0, 1};
    appendJournalQuestion(st, q, {.questionNumber = 1, .score = 100, .seconds = 3.5, .timedOut = false});
    s.rating.averageRating = 100;
    appendJournalEnd(st, TestEnding::finished, true);
}

// Two stations appending at once to one journal, each in a process of its
// own that `become` sets up first: every row is whole, none is lost, each
// test's rows keep their order, and the file has one header line.
void twoStationsAppendAtOnce(const ContentDir& dir, const std::function<void(int station)>& become,
                             const std::filesystem::path& workingFolder = {}) {
    constexpr int testsEach = 500;  // a question row and an end row each: 1,000 rows a station
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            become(i);
            VirtualConsole c(dir.path(), workingFolder);
            Station st(c);
            st.state.registration.surname = utf8ToCp866("ИВАНОВ, \"ВАНЯ\"");
            st.state.topicFileName = "11.QZ";
            for (int t = 0; t < testsEach; ++t) appendTest(st);
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string text = ContentDir::readBytes(dir.path() / journalFileName);
    std::map<std::string, std::string> kindsOfTest;  // "qe" for a question row, then an end row
    int headers = 0, rows = 0;
    std::size_t pos = 0;
    std::vector<std::string_view> fields;
    while (pos < text.size()) {
        auto end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        if (line + "\r\n" == journalHeaderLine()) {
            EXPECT_EQ(rows, 0) << "a header line after " << rows << " rows";
            ++headers;
            continue;
        }
        ++rows;
        ASSERT_TRUE(splitCsvLine(line.data(), line.data() + line.size(), fields)) << line;
        ASSERT_EQ(fields.size(), static_cast<std::size_t>(journalColumnCount)) << line;
        EXPECT_EQ(fields[surnameColumn], "ИВАНОВ, \"ВАНЯ\"");
        kindsOfTest[std::string(fields[testColumn])] += fields[kindColumn] == questionRowKind ? 'q' : 'e';
        if (fields[kindColumn] == questionRowKind) {
            EXPECT_EQ(fields[keyColumn], "$?");
            EXPECT_EQ(fields[marksColumn], "10");
            EXPECT_EQ(fields[placesColumn], "21");
        }
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(rows, 4 * testsEach);
    EXPECT_EQ(kindsOfTest.size(), 2u * testsEach);
    for (const auto& [id, kinds] : kindsOfTest) EXPECT_EQ(kinds, "qe") << id;
}

TEST(Journal, TwoStationsAppendingAtOnce) {
    ContentDir dir;
    twoStationsAppendAtOnce(dir, [](int) {});
}

// Installed set-group-ID: the content folder is the station's group's alone,
// and each station holds the group only while it opens or appends. Run as
// root, each process becomes a student of its own (numbers no account uses)
// started with the station's group, as the set-group-ID program is.
TEST(Journal, TwoSetGroupIdStationsWriteOneHeader) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root: the stations run as two students with the group";
    constexpr gid_t stationGid = 59117, studentGid = 59118;
    constexpr uid_t firstStudent = 59119;
    ContentDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), 0, stationGid), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 02770), 0);
    twoStationsAppendAtOnce(
        dir,
        [&](int station) {
            const gid_t student = studentGid;
            if (::setgroups(1, &student) != 0 || ::setresgid(studentGid, stationGid, stationGid) != 0 ||
                ::setresuid(firstStudent + station, firstStudent + station, firstStudent + station) != 0)
                ::_exit(3);
            startGroupAccess();
            if (!groupAccessActive()) ::_exit(4);
        },
        groupWorkingFolder(dir.path()));
}

TEST(Journal, NothingIsWrittenOutsideATest) {
    ContentDir dir;
    VirtualConsole c(dir.path());
    Station st(c);
    appendJournalQuestion(st, ShownQuestion{},
                          {.questionNumber = 1, .score = 0, .seconds = 1, .timedOut = false});
    appendJournalEnd(st, TestEnding::hangUp, false);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / journalFileName));
}

}  // namespace
}  // namespace testoria

// Stations of one user side by side, as in a lab whose terminals all log in
// to one account: each keeps its own working file, so a test long enough to
// be read from the working file in several blocks asks exactly the questions
// drawn for it, whatever the other station does meanwhile; a station that was
// killed leaves a file that the next one to start removes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"
#include "text/cp866.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

const std::u32string supervisorCode = U"123";

// A test of 12 questions out of 16; every record carries an unshown wording
// of 25 lines of 250 bytes, so 12 records make a working file of about 77 KB,
// more than the 64 KiB the station reads from a file at a time. A question
// reads "Тема T, вопрос N." with the answers "верно T-N" (correct) and
// "неверно T-N". Results stay on the screen for 600 s, so a station left at
// a result prompt waits there while the other one works.
constexpr int questionsPerTest = 12;
constexpr int questionsPerTopic = 16;

std::string topicFile(int topic) {
    std::string t = std::to_string(questionsPerTopic) + "\r\nТема " + std::to_string(topic) + "\r\n";
    const std::string padding(250, 'x');
    for (int n = 1; n <= questionsPerTopic; ++n) {
        std::string id = std::to_string(topic) + "-" + std::to_string(n);
        t += "*" + std::to_string(n) + "\r\n#2не показывается\r\n";
        for (int i = 0; i < 25; ++i) t += padding + "\r\n";
        t += "#2Тема " + std::to_string(topic) + ", вопрос " + std::to_string(n) + ".\r\n";
        t += "$верно ";
        t += id;
        t += "\r\n?неверно ";
        t += id;
        t += "\r\n";
    }
    return utf8ToCp866(t + "*\r\n");
}

std::map<std::string, std::string> labContent() {
    return {{"CONFIG.QZ",
             utf8ToCp866("1\r\n" + std::to_string(questionsPerTest) + "\r\n1\r\n600\r\n123\r\n0\r\n")},
            {"CATALOG.QZ", utf8ToCp866("1 Блок\r\n#\r\n1 Первая тема\r\n2 Вторая тема\r\n#\r\n")},
            {"11.QZ", topicFile(1)},
            {"12.QZ", topicFile(2)}};
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The question numbers of the records in a working file, in its order.
std::vector<int> recordsIn(const std::string& working) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while (at < working.size()) {
        auto end = working.find("\r\n", at);
        if (end == std::string::npos) end = working.size();
        if (working[at] == '*' && working.compare(at, end - at, "*999999") != 0)
            numbers.push_back(std::stoi(working.substr(at + 1, end - at - 1)));
        at = end + 2;
    }
    return numbers;
}

bool screenHas(const PtySession& s, const std::string& text) {
    return s.dump().find(text) != std::string::npos;
}

bool pointerShown(const PtySession& s) {
    for (int r = 5; r <= 18; ++r)
        if (s.cell(r, 2).text == "→") return true;
    return false;
}

// The answer rows: the "-" of an answer in column 4, its text from column 5.
std::vector<std::pair<int, std::string>> answerRows(const PtySession& s) {
    std::vector<std::pair<int, std::string>> rows;
    for (int r = 5; r <= 18; ++r) {
        if (s.cell(r, 4).text != "-") continue;
        std::string text;
        for (int c = 5; c <= 80; ++c) text += s.cell(r, c).text;
        rows.emplace_back(r, text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
}

// One station's test: its topic, the questions drawn for it (read from its
// working file), and the answer it gives every question.
struct Station {
    PtySession session;
    int topic;
    bool answersRight;
    std::vector<int> drawn;
    int asked = 0;

    Station(const Launch& launch, int t, bool right) : session(launch), topic(t), answersRight(right) {}

    // Answers questions up to `last`, leaving the station at that
    // question's result prompt: the question shown must be the next one
    // drawn for this station.
    void answerUpTo(int last) {
        PtySession& s = session;
        for (int q = asked + 1; q <= last; ++q) {
            SCOPED_TRACE("topic " + std::to_string(topic) + ", question " + std::to_string(q));
            if (q > 1) s.key(VTERM_KEY_ENTER);  // leaves the previous result prompt
            ASSERT_TRUE(s.waitFor([&] {
                return s.row(21).find("Строку выбирать") != std::string::npos && pointerShown(s);
            })) << s.dump();
            const std::string expected =
                "Тема " + std::to_string(topic) + ", вопрос " + std::to_string(drawn[q - 1]) + ".";
            ASSERT_TRUE(screenHas(s, expected)) << "expected " << expected << "\n" << s.dump();
            auto rows = answerRows(s);
            ASSERT_EQ(rows.size(), 2u) << s.dump();
            for (const auto& [r, text] : rows) {
                if (text.starts_with("верно") == answersRight) s.key(VTERM_KEY_RIGHT);
                s.key(VTERM_KEY_DOWN);
            }
            s.key(VTERM_KEY_ENTER);
            ASSERT_TRUE(s.waitForRow(21, "Вы ответили на  " + std::to_string(q) + " вопросов.")) << s.dump();
            asked = q;
        }
    }

    // From the last result prompt: the final rating (its sign or blank
    // first), the supervisor's code, the exit.
    void finish(const std::string& surname, const std::string& rating) {
        PtySession& s = session;
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRow(10, "    Ваш окончательный рейтинг, " + surname)) << s.dump();
        EXPECT_TRUE(s.waitForRow(11, std::string(19, ' ') + " = " + rating + "%")) << s.dump();
        s.escape();
        s.type(supervisorCode);
        ASSERT_TRUE(s.waitForRow(15, "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc")) << s.dump();
        s.escape();
        auto status = s.waitExit();
        ASSERT_TRUE(status) << s.dump();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
        EXPECT_EQ(s.errorOutput(), "");
    }
};

// A folder for the working files of several sessions, removed at the end.
struct SharedFolder {
    fs::path path = fs::temp_directory_path() / ("testoria-lab-" + std::to_string(::getpid()));
    SharedFolder() { fs::remove_all(path); }
    ~SharedFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(path, ec))
            if (entry.path().filename().string().starts_with("TFILE-")) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
};

// The one file of `now` that is not in `before`.
fs::path newFile(const std::vector<fs::path>& before, const std::vector<fs::path>& now) {
    for (const auto& f : now)
        if (std::find(before.begin(), before.end(), f) == before.end()) return f;
    return {};
}

TEST(LabOfOneAccount, TwoStationsEachAskTheirOwnDrawnQuestionsAndEndWithTheirOwnRating) {
    SharedFolder work;
    fs::path content = fs::temp_directory_path() / ("testoria-lab-content-" + std::to_string(::getpid()));
    fs::create_directories(content);
    for (const auto& [name, bytes] : labContent()) std::ofstream(content / name, std::ios::binary) << bytes;
    Launch launch;
    launch.contentDirectory = content;
    launch.workingFolder = work.path;

    // The first student chooses the first topic and answers a third of it.
    Station first(launch, 1, true);
    goToFirstQuestion(first.session, U"иванов", 1);
    ASSERT_EQ(work.files().size(), 1u);
    const fs::path firstFile = work.files()[0];
    const std::string firstWorking = bytesOf(firstFile);
    first.drawn = recordsIn(firstWorking);
    ASSERT_EQ(first.drawn.size(), static_cast<std::size_t>(questionsPerTest));
    EXPECT_GT(firstWorking.size(), 64u * 1024u);
    first.answerUpTo(4);

    // The second chooses the second topic meanwhile, and answers a third.
    Station second(launch, 2, false);
    auto before = work.files();
    goToFirstQuestion(second.session, U"петров", 2);
    ASSERT_EQ(work.files().size(), 2u);
    const fs::path secondFile = newFile(before, work.files());
    const std::string secondWorking = bytesOf(secondFile);
    second.drawn = recordsIn(secondWorking);
    ASSERT_EQ(second.drawn.size(), static_cast<std::size_t>(questionsPerTest));
    EXPECT_GT(secondWorking.size(), 64u * 1024u);
    EXPECT_EQ(bytesOf(firstFile), firstWorking) << "the second station's choice changed the first's file";
    second.answerUpTo(4);

    // The first finishes with every answer right and ends the program.
    first.answerUpTo(questionsPerTest);
    first.finish("ИВАНОВ", " 100");
    EXPECT_FALSE(fs::exists(firstFile));
    EXPECT_EQ(bytesOf(secondFile), secondWorking) << "the first station's exit touched the second's file";

    // The second finishes with every answer wrong.
    second.answerUpTo(questionsPerTest);
    second.finish("ПЕТРОВ", "-100");
    EXPECT_TRUE(work.files().empty());

    std::string protocol = bytesOf(content / "PROTOCOL.QZ");
    auto firstEnd = protocol.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos) << protocol;
    EXPECT_TRUE(cp866ToUtf8(protocol.substr(0, firstEnd)).ends_with("/ИВАНОВ/101ФИЗ 100/"));
    EXPECT_TRUE(protocol.ends_with("\r\n"));
    EXPECT_TRUE(cp866ToUtf8(protocol.substr(firstEnd + 2, protocol.size() - firstEnd - 4))
                    .ends_with("/ПЕТРОВ/101ФИЗ-100/"));
    std::error_code ec;
    fs::remove_all(content, ec);
}

TEST(LabOfOneAccount, AKilledStationsFileIsRemovedByTheNextStartAndALiveOnesIsNot) {
    SharedFolder work;
    Launch launch = Launch::onCopyOfExamples();  // the visits write records
    launch.workingFolder = work.path;

    PtySession killed(launch);
    goToFirstQuestion(killed);
    ASSERT_EQ(work.files().size(), 1u);
    const fs::path killedFile = work.files()[0];
    PtySession live(launch);
    goToFirstQuestion(live, U"петров", 2);
    ASSERT_EQ(work.files().size(), 2u);
    const fs::path liveFile = newFile({killedFile}, work.files());

    killed.signal(SIGKILL);
    auto status = killed.waitExit();
    ASSERT_TRUE(status && WIFSIGNALED(*status));
    EXPECT_TRUE(fs::exists(killedFile)) << "a station killed with SIGKILL cannot clean up";

    // The next station to start looks at the folder before its title screen.
    PtySession next(launch);
    startAtTitle(next);
    EXPECT_EQ(work.files(), std::vector<fs::path>{liveFile});

    // The live station goes on with its test.
    live.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(live.waitForRow(21, "Вы ответили на  1 вопросов.")) << live.dump();
    EXPECT_EQ(work.files(), std::vector<fs::path>{liveFile});
}

TEST(LabOfOneAccount, AStationThatCrashesTakesItsWorkingFileWithIt) {
    SharedFolder work;
    Launch launch = Launch::onCopyOfExamples();  // the visits write records
    launch.workingFolder = work.path;
    PtySession s(launch);
    goToFirstQuestion(s);
    ASSERT_EQ(work.files().size(), 1u);
    s.signal(SIGABRT);
    auto status = s.waitExit();
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGABRT) << s.dump();
    EXPECT_TRUE(work.files().empty());
    expectTerminalRestored(s);
}

TEST(LabOfOneAccount, AnUnusableWorkingFolderGivesWayToAPrivateOneNamedAtTheExit) {
    SharedFolder work;
    fs::create_directories(work.path / "elsewhere");
    fs::create_directory_symlink(work.path / "elsewhere", work.path / "link");
    Launch launch = Launch::onCopyOfExamples();
    launch.workingFolder = work.path / "link";
    PtySession s(launch);
    goToFirstQuestion(s);
    EXPECT_TRUE(fs::is_empty(work.path / "elsewhere"));
    s.signal(SIGTERM);
    auto status = s.waitExit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
    EXPECT_EQ(s.errorOutput(),
              "testoria: the working files were kept in a private folder, as the working folder " +
                  (work.path / "link").string() + " cannot be used: it is a symbolic link\n");
}

}  // namespace
}  // namespace testoria::terminal

// A Moodle XML bank made into a topic by the real program (--import xml) and
// taken as a test on a real (pseudo-)terminal: the texts a student reads are
// the plain text of the bank's HTML, every entity decoded, and the answers
// that Moodle counts right are the ones the station counts right.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "pty_session.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

const std::string bank = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
  <question type="category"><category><text>$course$/top/Физика/Кинематика</text></category></question>
  <question type="multichoice">
    <questiontext format="html"><text><![CDATA[<p>Что изучает <b>&laquo;кинематика&raquo;</b>&nbsp;&mdash; раздел механики?</p>]]></text></questiontext>
    <single>true</single>
    <answer fraction="100" format="html"><text><![CDATA[<p>Движение тел без учёта его причин</p>]]></text></answer>
    <answer fraction="0"><text>Причины движения &amp; силы</text></answer>
    <answer fraction="0" format="plain_text"><text>Равновесие тел &lt;статика&gt;</text></answer>
  </question>
  <question type="multichoice">
    <questiontext format="html"><text>Какие из единиц &#8212; единицы скорости?</text></questiontext>
    <single>false</single>
    <answer fraction="50"><text>м/с</text></answer>
    <answer fraction="50"><text>км/ч</text></answer>
    <answer fraction="-100"><text>Н</text></answer>
  </question>
  <question type="truefalse">
    <questiontext format="html"><text>&lt;p&gt;Ускорение всегда направлено по скорости.&lt;/p&gt;</text></questiontext>
    <answer fraction="0"><text>true</text></answer>
    <answer fraction="100"><text>false</text></answer>
  </question>
  <question type="essay"><questiontext><text>Опишите опыт Галилея.</text></questiontext></question>
</quiz>
)";

// Each question as the student reads it: its text on row 5 (&nbsp; is the
// no-break space code page 866 has), and its answers (text -> counted right).
struct Shown {
    std::string text;
    std::map<std::string, bool> answers;
};
const std::vector<Shown> expected{
    {"  Что изучает \"кинематика\"\u00a0- раздел механики?",
     {{"Движение тел без учёта его причин", true},
      {"Причины движения & силы", false},
      {"Равновесие тел <статика>", false}}},
    {"  Какие из единиц - единицы скорости?", {{"м/с", true}, {"км/ч", true}, {"Н", false}}},
    {"  Ускорение всегда направлено по скорости.", {{"Верно", false}, {"Неверно", true}}},
};

std::string cellsFrom(const PtySession& s, int row, int from) {
    std::string out;
    for (int c = from; c <= 80; ++c) out += s.cell(row, c).text;
    return out.substr(0, out.find_last_not_of(' ') + 1);
}

// Runs the program as a teacher would; its exit status, standard error in `err`.
int runProgram(const std::vector<std::string>& args, const fs::path& errFile) {
    pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::FILE* err = std::freopen(errFile.c_str(), "w", stderr);
        if (!err) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ImportedBankOnTheTerminal, AMoodleXmlTopicIsAskedAndRatedAsTheBankMeansIt) {
    Launch launch = Launch::onCopyOfExamples();
    // Three questions a test, the examples' code.
    launch.content = std::map<std::string, std::string>{{"CONFIG.QZ", "1\r\n3\r\n1\r\n30\r\n123\r\n0\r\n"}};
    int importStatus = -1;
    std::string importErrors;
    launch.prepare = [&](const fs::path& dir) {
        std::ofstream(dir / "bank.xml", std::ios::binary) << bank;
        importStatus = runProgram({TESTORIA_BINARY, "--import", "xml", (dir / "bank.xml").string(), "--out",
                                   (dir / "11.QZ").string(), "--force"},
                                  dir / "import.txt");
        importErrors = bytesOf(dir / "import.txt");
    };
    PtySession s(launch);
    ASSERT_EQ(importStatus, 0) << importErrors;
    EXPECT_TRUE(importErrors.ends_with("written 3 of 4; 1 true/false converted; 1 essay skipped (line 23)\n"))
        << importErrors;

    goToFirstQuestion(s);
    std::set<std::string> asked;
    for (int q = 1; q <= 3; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        ASSERT_TRUE(waitForPointer(s)) << s.dump();
        const Shown* question = nullptr;
        for (const auto& e : expected)
            if (s.row(5) == e.text) question = &e;
        ASSERT_NE(question, nullptr) << s.dump();
        asked.insert(question->text);
        // The answer rows: the "-" of an answer in column 4.
        std::vector<std::pair<int, std::string>> rows;
        std::set<std::string> texts, meant;
        for (int r = 6; r <= 18; ++r)
            if (s.cell(r, 4).text == "-") {
                rows.emplace_back(r, cellsFrom(s, r, 5));
                texts.insert(rows.back().second);
            }
        for (const auto& [text, right] : question->answers) meant.insert(text);
        ASSERT_EQ(texts, meant) << s.dump();
        // The right answers marked: Right marks, Down moves.
        for (const auto& [r, text] : rows) {
            if (question->answers.at(text)) s.key(VTERM_KEY_RIGHT);
            s.key(VTERM_KEY_DOWN);
        }
        ASSERT_TRUE(s.waitFor([&] {
            for (const auto& [r, text] : rows)
                if ((s.cell(r, 3).text == "√") != question->answers.at(text)) return false;
            return true;
        })) << s.dump();
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRow(21, "Вы ответили на  " + std::to_string(q) + " вопросов.")) << s.dump();
        EXPECT_NE(s.row(21).find("Ваш рейтинг = 100%"), std::string::npos) << s.dump();
        s.key(VTERM_KEY_ENTER);
    }
    EXPECT_EQ(asked.size(), 3u);
    ASSERT_TRUE(s.waitForRow(10, "    Ваш окончательный рейтинг, ИВАНОВ")) << s.dump();
    EXPECT_TRUE(s.waitForRow(11, "=  100%")) << s.dump();
    EXPECT_EQ(s.errorOutput(), "");
}

}  // namespace
}  // namespace testoria::terminal

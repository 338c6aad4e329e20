// A whole visit on a real (pseudo-)terminal, typed as a student would on a
// keyboard left in Latin mode: the registration in Cyrillic capitals, every
// question of the test answered by reading it off the screen, the final
// rating, the supervisor's code, the exit, and what the visit leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pty_session.h"
#include "station_checks.h"
#include "text/cp866.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

// The examples' CONFIG.QZ: five questions a test, code 123.
constexpr int questionsPerTest = 5;
const std::u32string supervisorCode = U"123";

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The answers of every question of a topic file: answer text -> correct.
using Answers = std::map<std::string, bool>;
std::vector<Answers> questionsOf(const fs::path& topicFile) {
    std::vector<Answers> questions;
    std::string bytes = bytesOf(topicFile);
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = cp866ToUtf8(bytes.substr(at, end - at));
        at = end + 2;
        if (line.starts_with("*"))
            questions.emplace_back();
        else if (!questions.empty() && (line.starts_with("$") || line.starts_with("?")))
            questions.back()[line.substr(1)] = line[0] == '$';
    }
    return questions;
}

// Columns from..80 of a row, trailing blanks cut.
std::string cellsFrom(const PtySession& s, int row, int from) {
    std::string out;
    for (int c = from; c <= 80; ++c) out += s.cell(row, c).text;
    return out.substr(0, out.find_last_not_of(' ') + 1);
}

// The answer lines on the screen: rows with the "-" of an answer in column 4.
std::vector<std::pair<int, std::string>> answerRows(const PtySession& s) {
    std::vector<std::pair<int, std::string>> rows;
    for (int r = 5; r <= 18; ++r)
        if (s.cell(r, 1).text == " " && s.cell(r, 3).text == " " && s.cell(r, 4).text == "-")
            rows.emplace_back(r, cellsFrom(s, r, 5));
    return rows;
}

bool pointerShown(const PtySession& s) {
    for (int r = 5; r <= 18; ++r)
        if (s.cell(r, 2).text == "→") return true;
    return false;
}

bool screenHas(const PtySession& s, const std::string& text) {
    return s.dump().find(text) != std::string::npos;
}

TEST(WholeVisitOnTheTerminal, TypedOnALatinKeyboardAndAnsweredFromTheScreen) {
    Launch launch;
    launch.copyExamples = true;  // the visit writes PROTOCOL.QZ
    PtySession s(launch);
    const auto questions = questionsOf(s.contentDir() / "11.QZ");
    ASSERT_GE(questions.size(), static_cast<std::size_t>(questionsPerTest));

    startAtTitle(s);
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(14, "Все ясно ?")) << s.dump();
    s.key(VTERM_KEY_ENTER);

    // The keys of the Russian layout, typed in Latin mode.
    ASSERT_TRUE(s.waitForRow(10, "Ваша фамилия?")) << s.dump();
    s.type(U"bdfyjd");
    ASSERT_TRUE(s.waitForRow(10, "Ваша фамилия?  ИВАНОВ")) << s.dump();
    // The cursor moves after the letters are drawn: wait for it too.
    EXPECT_TRUE(s.waitFor([&] {
        return s.cursor() == std::pair{10, 45};
    })) << s.cursor().first
        << "," << s.cursor().second;
    EXPECT_TRUE(s.cursorVisible());
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(10, "Номер группы?")) << s.dump();
    enterLine(s, U"101");
    ASSERT_TRUE(s.waitForRow(10, "Факультет?")) << s.dump();
    s.type(U"abpbxtcrbq");
    ASSERT_TRUE(s.waitForRow(10, "Факультет?     ФИЗИЧЕСКИЙ")) << s.dump();
    s.key(VTERM_KEY_ENTER);

    ASSERT_TRUE(s.waitFor([&] { return screenHas(s, "БЛОКА ТЕМ"); })) << s.dump();
    chooseTopic(s);

    // Every question but the last answered right; the last left unmarked:
    // (4 x 100 + 0) / 5 = 80.
    for (int q = 1; q <= questionsPerTest; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        ASSERT_TRUE(s.waitFor([&] { return pointerShown(s); })) << s.dump();
        auto rows = answerRows(s);
        ASSERT_FALSE(rows.empty()) << s.dump();
        std::set<std::string> shown;
        for (const auto& [r, text] : rows) shown.insert(text);
        const Answers* record = nullptr;
        for (const auto& answers : questions) {
            std::set<std::string> texts;
            for (const auto& [text, correct] : answers) texts.insert(text);
            if (texts == shown) record = &answers;
        }
        ASSERT_NE(record, nullptr) << "no question of 11.QZ has these answers\n" << s.dump();

        if (q < questionsPerTest) {
            // The pointer starts on the first answer; Right marks, Down moves.
            for (const auto& [r, text] : rows) {
                if (record->at(text)) s.key(VTERM_KEY_RIGHT);
                s.key(VTERM_KEY_DOWN);
            }
            ASSERT_TRUE(s.waitFor([&] {
                for (const auto& [r, text] : rows)
                    if ((s.cell(r, 3).text == "√") != record->at(text)) return false;
                return true;
            })) << s.dump();
        }
        s.key(VTERM_KEY_ENTER);
        ASSERT_TRUE(s.waitForRow(21, "Вы ответили на  " + std::to_string(q) + " вопросов.")) << s.dump();
        // The correct answers blink in column 4 now.
        for (const auto& [r, text] : rows) {
            EXPECT_EQ(s.cell(r, 4).text, record->at(text) ? "√" : " ") << text;
            if (record->at(text)) {
                EXPECT_TRUE(s.cell(r, 4).blink) << text;
            }
        }
        const int rating = q < questionsPerTest ? 100 : 80;
        EXPECT_NE(s.row(21).find("Ваш рейтинг = " + std::to_string(rating) + "%"), std::string::npos)
            << s.dump();
        s.key(VTERM_KEY_ENTER);
    }

    ASSERT_TRUE(s.waitForRow(10, "    Ваш окончательный рейтинг, ИВАНОВ")) << s.dump();
    // The screen may reach the terminal in more than one piece.
    EXPECT_TRUE(s.waitForRow(11, "=")) << s.dump();
    EXPECT_EQ(s.row(11), std::string(19, ' ') + " =  80%");
    // A student's keys do not unlock it; a wrong code neither.
    s.type(U"123");
    s.key(VTERM_KEY_ENTER);
    s.escape();
    s.type(U"124");
    s.type(U"c", VTERM_MOD_CTRL);
    ASSERT_TRUE(supervisorUnlocks(s, supervisorCode, 5)) << s.dump();
    EXPECT_EQ(s.row(15), std::string(19, ' ') + "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc");
    EXPECT_TRUE(s.running());
    s.escape();

    auto status = s.waitExit();
    ASSERT_TRUE(status) << s.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << s.dump();
    expectTerminalRestored(s);
    EXPECT_EQ(s.errorOutput(), "");
    EXPECT_TRUE(s.workingFiles().empty());

    // One record, in CP866 with CR LF: date, time, registration, rating.
    const std::string protocol = bytesOf(s.contentDir() / "PROTOCOL.QZ");
    EXPECT_TRUE(protocol.ends_with("\r\n"));
    std::string line = cp866ToUtf8(protocol.substr(0, protocol.size() - 2));
    EXPECT_EQ(protocol.find("\r\n"), protocol.size() - 2);
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"((0[1-9]|1[0-2])-[0-3][0-9]-20[0-9]{2}[0-2][0-9]:[0-5][0-9]:[0-5][0-9])"
                         "/ИВАНОВ/101ФИЗИЧЕСКИЙ 80/")))
        << line;
}

}  // namespace
}  // namespace testoria::terminal

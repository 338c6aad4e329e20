// The results journal over whole visits on the virtual console: its rows
// match what the screens showed, a test ended early and a test interrupted
// by a hang-up each leave their end row, and a journal that cannot be
// written changes nothing of the visit.
#include "results/journal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"
#include "main/run_station.h"
#include "results/protocol.h"
#include "support/content_test_dir.h"
#include "support/lock_holder.h"
#include "support/visit_keys.h"
#include "text/cp866.h"
#include "text/csv.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// Three questions with answers of both kinds, each answer's text its own.
constexpr const char* topicFile =
    "3\r\nПроверочная тема\r\nвводная строка\r\n"
    "*1\r\nПервый вопрос\r\n$альфа\r\n?бета\r\n$гамма\r\n"
    "*2\r\n#1Второй вопрос\r\n?дельта\r\n$эпсилон\r\n"
    "*3\r\nТретий вопрос\r\n$дзета\r\n?эта\r\n"
    "*\r\n";
const std::vector<std::vector<std::string>> answerTexts = {
    {"альфа", "бета", "гамма"}, {"дельта", "эпсилон"}, {"дзета", "эта"}};

using Row = std::vector<std::string>;

struct JournalVisit {
    ContentDir content;
    VirtualConsole console{content.path(), content.work()};
    Station st{console};

    JournalVisit() {
        content.write("CONFIG.QZ", "1\r\n3\r\n1\r\n30\r\nABC\r\n0\r\n");
        content.write("CATALOG.QZ", "1 Проверка\r\n#\r\n1 Проверочная тема\r\n#\r\n");
        content.write("11.QZ", topicFile);
    }
    fs::path journalPath() const { return content.path() / journalFileName; }

    // The journal's rows after its header line, each split into its fields.
    std::vector<Row> rows() const {
        std::string text = ContentDir::readBytes(journalPath());
        std::vector<Row> rows;
        std::size_t pos = 0;
        bool header = true;
        while (pos < text.size()) {
            auto end = text.find("\r\n", pos);
            EXPECT_NE(end, std::string::npos) << "a row without CR LF";
            if (end == std::string::npos) break;
            std::string line = text.substr(pos, end - pos);
            pos = end + 2;
            if (header) {
                EXPECT_EQ(line + "\r\n", journalHeaderLine());
                header = false;
                continue;
            }
            std::vector<std::string_view> fields;
            EXPECT_TRUE(splitCsvLine(line.data(), line.data() + line.size(), fields)) << line;
            EXPECT_EQ(fields.size(), static_cast<std::size_t>(journalColumnCount)) << line;
            rows.emplace_back(fields.begin(), fields.end());
        }
        return rows;
    }
    std::string protocol() const {
        return cp866ToUtf8(ContentDir::readBytes(content.path() / "PROTOCOL.QZ"));
    }

    void arrive() {
        visit::registerStudent(console);
        visit::chooseTopic(console);
    }
    // Marks the answers on the given rows (1 the topmost), then Enter.
    void answer(const std::vector<int>& rows, std::string_view resultKey = "\r") {
        int at = 1;
        for (int r : rows) {
            for (; at < r; ++at) console.press(keys::down, 0.5);
            console.press(keys::right, 0.5);
        }
        console.press(keys::enter, 0.5);
        if (!resultKey.empty()) console.type(resultKey, 1);
    }
};

// The rating of one question from its row's key and marks, as the station rates.
int scoreOf(const Row& r) {
    const std::string &key = r[keyColumn], &marks = r[marksColumn];
    int match = 0, marked = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        marked += marks[i] == '1';
        match += (marks[i] == '1') == (key[i] == '$');
    }
    if (marked == 0) return 0;
    const int n = static_cast<int>(key.size());
    return static_cast<int>(std::lround(100.0 * (2 * match - n) / n));
}

// "12-21-198714:05:09/ИВАНОВ/101ФИЗ 67/": the rating at its end.
std::string protocolRating(const std::string& record) {
    auto end = record.rfind('/');
    auto start = record.find_last_not_of("-0123456789", end - 1) + 1;
    if (record[start - 1] == '-') --start;
    return record.substr(start, end - start);
}

// A station stopped while it holds the protocol's and the journal's locks
// (a student's SIGSTOP at the wrong moment) for a minute: the visit goes on
// at once, the final screen says the result is not yet written, and the next
// start appends the record and the rows, in order, after one header.
TEST(Journal, AStalledLockDelaysTheRecordsAndLosesNothing) {
    JournalVisit v;
    v.console.files().setLockWait({std::chrono::milliseconds(200), std::chrono::milliseconds(50)});
    LockHolder protocolHolder(v.content.path() / protocolFileName), journalHolder(v.journalPath());
    ASSERT_TRUE(protocolHolder.held() && journalHolder.held());
    v.arrive();
    v.answer({1});
    v.answer({2});
    v.answer({1});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(mainCycle(v.st), ScriptEnded);  // on the final screen
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30);
    EXPECT_EQ(v.console.row(13), "    Результат ещё не записан в протокол: файл занят другой станцией.");
    EXPECT_EQ(v.console.row(14), "    Он сохранён и будет дописан, как только файл освободится.");
    EXPECT_EQ(v.protocol(), "");
    EXPECT_EQ(ContentDir::readBytes(v.journalPath()), "");
    EXPECT_EQ(v.console.files().keptCount(protocolFileName), 1);
    EXPECT_EQ(v.console.files().keptCount(journalFileName), 4);

    protocolHolder.release();
    journalHolder.release();
    VirtualConsole next(v.content.path(), v.content.work());
    Station st(next);
    next.type("x");
    EXPECT_THROW(mainCycle(st), ScriptEnded);  // the next student's title screen, then the rules
    auto rows = v.rows();                      // one header, checked by rows()
    ASSERT_EQ(rows.size(), 4u);
    const std::string record = ContentDir::readBytes(v.content.path() / protocolFileName);
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << v.protocol();
    EXPECT_NE(v.protocol().find("/ИВАНОВ/101ФИЗ"), std::string::npos) << v.protocol();
    EXPECT_EQ(protocolRating(v.protocol()), rows[3][ratingColumn]);
    for (int q = 0; q < 3; ++q) EXPECT_EQ(rows[q][questionColumn], std::to_string(q + 1));
    EXPECT_EQ(rows[3][kindColumn], "end");
    EXPECT_EQ(rows[3][protocolColumn], "yes");
    EXPECT_EQ(next.files().keptCount(protocolFileName), 0);
    EXPECT_EQ(next.files().keptCount(journalFileName), 0);
}

TEST(Journal, AWholeVisitRowByRow) {
    JournalVisit v;
    v.arrive();
    v.answer({1});
    v.answer({1, 2});
    v.answer({});
    EXPECT_THROW(mainCycle(v.st), ScriptEnded);  // on the final screen

    auto rows = v.rows();
    ASSERT_EQ(rows.size(), 4u);
    const std::string keys[] = {"$?$", "?$", "$?"};
    const std::string wordings[] = {"Первый вопрос", "Второй вопрос", "Третий вопрос"};
    for (int q = 0; q < 3; ++q) {
        const Row& r = rows[q];
        SCOPED_TRACE("question " + std::to_string(q + 1));
        EXPECT_EQ(r[kindColumn], "question");
        EXPECT_EQ(r[testColumn], rows[3][testColumn]);
        EXPECT_EQ(r[questionColumn], std::to_string(q + 1));
        EXPECT_EQ(r[recordColumn], std::to_string(q + 1));
        EXPECT_EQ(r[wordingColumn], wordings[q]);
        EXPECT_EQ(r[keyColumn], keys[q]);
        // The answers' texts in the file's order, whatever order they were shown in.
        for (int a = 0; a < journalMostAnswers; ++a)
            EXPECT_EQ(r[firstAnswerTextColumn + a],
                      a < static_cast<int>(answerTexts[q].size()) ? answerTexts[q][a] : "")
                << "answer " << a + 1;
        EXPECT_EQ(r[scoreColumn], std::to_string(scoreOf(r)));
        EXPECT_EQ(r[timedOutColumn], "no");
        EXPECT_EQ(r[surnameColumn], "ИВАНОВ");
        EXPECT_EQ(r[groupColumn], "101");
        EXPECT_EQ(r[facultyColumn], "ФИЗ");
        EXPECT_EQ(r[blockColumn], "1");
        EXPECT_EQ(r[topicColumn], "1");
        EXPECT_EQ(r[topicFileColumn], "11.QZ");
        EXPECT_EQ(r[topicTitleColumn], "Проверочная тема");
        EXPECT_TRUE(r[timeColumn].starts_with("1987-12-21T14:")) << r[timeColumn];
        EXPECT_TRUE(r[timeColumn].ends_with("+00:00")) << r[timeColumn];
        EXPECT_GE(std::stod(r[secondsColumn]), 0.0);
    }
    // What was marked: the answer on row 1; the answers on rows 1 and 2; none.
    auto markedPlaces = [](const Row& r) {
        std::string places;
        for (std::size_t i = 0; i < r[marksColumn].size(); ++i)
            if (r[marksColumn][i] == '1') places += r[placesColumn][i];
        std::sort(places.begin(), places.end());
        return places;
    };
    EXPECT_EQ(markedPlaces(rows[0]), "1");
    EXPECT_EQ(markedPlaces(rows[1]), "12");
    EXPECT_EQ(markedPlaces(rows[2]), "");
    const Row& end = rows[3];
    EXPECT_EQ(end[kindColumn], "end");
    EXPECT_EQ(end[endingColumn], "finished");
    EXPECT_EQ(end[askedColumn], "3");
    EXPECT_EQ(end[protocolColumn], "yes");
    EXPECT_EQ(end[ratingColumn], protocolRating(v.protocol()));
    EXPECT_EQ(v.console.row(11), "                    = " +
                                     std::string(end[ratingColumn][0] == '-' ? "" : " ") + end[ratingColumn] +
                                     "%");
}

// The question row is on disk when the result prompt shows, and tells each
// answer's correctness, mark and place as the checked screen shows them.
TEST(Journal, AQuestionRowMatchesItsCheckedScreen) {
    JournalVisit v;
    v.console.setHorizonSeconds(5);  // the script ends on the first result prompt
    v.arrive();
    v.answer({2, 3}, "");
    EXPECT_THROW(mainCycle(v.st), ScriptEnded);

    auto rows = v.rows();
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    const int firstRow = v.st.state.question.firstAnswerRow;
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("answer " + std::to_string(k + 1));
        const int row = firstRow + (r[placesColumn][k] - '1');
        EXPECT_EQ(v.console.cells(row, 3, 3), r[marksColumn][k] == '1' ? "√" : " ");
        EXPECT_EQ(v.console.cells(row, 4, 4), r[keyColumn][k] == '$' ? "√" : " ");
        EXPECT_EQ(v.console.row(row).substr(v.console.row(row).find(answerTexts[0][k])), answerTexts[0][k]);
    }
    EXPECT_NE(v.console.row(21).find("Ваш рейтинг =" + std::string(r[scoreColumn][0] == '-' ? "" : " ") +
                                     r[scoreColumn] + "%"),
              std::string::npos)
        << v.console.row(21);
}

TEST(Journal, ATestEndedEarlyByTheSupervisor) {
    JournalVisit v;
    v.arrive();
    v.answer({1}, "\x1b");  // Esc on the first result prompt
    v.console.type("ABC", 1);
    EXPECT_THROW(mainCycle(v.st), ScriptEnded);  // on the final screen
    auto rows = v.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][endingColumn], "supervisor");
    EXPECT_EQ(rows[1][askedColumn], "1");
    EXPECT_EQ(rows[1][ratingColumn], rows[0][scoreColumn]);
    EXPECT_EQ(rows[1][ratingColumn], protocolRating(v.protocol()));
    EXPECT_EQ(rows[1][protocolColumn], "yes");
}

// The hang-up reaches the station in a wait, as the end of the script does
// here; main then stops the station as it does for the signal.
TEST(Journal, AHangUpMidTestWritesTheInterruptedRow) {
    JournalVisit v;
    v.console.setHorizonSeconds(5);
    v.arrive();
    v.answer({1});
    v.answer({1, 2}, "");  // the line drops on the second result prompt
    EXPECT_THROW(mainCycle(v.st), ScriptEnded);
    stopStation(v.st, TestEnding::hangUp);

    auto rows = v.rows();
    ASSERT_EQ(rows.size(), 3u);
    const Row& end = rows[2];
    EXPECT_EQ(end[kindColumn], "end");
    EXPECT_EQ(end[testColumn], rows[0][testColumn]);
    EXPECT_EQ(end[endingColumn], "hangup");
    EXPECT_EQ(end[askedColumn], "2");
    const int average = static_cast<int>(
        std::lround((std::stoi(rows[0][scoreColumn]) + std::stoi(rows[1][scoreColumn])) / 2.0));
    EXPECT_NEAR(std::stoi(end[ratingColumn]), average, 1);  // halves go to the even neighbour
    EXPECT_EQ(end[protocolColumn], "no");
    EXPECT_FALSE(fs::exists(v.content.path() / "PROTOCOL.QZ"));  // finished tests only
    // Stopped again (the signal twice): no second end row.
    stopStation(v.st, TestEnding::terminated);
    EXPECT_EQ(v.rows().size(), 3u);
}

TEST(Journal, AJournalThatCannotBeWrittenChangesNothingOfTheVisit) {
    auto visit = [](JournalVisit& v) {
        v.arrive();
        v.answer({1});
        v.answer({1, 2});
        v.answer({2});
        EXPECT_THROW(mainCycle(v.st), ScriptEnded);
    };
    JournalVisit writable, readOnly;
    ContentDir::writeBytes(readOnly.journalPath(), "");
    fs::permissions(readOnly.journalPath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    visit(writable);
    visit(readOnly);
    EXPECT_EQ(ContentDir::readBytes(readOnly.journalPath()), "");
    EXPECT_EQ(writable.rows().size(), 4u);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(readOnly.console.row(r), writable.console.row(r)) << r;
    EXPECT_EQ(readOnly.console.bells(), writable.console.bells());
    EXPECT_EQ(readOnly.console.tones().size(), writable.console.tones().size());
    EXPECT_EQ(readOnly.console.now(), writable.console.now());
    EXPECT_EQ(readOnly.protocol(), writable.protocol());
    EXPECT_EQ(readOnly.st.state.protocolProblem, "");
}

}  // namespace
}  // namespace testoria

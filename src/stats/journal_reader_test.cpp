#include "stats/journal_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/content_test_dir.h"
#include "support/journal_rows.h"

namespace testoria {
namespace {

struct ReaderTest : ::testing::Test {
    ContentDir dir;
    JournalTestRows rows;
    std::ostringstream err;
    std::vector<std::string> tests;  // the test id of each row handed on

    JournalReading read(const std::string& bytes, JournalReadOptions options = {}) {
        ContentDir::writeBytes(dir.path() / journalFileName, bytes);
        options.errors = &err;
        options.displayName = journalFileName;
        auto r = readJournal(dir.path() / journalFileName, options,
                             [&](const JournalRow& row) { tests.emplace_back(row[testColumn]); });
        EXPECT_TRUE(r);
        return r ? *r : JournalReading{};
    }
};

TEST_F(ReaderTest, RowsAndTheirFigures) {
    std::string journal =
        journalHeaderLine() + rows.question("A", 2, 17, "$?$", "101", 100) + rows.end("A", 2, 55);
    ContentDir::writeBytes(dir.path() / journalFileName, journal);
    std::vector<JournalRow> seen;
    std::vector<std::string> wordings;
    readJournal(dir.path() / journalFileName, {}, [&](const JournalRow& r) {
        seen.push_back(r);
        wordings.emplace_back(r[wordingColumn]);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].isEnd);
    EXPECT_EQ(seen[0].question, 2);
    EXPECT_EQ(seen[0].record, 17);
    EXPECT_EQ(seen[0].answerCount, 3);
    EXPECT_EQ(seen[0].keyBits, 0b101u);
    EXPECT_EQ(seen[0].markBits, 0b101u);
    EXPECT_EQ(seen[0].score, 100);
    EXPECT_DOUBLE_EQ(seen[0].seconds, 12.5);
    EXPECT_EQ(wordings[0], "Вопрос 17");
    EXPECT_TRUE(seen[1].isEnd);
    EXPECT_EQ(seen[1].ending, TestEnding::finished);
    EXPECT_EQ(seen[1].asked, 2);
    EXPECT_EQ(seen[1].rating, 55);
    EXPECT_TRUE(seen[1].protocolWritten);
}

TEST_F(ReaderTest, QuotedFieldsComeBackAsWritten) {
    JournalTestRows odd = rows;
    odd.topicTitle = "Тема, \"кавычки\" и запятые";
    odd.group = " 9А ";
    std::vector<std::string> titles, groups;
    ContentDir::writeBytes(dir.path() / journalFileName, odd.end("A", 0, 0));
    readJournal(dir.path() / journalFileName, {}, [&](const JournalRow& r) {
        titles.emplace_back(r[topicTitleColumn]);
        groups.emplace_back(r[groupColumn]);
    });
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], odd.topicTitle);
    EXPECT_EQ(groups[0], odd.group);
}

// A title or a group a spreadsheet would run is written with a ' in front;
// the reader hands back the text the station had.
TEST_F(ReaderTest, FormulaTextsComeBackWithoutTheirMark) {
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"=1+2", "@A1"},
        {"=HYPERLINK(\"http://example.org\",\"x\")", "-9А"},
        {"'цитата'", "+1"},
        {"-", "-12"}};
    for (const auto& [title, group] : texts) {
        JournalTestRows odd = rows;
        odd.topicTitle = title;
        odd.group = group;
        const std::string line = odd.end("A", 0, 0);
        EXPECT_TRUE(line.find(",=") == std::string::npos && line.find(",@") == std::string::npos &&
                    line.find(",\"=") == std::string::npos)
            << line;
        std::vector<std::string> titles, groups;
        ContentDir::writeBytes(dir.path() / journalFileName, line);
        readJournal(dir.path() / journalFileName, {}, [&](const JournalRow& r) {
            titles.emplace_back(r[topicTitleColumn]);
            groups.emplace_back(r[groupColumn]);
        });
        ASSERT_EQ(titles.size(), 1u) << line;
        EXPECT_EQ(titles[0], title);
        EXPECT_EQ(groups[0], group);
    }
}

TEST_F(ReaderTest, MalformedLinesAreNamedAndLeftOut) {
    std::string good = rows.end("G", 1, 10);
    std::string q = rows.question("Q", 1, 1, "$?", "10", 100);
    auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        return line.replace(line.find(from), from.size(), to);
    };
    struct Case {
        std::string line;
        const char* why;
    } cases[] = {
        {good.substr(0, good.size() / 2) + "\r\n", "where a row has 24"},  // torn
        {"garbage\r\n", "where a row has 24"},
        {replaced(good, "finished", "\"fin\"ished"), "a quote out of place"},
        {replaced(good, "finished", "\"finished"), "a quote out of place"},
        {replaced(good, "finished", "exploded"), "an unknown ending"},
        {replaced(good, ",10,yes", ",101,yes"), "the rating is not -100 to 100"},
        {replaced(good, ",yes", ",maybe"), "protocol is neither yes nor no"},
        {replaced(q, "$?,10", "$?,1"), "key, marks and places differ in length"},
        {replaced(q, "$?,10", "$x,10"), "the key holds something other than $ and ?"},
        {replaced(q, "$?,10,12", "$?,10,11"), "the places are not each answer's own row"},
        {replaced(q, ",100,12.5", ",-101,12.5"), "the score is not -100 to 100"},
        {replaced(q, "12.5", "soon"), "the seconds are not a number"},
        {replaced(q, "question,Q", "question,"), "no test id"},
        {replaced(q, "question,Q", "answer,Q"), "neither a question row nor an end row"},
        {replaced(q, "Вопрос", "Во\x1b[2Jпрос"), "a control character in the line"},
    };
    for (const auto& c : cases) {
        err.str("");
        tests.clear();
        std::string journal = good;
        journal += c.line;
        journal += good;
        auto r = read(journal);
        EXPECT_EQ(r.rows, 2) << c.why;
        EXPECT_EQ(r.leftOut, 1) << c.why;
        EXPECT_NE(err.str().find("JOURNAL.CSV:2: "), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.why), std::string::npos) << err.str();
    }
}

TEST_F(ReaderTest, HeadersEmptyLinesAndALastLineWithoutItsEnd) {
    std::string last = rows.end("C", 1, 0);
    last.resize(last.size() - 2);
    auto r = read(journalHeaderLine() + rows.end("A", 1, 0) + "\r\n" + journalHeaderLine() +
                  rows.end("B", 1, 0) + last);
    EXPECT_EQ(r.lines, 6);
    EXPECT_EQ(r.leftOut, 0);
    EXPECT_EQ(tests, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(err.str(), "");
}

TEST_F(ReaderTest, ALineTooLongIsLeftOutAndTheRestRead) {
    std::string huge = "question," + std::string(200000, 'x') + "\r\n";
    auto r = read(rows.end("A", 1, 0) + huge + rows.end("B", 1, 0));
    EXPECT_EQ(r.leftOut, 1);
    EXPECT_EQ(tests, (std::vector<std::string>{"A", "B"}));
    EXPECT_NE(err.str().find("JOURNAL.CSV:2: a line too long"), std::string::npos) << err.str();
}

TEST_F(ReaderTest, RowsAcrossManyBlocksAreAllRead) {
    std::string journal;
    for (int i = 0; i < 20000; ++i) journal += rows.question("T" + std::to_string(i), 1, 1, "$?", "10", 100);
    auto r = read(journal);
    EXPECT_EQ(r.rows, 20000);
    EXPECT_EQ(r.leftOut, 0);
    EXPECT_EQ(tests.back(), "T19999");
}

TEST_F(ReaderTest, EndRowsOnlyPassesOverQuestions) {
    auto r = read(rows.question("A", 1, 1, "$?", "10", 100) + rows.end("A", 1, 100), {.endRowsOnly = true});
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(tests, std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace testoria

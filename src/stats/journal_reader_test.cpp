/*
 * Writes journals as raw bytes into a test directory, reads them back with readJournal and
 * compares the rows, counts and messages. JournalTestRows builds well-formed rows, and the tests
 * bend a copy of it, or the text it gives, into the shape they need. The fixture's read() gathers
 * the test ids in tests and the messages in err and clears neither, so a test that reads more than
 * once has to clear them itself. The last test holds reading on threads against reading on one.
 */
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

    // Replaces the journal with these bytes and reads it. The caller's errors and displayName are
    // overwritten, so messages land in err. A failed read is reported and gives an empty
    // JournalReading, so the test can go on without touching an empty optional.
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
    // The wording is copied into a string during the call; of the rows kept in seen only the plain
    // figures are checked later, so the test needs no promise on how long a row's text lives.
    readJournal(dir.path() / journalFileName, {}, [&](const JournalRow& r) {
        seen.push_back(r);
        wordings.emplace_back(r[wordingColumn]);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].isEnd);
    EXPECT_EQ(seen[0].question, 2);
    EXPECT_EQ(seen[0].record, 17);
    EXPECT_EQ(seen[0].answerCount, 3);
    // Answer i + 1 is bit i: the key "$?$" and the marks "101" both set bits 0 and 2.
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

// A journal begun before the answers' texts were kept: its rows end at
// protocol and still read, beside rows that carry the texts.
TEST_F(ReaderTest, RowsWithAndWithoutTheAnswersTexts) {
    // Drops the line end, cuts one field for each answer's text by erasing from the last comma,
    // and puts the line end back. It suits only rows whose last fields hold no comma; a text such
    // as "Скорость, м/с" would be cut in the middle.
    auto oldShape = [](std::string line) {
        line.resize(line.size() - 2);
        for (int i = 0; i < journalMostAnswers; ++i) line.erase(line.rfind(','));
        return line + "\r\n";
    };
    JournalTestRows worded = rows;
    worded.answerTexts = {"Скорость, м/с", "\"Ускорение\""};
    std::string journal = oldShape(rows.question("A", 1, 7, "$?", "10", 100)) +
                          oldShape(rows.end("A", 1, 100)) + worded.question("B", 1, 7, "$?", "01", -100) +
                          worded.end("B", 1, -100);
    ContentDir::writeBytes(dir.path() / journalFileName, journal);
    std::vector<std::vector<std::string>> texts;
    auto r = readJournal(dir.path() / journalFileName, {.errors = &err}, [&](const JournalRow& row) {
        texts.emplace_back();
        // Both ends are included, so journalMostAnswers texts are gathered from each row; an old
        // row lacks these fields and has to give them as empty.
        for (int c = firstAnswerTextColumn; c <= lastAnswerTextColumn; ++c)
            texts.back().emplace_back(row.field[c]);
    });
    ASSERT_TRUE(r);
    // A row that ends at protocol is short but not malformed, so it is not counted as left out.
    EXPECT_EQ(r->leftOut, 0) << err.str();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], std::vector<std::string>(journalMostAnswers));
    EXPECT_EQ(texts[1], std::vector<std::string>(journalMostAnswers));
    std::vector<std::string> expected(journalMostAnswers);
    expected[0] = "Скорость, м/с";
    expected[1] = "\"Ускорение\"";
    EXPECT_EQ(texts[2], expected);
    EXPECT_EQ(texts[3], std::vector<std::string>(journalMostAnswers));
}

TEST_F(ReaderTest, QuotedFieldsComeBackAsWritten) {
    JournalTestRows odd = rows;
    odd.topicTitle = "Тема, \"кавычки\" и запятые";
    // The spaces at both ends must survive: the reader may not trim a field.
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
    // The third title starts with an apostrophe of its own, which must not be taken for the mark
    // and lost. The last pair has a lone minus and a negative number, which have to come back as
    // they were too.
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
    // Changes the first match only. When from is not in the line, find gives npos and replace
    // throws, so a change in the rows JournalTestRows writes stops the test rather than leaving a
    // case unbroken.
    auto replaced = [](std::string line, const std::string& from, const std::string& to) {
        return line.replace(line.find(from), from.size(), to);
    };
    struct Case {
        // Several cases step just over a limit: 101 is one above the highest rating, -101 one
        // below the lowest score, marks cut from "10" to "1" are shorter than the key "$?", and
        // the places "11" name one row twice.
        std::string line;
        const char* why;
    } cases[] = {
        {good.substr(0, good.size() / 2) + "\r\n", "where a row has 33"},  // torn
        {"garbage\r\n", "where a row has 33"},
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
        // Both outlive a case, and a message left from the one before could satisfy the searches
        // below.
        err.str("");
        tests.clear();
        // The bad line stands between two good rows, so the counts show that reading picks up
        // again after it.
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
    // Six lines: header, A, an empty one, header, B, and C without its end. All count as lines,
    // but only the three end rows reach the callback, and nothing is reported for the others.
    EXPECT_EQ(r.lines, 6);
    EXPECT_EQ(r.leftOut, 0);
    EXPECT_EQ(tests, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(err.str(), "");
}

TEST_F(ReaderTest, ALineTooLongIsLeftOutAndTheRestRead) {
    std::string huge = "question," + std::string(200000, 'x') + "\r\n";
    auto r = read(rows.end("A", 1, 0) + huge + rows.end("B", 1, 0));
    // The whole line counts once, however long it is, and B after it is read as usual.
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

// Read on several threads in small blocks, a journal gives the same rows,
// in the same order, and the same messages with the same line numbers as
// read on one: lines that cross a block's end, a line too long that spans
// several blocks, malformed and empty lines, a header in the middle, a last
// line without its end.
TEST_F(ReaderTest, ReadOnThreadsAsOnOne) {
    std::string journal = journalHeaderLine();
    for (int i = 0; i < 300; ++i) {
        const std::string id = "T" + std::to_string(i);
        journal += rows.question(id, 1, 1 + i % 7, "$?", i % 2 ? "10" : "01", i % 2 ? 100 : -100);
        // Added for i = 0, 37 and so on to 296, which makes the nine broken lines counted below.
        if (i % 37 == 0) journal += "question,broken\r\n";
        if (i % 53 == 0) journal += "\r\n" + journalHeaderLine();
        if (i % 41 == 0) {  // a row ended by a lone CR, then one by LF alone
            // The first copy loses only its LF and so ends in CR; the second loses both and gets
            // LF alone. Both are good rows, and leftOut below does not count them.
            std::string row = rows.end("cr" + std::to_string(i), 0, 0);
            journal += row.substr(0, row.size() - 1) + row.substr(0, row.size() - 2) + "\n";
        }
        if (i == 150) journal += "question," + std::string(3 * 64 * 1024, 'x') + "\r\n";
        journal += rows.end(id, 1, i % 2 ? 100 : -100);
    }
    journal += rows.end("last", 0, 0).substr(0, 40);  // torn, and without a line end
    ContentDir::writeBytes(dir.path() / journalFileName, journal);
    struct Seen {
        std::vector<std::string> rows;
        std::string messages;
        JournalReading reading;
    };
    auto readWith = [&](unsigned threads, std::size_t block) {
        Seen seen;
        std::ostringstream messages;
        JournalReadOptions options{.errors = &messages, .displayName = journalFileName};
        options.threads = threads;
        options.blockBytes = block;
        auto r = readJournal(dir.path() / journalFileName, options, [&](const JournalRow& row) {
            // For i = 3 this gives "T3/4 10" and "T3/end 100", so a lost or misplaced row shows up
            // in the list.
            seen.rows.push_back(
                std::string(row[testColumn]) +
                (row.isEnd ? "/end " + std::to_string(row.rating)
                           : "/" + std::to_string(row.record) + " " + std::string(row[marksColumn])));
        });
        EXPECT_TRUE(r);
        if (r) seen.reading = *r;
        seen.messages = messages.str();
        return seen;
    };
    const Seen one = readWith(1, 0);
    EXPECT_EQ(one.reading.leftOut, 11);  // nine broken, the long one, the torn last
    for (unsigned threads : {2u, 5u})
        for (std::size_t block : {std::size_t{997}, std::size_t{4096}, std::size_t{1} << 20}) {
            const Seen many = readWith(threads, block);
            EXPECT_EQ(many.rows, one.rows) << threads << " threads, blocks of " << block;
            EXPECT_EQ(many.messages, one.messages) << threads << " threads, blocks of " << block;
            EXPECT_EQ(many.reading.lines, one.reading.lines);
            EXPECT_EQ(many.reading.rows, one.reading.rows);
            // computeStatistics hands this count to its second pass as byteLimit, so it must not
            // depend on the threads or the blocks.
            EXPECT_EQ(many.reading.bytes, one.reading.bytes);
        }
}

}  // namespace
}  // namespace testoria

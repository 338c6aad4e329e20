#include "banks/topic_from_bank.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace testoria {
namespace {

BankQuestion question(std::vector<std::string> text, std::vector<BankAnswer> answers, long line = 0) {
    BankQuestion q;
    q.text = std::move(text);
    q.answers = std::move(answers);
    q.line = line;
    return q;
}

TEST(TopicFromBank, RecordsAsTheStationReadsThem) {
    TopicFileText file = topicFromBank(
        "Кинематика",
        {question({"Что изучает кинематика?"}, {{"Движение", true}, {"Причины", false}}),
         question({}, {{"только ответ", false}}), question({"Строка 1", "$5 - это цена"}, {{"да", true}})});
    EXPECT_EQ(file.bytes, utf8ToCp866("3\r\nКинематика\r\n"
                                      "*1\r\n#1Что изучает кинематика?\r\n$Движение\r\n?Причины\r\n"
                                      "*2\r\n?только ответ\r\n"
                                      "*3\r\nСтрока 1\r\n $5 - это цена\r\n$да\r\n"
                                      "*\r\n"));
    EXPECT_EQ(file.questions, 3);
    EXPECT_TRUE(file.notes.empty());
}

TEST(TopicFromBank, LongTextsWrapAndLongAnswersAreCut) {
    std::string word = "слово ";
    std::string text;
    for (int i = 0; i < 30; ++i) text += word;  // 180 characters
    std::string longWord(100, 'x');
    TopicFileText file =
        topicFromBank(std::string(80, 'T'), {question({text, longWord}, {{std::string(80, 'a'), true}}, 7)});
    const std::string& topic = file.bytes;
    EXPECT_EQ(topic.substr(0, topic.find("*1")), "1\r\n" + std::string(75, 'T') + "\r\n");
    std::vector<std::string> lines;
    for (std::size_t pos = topic.find("*1"); pos < topic.size();) {
        auto end = topic.find("\r\n", pos);
        lines.push_back(topic.substr(pos, end - pos));
        pos = end + 2;
    }
    // *1, three lines of words, the long word in two, the answer, the closing line.
    ASSERT_EQ(lines.size(), 8u) << topic;
    std::string joined;
    for (std::size_t i = 1; i <= 3; ++i) {
        EXPECT_LE(lines[i].size(), 78u);
        joined += lines[i] + " ";
    }
    EXPECT_EQ(joined, utf8ToCp866(text));
    EXPECT_EQ(lines[4], std::string(78, 'x'));
    EXPECT_EQ(lines[5], std::string(22, 'x'));
    EXPECT_EQ(lines[6], "$" + std::string(74, 'a'));
    // The cut said once for the question, the title, and the cut that gives
    // the correct answer away, loudly at the end.
    ASSERT_EQ(file.notes.size(), 3u);
    EXPECT_EQ(file.notes[0].line, 7);
    EXPECT_NE(file.notes[0].what.find("gives them away"), std::string::npos) << file.notes[0].what;
    EXPECT_EQ(file.notes[1].line, 0);
    EXPECT_NE(file.notes[1].what.find("title"), std::string::npos) << file.notes[1].what;
    EXPECT_EQ(
        file.notes[2].what,
        "the cuts fall on 1 of 1 correct answers but on only 0 of 0 wrong ones: a student learns to pick "
        "the cut answer; shorten the correct answers to 74 characters");
}

TEST(TopicFromBank, LinesAndBlanksStayAsTheBankHasThem) {
    // Code-like text: runs of blanks and its own line breaks are kept; only a
    // line longer than a row is broken, at its last blank that fits.
    std::string row(70, 'c');
    TopicFileText file = topicFromBank(
        "T",
        {question({"if (a  ==  b)", "    return;", row + " tail of it", "*star", "#hash"}, {{"a", true}})});
    EXPECT_EQ(file.bytes, "1\r\nT\r\n*1\r\nif (a  ==  b)\r\n    return;\r\n" + row +
                              " tail of\r\nit\r\n *star\r\n "
                              "#hash\r\n$a\r\n*\r\n");
    EXPECT_TRUE(file.notes.empty());
    // A break inside a run of blanks drops the whole run: no row begins with
    // a blank the text did not begin with (the export trims it, and the
    // topic would come back from Moodle changed).
    std::string wide(76, 'w');
    TopicFileText broken = topicFromBank("T", {question({wide + "     next"}, {{"a", true}})});
    EXPECT_EQ(broken.bytes, "1\r\nT\r\n*1\r\n" + wide + "\r\nnext\r\n$a\r\n*\r\n");
}

TEST(TopicFromBank, ARowThatWouldBeginWithAMarkLosesNoCharacter) {
    // A word longer than a row, cut where a mark follows: the next row is
    // shown a column further on, and the cut falls a character earlier.
    std::string word = std::string(78, 'x') + "*" + std::string(76, 'y') + "$z";
    TopicFileText file = topicFromBank("T", {question({"Q", word}, {{"a", true}})});
    EXPECT_EQ(file.bytes, "1\r\nT\r\n*1\r\nQ\r\n" + std::string(78, 'x') + "\r\n *" + std::string(76, 'y') +
                              "\r\n $z\r\n$a\r\n*\r\n");
}

TEST(TopicFromBank, CutsAreSaidOncePerQuestionAndLoudlyWhenTheyFallOnCorrectAnswers) {
    std::string longer(80, 'x');
    // Two questions, each with one long wrong and one long correct answer:
    // the cuts fall evenly, one note each, no warning at the end.
    TopicFileText even =
        topicFromBank("T", {question({"Q1"}, {{longer, true}, {longer, false}, {longer, false}}, 1),
                            question({"Q2"}, {{longer, true}, {"short", false}}, 5)});
    ASSERT_EQ(even.notes.size(), 2u);
    EXPECT_EQ(even.notes[0].what, "3 answers are longer than the 74 characters a row shows and are cut");
    EXPECT_EQ(even.notes[0].line, 1);
    EXPECT_NE(even.notes[1].what.find("gives them away"), std::string::npos);
    EXPECT_EQ(even.notes[1].line, 5);
    // Only the correct ones cut: the warning that the cut gives them away.
    TopicFileText cue =
        topicFromBank("T", {question({"Q1"}, {{longer, true}, {"a", false}}, 1),
                            question({"Q2"}, {{longer, true}, {"b", false}, {"c", false}}, 5)});
    ASSERT_EQ(cue.notes.size(), 3u);
    EXPECT_NE(cue.notes[2].what.find("the cuts fall on 2 of 2 correct answers but on only 0 of 3 wrong"),
              std::string::npos)
        << cue.notes[2].what;
}

TEST(TopicFromBank, AnUnbrokenWordOfAMegabyteIsCutIntoRows) {
    // A megabyte without a blank: rows of 78, as many as it takes.
    std::string word(1 << 20, 'w');
    TopicFileText file = topicFromBank("T", {question({word}, {{"a", true}})});
    std::size_t rows = (word.size() + 77) / 78;
    EXPECT_EQ(file.bytes.size(), std::string("1\r\nT\r\n*1\r\n").size() + word.size() + rows * 2 +
                                     std::string("$a\r\n*\r\n").size());
}

TEST(TopicFromBank, TooManyAnswersSkipTheQuestion) {
    std::vector<BankAnswer> ten(10, {"ответ", false});
    ten[0].correct = true;
    TopicFileText file = topicFromBank("T", {question({"Q1"}, ten, 3), question({"Q2"}, {{"a", true}}, 9)});
    EXPECT_EQ(file.questions, 1);
    EXPECT_EQ(file.bytes, "1\r\nT\r\n*1\r\n#1Q2\r\n$a\r\n*\r\n");
    ASSERT_EQ(file.notes.size(), 1u);
    EXPECT_EQ(file.notes[0].line, 3);
    EXPECT_NE(file.notes[0].what.find("10 answers"), std::string::npos) << file.notes[0].what;
}

TEST(TopicFromBank, CharactersTheCodePageLacks) {
    struct Case {
        const char* utf8;
        const char* cp866AsUtf8;
        bool noted;
    };
    for (const auto& c :
         std::initializer_list<Case>{{"«Ёлка» — это „ель“…", "\"Ёлка\" - это \"ель\"...", false},
                                     {"таб\tи\x01управляющий", "таб и управляющий", false},
                                     {"знак €", "знак ?", true},
                                     {"смайл 😀", "смайл ?", true}}) {
        std::string lost;
        EXPECT_EQ(cp866ToUtf8(cp866For(c.utf8, lost)), c.cp866AsUtf8) << c.utf8;
        EXPECT_EQ(!lost.empty(), c.noted) << c.utf8;
        TopicFileText file = topicFromBank("T", {question({c.utf8}, {{"a", true}}, 4)});
        EXPECT_EQ(file.notes.size(), c.noted ? 1u : 0u) << c.utf8;
    }
}

}  // namespace
}  // namespace testoria

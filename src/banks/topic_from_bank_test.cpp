#include "banks/topic_from_bank.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace testoria {
namespace {

BankQuestion question(std::vector<std::string> text, std::vector<BankAnswer> answers, long line = 0) {
    return {std::move(text), std::move(answers), line, {}};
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
    ASSERT_EQ(file.notes.size(), 2u);
    EXPECT_EQ(file.notes[0].line, 7);
    EXPECT_NE(file.notes[0].what.find("74"), std::string::npos) << file.notes[0].what;
    EXPECT_EQ(file.notes[1].line, 0);  // the title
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

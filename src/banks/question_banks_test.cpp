#include "banks/question_banks.h"

#include <gtest/gtest.h>

#include <sstream>

#include "banks/bank_from_topic.h"
#include "banks/gift_reader.h"
#include "support/bank_fixtures.h"
#include "support/check_fixtures.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = 0;
    std::string out, err;
};

Outcome import(const BankImport& request) {
    std::ostringstream out, err;
    Outcome r;
    r.status = runImport(request, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

Outcome exportGift(const BankExport& request) {
    std::ostringstream out, err;
    Outcome r;
    r.status = runExport(request, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Questions as "text | +correct -wrong ..." lines.
std::string shown(const Bank& bank) {
    std::string out;
    for (const auto& q : bank.questions) {
        for (const auto& t : q.text) out += t + " ";
        out += "|";
        for (const auto& a : q.answers) out += std::string(" ") + (a.correct ? "+" : "-") + a.text;
        out += "\n";
    }
    return out;
}

TEST(QuestionBanks, ExportWritesEveryWordingAsAQuestionOfItsOwn) {
    ContentDir dir;
    dir.write("11.QZ", fixtures::topic);
    Outcome r = exportGift({dir.path() / "11.QZ", std::nullopt});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "// Questions of 11.QZ, written by testoria\n"
              "$CATEGORY: Кинематика\n"
              "\n"
              "// question 1\n"
              "::1::Что изучает кинематика? {\n"
              "\t=Движение тел без учёта его причин\n"
              "\t~Причины движения тел\n"
              "\t~Равновесие тел\n"
              "}\n"
              "\n"
              "// question 2, wording 2: the station shows one of wordings 2 to 3 at random\n"
              "::2::Какова единица скорости? {\n"
              "\t=метр в секунду\n"
              "\t~метр\n"
              "}\n"
              "\n"
              "// question 2, wording 3: the station shows one of wordings 2 to 3 at random\n"
              "::3::В чём измеряют скорость? {\n"
              "\t=метр в секунду\n"
              "\t~метр\n"
              "}\n"
              "\n"
              "// question 3\n"
              "::4::Ускорение - это {\n"
              "\t~скорость тела\n"
              "\t=изменение скорости за единицу времени\n"
              "}\n"
              "\n");
    EXPECT_EQ(r.err, "4 questions written\n");
}

TEST(QuestionBanks, ExportThenImportGivesTheSameQuestionsAndAnswers) {
    ContentDir dir;
    // The worked example, a multiple response question with two of four
    // correct, one with three of five, marks to escape, a long text, texts
    // that begin with a format's name.
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "длинный текст вопроса ";
    dir.write("11.QZ", fixtures::topicHead + fixtures::question1 + fixtures::question2 + fixtures::question3 +
                           "*4\r\nКакие единицы - единицы скорости {м/с}?\r\n$метр в секунду\r\n?метр\r\n"
                           "$километр в час\r\n?час\r\n"
                           "*5\r\n" +
                           longText +
                           "\r\n$a = b\r\n$c ~ d\r\n$e # f\r\n?g: h\r\n?%i\r\n"
                           // Texts that begin like a GIFT format mark.
                           "*6\r\n[html] в начале\r\n$[html]<b>j</b>\r\n?[markdown]*k*\r\n*\r\n");
    Outcome exported = exportGift({dir.path() / "11.QZ", dir.path() / "bank.gift"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "");
    std::string gift = ContentDir::readBytes(dir.path() / "bank.gift");
    EXPECT_NE(gift.find("\t~%50%метр в секунду\n\t~%-50%метр\n"), std::string::npos) << gift;
    EXPECT_NE(gift.find("\t~%33.33333%a \\= b\n\t~%33.33333%c \\~ d\n\t~%33.33333%e \\# f\n\t~%-50%g\\: h\n"
                        "\t~%-50%%i\n"),
              std::string::npos)
        << gift;
    EXPECT_NE(gift.find("\\{м/с\\}"), std::string::npos) << gift;

    ContentDir again;
    Outcome imported =
        import({BankFormat::gift, dir.path() / "bank.gift", again.path() / "11.QZ", std::nullopt});
    ASSERT_EQ(imported.status, 0) << imported.err;
    Bank before = bankFromTopic(dir.path(), "11.QZ"), after = bankFromTopic(again.path(), "11.QZ");
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(shown(after), shown(before));
    EXPECT_EQ(after.questions.size(), 7u);  // the group of two wordings gives two
    EXPECT_TRUE(after.notes.empty());
}

TEST(QuestionBanks, ImportWritesToStandardOutputAndReplacesTheOutputFileWhole) {
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "bank.gift", "::a::Q{=yes ~no}\n");
    Outcome toOut = import({BankFormat::gift, dir.path() / "bank.gift", std::nullopt, "Тема"});
    EXPECT_EQ(toOut.status, 0);
    EXPECT_EQ(toOut.out, utf8ToCp866("1\r\nТема\r\n*1\r\n#1Q\r\n$yes\r\n?no\r\n*\r\n"));
    EXPECT_EQ(toOut.err, "1 question written\n");

    dir.write("11.QZ", fixtures::topic);
    Outcome toFile = import({BankFormat::gift, dir.path() / "bank.gift", dir.path() / "11.QZ", std::nullopt});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "11.QZ"), "1\r\nbank\r\n*1\r\n#1Q\r\n$yes\r\n?no\r\n*\r\n");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("11.QZ.")) << entry.path();
}

TEST(QuestionBanks, WhatCannotBeImportedIsNamedWithItsLine) {
    ContentDir dir;
    struct Case {
        const char* name;
        BankFormat format;
        std::string bytes;
        int status;
        std::string err;  // what standard error begins with, after the file's name
        bool written;
    };
    for (const auto& c : std::vector<Case>{
             {"SkippedKindIsAWarning", BankFormat::gift, "Q{=a ~b}\n\nTF{TRUE}\n", 0,
              ":3: warning: a true/false question", true},
             {"MalformedIsAnError", BankFormat::gift, "Q{=a ~b}\n\nQ{=a ~b\n", 1,
              ":3: error: the answers opened with {", true},
             {"NotUtf8", BankFormat::gift, "Q{=a ~b}\n\nВопрос{=\xE4\xE0 ~b}\n", 1,
              ":3: error: the file is not UTF-8", false},
             {"NothingToWrite", BankFormat::aiken, "Q\nA. a\n", 1, ":1: error: the question ends", false},
         }) {
        fs::path input = dir.path() / "bank.txt", output = dir.path() / "out.QZ";
        fs::remove(output);
        ContentDir::writeBytes(input, c.bytes);
        Outcome r = import({c.format, input, output, std::nullopt});
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.err.starts_with(input.string() + c.err)) << c.name << ": " << r.err;
        EXPECT_EQ(fs::exists(output), c.written) << c.name;
    }
    Outcome missing = import({BankFormat::gift, dir.path() / "none.gift", std::nullopt, std::nullopt});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("testoria: cannot read ")) << missing.err;
    Outcome directory = import({BankFormat::gift, dir.path(), std::nullopt, std::nullopt});
    EXPECT_EQ(directory.status, 1);
    Outcome noTopic = exportGift({dir.path() / "99.QZ", std::nullopt});
    EXPECT_EQ(noTopic.status, 1);
    EXPECT_EQ(noTopic.out, "");
}

}  // namespace
}  // namespace testoria

/*
 * Checks the GIFT reader from outside: small texts go in, and the resulting Bank is compared as
 * short strings that show question lines, correct and wrong answers, and notes. A table covers
 * formats, escapes, kinds and refusals; separate tests cover translated notes, categories with
 * line numbers, and input cut into pieces. The writer is used once, to see that a category name
 * survives being written and read again.
 */
#include "banks/gift_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/gift_writer.h"
#include "support/teacher_language.h"

namespace testoria {
namespace {

// A question as "text line/text line: +correct -wrong ...".
std::string shown(const BankQuestion& q) {
    // Text lines are joined by "/" and the answers keep their order, so a lost line or a swapped
    // answer changes the string.
    std::string out;
    for (std::size_t i = 0; i < q.text.size(); ++i) out += (i ? "/" : "") + q.text[i];
    out += ":";
    for (const auto& a : q.answers) out += std::string(" ") + (a.correct ? "+" : "-") + a.text;
    return out;
}

// A note as "line error|warning first words of what".
std::string shown(const BankNote& n) {
    return std::to_string(n.line) + (n.error ? " error " : " warning ") + n.what;
}

// One row of the table: a whole GIFT file and what must come of it, both lists in file order.
struct Case {
    const char* name;
    std::string gift;
    std::vector<std::string> questions;
    std::vector<std::string> notes;  // each the start of a note's text
};

// Each row is read into a bank of its own. In MultipleResponseWeights the positive weights 50,
// 33.33333 and 16.66667 make 100, so the question is taken, with c at -100 and d at 0 wrong. In
// the row after the next the first two questions add up to 200 and 60 and are refused; the third
// has only b above zero, at 100, and is kept.
TEST(GiftReader, QuestionsAnswersAndNotes) {
    for (const auto& c : std::vector<Case>{
             {"Plain", "Q?{=a ~b ~c}", {"Q?: +a -b -c"}, {}},
             {"NameCommentsCategoryAndLines",
              "// a comment\n$CATEGORY: $course$/top/Физика/Кинематика\n\n::Q1:: What is\n  speed? {\n"
              "// inside\n=metre per second\n~metre\n}\n",
              {"What is/  speed?: +metre per second -metre"},
              {}},
             {"Escapes",
              "2 \\= 2\\: yes \\{x\\} \\# \\~ \\\\ \\n next {=a\\~b ~c\\=d ~e\\#f}",
              {"2 = 2: yes {x} # ~ \\/ next: +a~b -c=d -e#f"},
              {}},
             {"Feedback", "Q{=a#right ~b # wrong ####general feedback}", {"Q: +a -b"}, {}},
             {"MultipleResponseWeights",
              "Q{~%50%a ~%-100%c ~%0%d ~%33.33333%f ~%+16.66667%g}",
              {"Q: +a -c -d +f +g"},
              {}},
             {"WeightsThatDoNotMakeTheWholeMoodleRefuses",
              "Q{~%100%a ~%100%b ~%-50%c}\n\nQ{~%30%a ~%30%b ~%-50%c}\n\nQ{~%-50%a ~%100%b ~%-50%c}",
              {"Q: -a +b -c"},
              {"1 error the weights of the right answers add up to 200%, not 100%",
               "3 error the weights of the right answers add up to 60%, not 100%"}},
             {"Formats",
              "[html]<p>What is <b>x</b> &amp; y&lt;z?</p>{=[html]<i>a</i> ~b}\n\n[markdown]M{=a ~b}\n\n"
              "::n::[moodle]N{=a ~b}\n\n[plain]<b>P</b>{=a ~b}",
              {"What is x & y<z?: +a -b", "M: +a -b", "N: +a -b", "<b>P</b>: +a -b"},
              {}},
             {"MissingWord",
              "Grant is {~buried =entombed ~living} in Grant's tomb.",
              {"Grant is _____ in Grant's tomb.: -buried +entombed -living"},
              {}},
             {"LinesEndedByALoneCr",
              "Q1{=a ~b}\r\rQ2 over\rtwo lines{~a =b}\r",
              {"Q1: +a -b", "Q2 over/two lines: -a +b"},
              {}},
             {"CrLfAndByteOrderMark",
              "\xEF\xBB\xBFQ1{=a ~b}\r\n\r\nQ2{~a =b}\r\n",
              {"Q1: +a -b", "Q2: -a +b"},
              {}},
             {"TrueFalseBecomesTwoAnswers",
              "TF{T}\n\nTF2{FALSE#no#yes}\n\nВерно ли?{TRUE}",
              {"TF: +True -False", "TF2: -True +False", "Верно ли?: +Верно -Неверно"},
              {}},
             {"OtherKindsSkippedAtTheirLines",
              "Short{=a =b}\n\nNum{#3:1}\n\nMatch{=a -> b =c -> d}\n\nEssay{}\n\n"
              "A description\n\nMC{=a ~b}",
              {"MC: +a -b"},
              {"1 warning a question of the kind short answer", "3 warning a question of the kind numerical",
               "5 warning a question of the kind matching", "7 warning a question of the kind essay",
               "9 warning a question of the kind description"}},
             {"PartialCreditInASingleAnswerQuestion",
              "Q{\n~wrong\n~%50%half\n=full\n}",
              {"Q: -wrong -half +full"},
              {"3 warning the answer \"half\" is worth 50% in Moodle, but the station has no partial credit "
               "and counts it wrong: a student who picks it scores -33%"}},
             {"CategoriesStandingTogether",
              "$CATEGORY: $course$/top/Раздел\n$CATEGORY: $course$/top/Раздел/Тема\n::Вопрос 39::Q{=a ~b}",
              {"Q: +a -b"},
              {}},
             {"QuestionsWithoutABlankLineBetween",
              "Q1{=a ~b}\nQ2{=a ~b}\nQ3{=a ~b}\n\nGood{=a ~b}",
              {"Good: +a -b"},
              {"1 error 3 questions stand here without a blank line between them (lines 1 to 3)"}},
             {"WeightsMoodleRefuses",
              "Q{~%33%a ~%67%b}\n\nQ{~%33.33333%a ~%66.66667%b}",
              {"Q: +a +b"},
              {"1 error the weight 33 is not one of Moodle's grades"}},
             {"Entities",
              "[html]&laquo;Ёлка&raquo; &mdash; &#8212; &nbsp;x{=&lt;a&gt; ~b}\n\nУ &laquo;нас&raquo;{=a ~b}",
              {"«Ёлка» — — \u00a0x: +<a> -b", "У «нас»: +a -b"},
              {}},
             {"NothingButComments", "// only\n//comments\n\n\n", {}, {}},
         }) {
        Bank bank = readGift(c.gift);
        std::vector<std::string> questions, notes;
        for (const auto& q : bank.questions) questions.push_back(shown(q));
        EXPECT_EQ(questions, c.questions) << c.name;
        // Stops the test on a mismatch, because the loop below indexes bank.notes by the expected
        // count; the first note is printed to show what went wrong.
        ASSERT_EQ(bank.notes.size(), c.notes.size())
            << c.name << ": " << (bank.notes.empty() ? "" : shown(bank.notes[0]));
        // Only the beginning is compared, so a row need not repeat a long message to its end.
        for (std::size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_TRUE(shown(bank.notes[i]).starts_with(c.notes[i]))
                << c.name << ": " << shown(bank.notes[i]);
    }
}

// Under a Russian locale every note is Russian: a message the catalog lacks
// shows here as English.
TEST(GiftReader, EveryNoteInTheTeachersLanguage) {
    // Set up before reading, since the messages are translated while the notes are made.
    TeacherLanguage language("ru_RU.UTF-8");
    if (!language.available()) GTEST_SKIP() << "ru_RU.UTF-8 is missing and cannot be made here";
    const std::string gift =
        "TF{T}\n\nShort{=a =b}\n\nNum{#3:1}\n\nMatch{=a -> b =c -> d}\n\nEssay{}\n\nA description\n\n"
        "Q{=a ~b\n\n::name Q{=a ~b}\n\nQ{=a {~b}\n\nQ{a ~b =c}\n\nQ{~%x%a =b}\n\nQ{= ~b}\n\nQ} =a\n\n"
        "Q{=a}{=b}\n";
    const Bank bank = readGift(gift);
    // Every question but the first draws a note: five kinds that are skipped and eight refusals,
    // 13 in all. Without this check an empty list would pass the loop below.
    EXPECT_GE(bank.notes.size(), 13u);
    for (const auto& n : bank.notes) EXPECT_EQ(englishIn(n.what), "") << n.what;
}

TEST(GiftReader, CategoryGivesTheTitleAndQuestionsTheirLines) {
    Bank bank =
        readGift("$CATEGORY: $course$/top/Физика/Кинематика\n\n// c\n\n::a::Q1{=x ~y}\n\n\nQ2\n{=x ~y}\n");
    EXPECT_EQ(bank.title, "Кинематика");
    ASSERT_EQ(bank.questions.size(), 2u);
    EXPECT_EQ(bank.questions[0].line, 5);
    EXPECT_EQ(bank.questions[1].line, 8);
    EXPECT_EQ(readGift("$CATEGORY: Оптика // волны\n\nQ{=a ~b}").title, "Оптика / волны");
    // Backslashes in a category's name are the name's own, and come back as written.
    const Bank slashes = readGift("$CATEGORY: $course$/top/A\\\\B \\: C\\\n\nQ{=a ~b}");
    // In the file the name is A, two backslashes, B, a blank, a backslash with a colon, a blank, C
    // and a last backslash. None of them may be taken as an escape.
    EXPECT_EQ(slashes.title, "A\\\\B \\: C\\");
    // Goes through the writer too: if one side escaped the name and the other did not, the titles
    // would differ.
    EXPECT_EQ(readGift(writeGift(slashes, "t").text).title, slashes.title);
}

TEST(GiftReader, PiecesOfAnySizeReadAsTheWhole) {
    // Holds what a cut can split: a byte-order mark of three bytes, CR LF pairs and Cyrillic
    // letters of two bytes.
    const std::string gift =
        "\xEF\xBB\xBF$CATEGORY: Тема\r\n\r\n::1::Вопрос\r\nпродолжение {\r\n=да\r\n~нет\r\n}\r\n\r\nQ{T}";
    Bank whole = readGift(gift);
    // Size 1 splits every one of these; the larger sizes put the cuts in other places.
    for (std::size_t size : {1u, 2u, 3u, 7u}) {
        Bank bank;
        BankCollector collector(bank);
        GiftReader reader(collector);
        // substr shortens the last piece by itself when fewer than size bytes are left.
        for (std::size_t at = 0; at < gift.size(); at += size)
            reader.feed(std::string_view(gift).substr(at, size));
        // "Q{T}" has no line end after it, so it arrives only here.
        reader.finish();
        // Must stop on a mismatch, as the loop reads both banks by the same index.
        ASSERT_EQ(bank.questions.size(), whole.questions.size()) << size;
        for (std::size_t i = 0; i < bank.questions.size(); ++i) {
            EXPECT_EQ(shown(bank.questions[i]), shown(whole.questions[i])) << size;
            EXPECT_EQ(bank.questions[i].line, whole.questions[i].line) << size;
        }
        EXPECT_EQ(bank.title, "Тема");
    }
    // Ties the whole reading to a known result; otherwise both ways could be wrong alike and still
    // agree.
    EXPECT_EQ(shown(whole.questions.at(0)), "Вопрос/продолжение: +да -нет");
}

}  // namespace
}  // namespace testoria

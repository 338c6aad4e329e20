// For tests: small content directories, each broken in one way, with the
// findings `testoria --check` must give for it and the way the station fails
// on it. The checker's tests hold the checker to the findings; the agreement
// scenarios hold the station to the failure, so the two cannot drift apart.
//
// Every fixture starts from a clean three-question topic (CONFIG.QZ asks
// three questions, CATALOG.QZ lists block 1 with topic 1, 11.QZ) and replaces
// or removes files. Texts are UTF-8 with explicit CR LF, written as CP866.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/content_check.h"
#include "support/content_test_dir.h"
#include "text/content_encoding.h"

namespace testoria::fixtures {

inline const std::string config =
    "1\r\n3 вопроса в тесте\r\n1\r\n30 секунд на результат\r\nK7q код руководителя\r\n0\r\n";
inline const std::string catalog = "1 Механика\r\n#\r\n1 Кинематика\r\n#\r\n";
// Lines: 1 count, 2 title, 3 ignored, 4 *1, 5 sole wording, 6-8 answers,
// 9 *2, 10 group of three, 11-12 wordings, 13-14 answers, 15 *3, 16 text,
// 17-18 answers, 19 closing line.
inline const std::string topicHead = "3\r\nКинематика\r\nВопросы составлены для первого курса\r\n";
inline const std::string question1 =
    "*1\r\n#1Что изучает кинематика?\r\n$Движение тел без учёта его причин\r\n?Причины движения тел\r\n"
    "?Равновесие тел\r\n";
inline const std::string question2 =
    "*2\r\n#3\r\n#2Какова единица скорости?\r\n#3В чём измеряют скорость?\r\n$метр в секунду\r\n?метр\r\n";
inline const std::string question3 =
    "*3\r\nУскорение - это\r\n?скорость тела\r\n$изменение скорости за единицу времени\r\n";
inline const std::string topic = topicHead + question1 + question2 + question3 + "*\r\n";

// How the station fails on a fixture whose findings hold an error.
enum class Failure {
    none,                     // a whole test runs
    stopsAtStartUp,           // the start-up (configuration, catalog) raises the error of the finding
    refusesBlock,             // chooseTopic refuses the block typed in `keys` and asks again
    listsWithoutClosingLine,  // the last list, of block `keys`, shown whole to its line `shown`, though
                              // it lacks its closing '#' line
    listsWithoutNumber,    // the list (of blocks, or of the topics of block `keys`) shows the line without a
                           // digit
    rejectsTopic,          // the test run, with `keys` typed, rejects the topic file
    losesLastLine,         // the working file lacks the topic file's last line
    mergesQuestions,       // question 2 runs on into question 3; the test is a question short
    lastQuestionNotAsked,  // the last question is never asked; a whole test is a question short
    wordingRunsOn,         // the wording group of question `question` reads on past its answers
    splitsLongLine,        // the rest of a long line of question 3 shows as an answer of its own
    neverUnlocks,          // no code typed after Esc leaves the final screen
    losesFirstCharacter,   // question `question` shows the answer line as "-" and `shown`
    takesInNextQuestion,   // question `question` has the line `shown` among its answers
    wordingNeverShown,     // question `question` never shows `shown`, whatever the draw
    asksFewer,             // a test that draws the missing number holds fewer questions
    showsGarbage,          // the title is shown as `shown`, not as the teacher wrote it
};

struct Expected {
    std::string file;
    long line = 0;
    Severity severity = Severity::error;
};

using Files = std::map<std::string, std::optional<std::string>>;

struct Fixture {
    Fixture(std::string n = {}, Files f = {}, std::vector<Expected> e = {}, Failure fail = Failure::none,
            std::string k = {}, int q = 0, std::string s = {})
        : name(std::move(n)),
          files(std::move(f)),
          findings(std::move(e)),
          failure(fail),
          keys(std::move(k)),
          question(q),
          shown(std::move(s)) {}

    std::string name;
    Files files;  // replaced, or removed when empty
    std::vector<Expected> findings;
    Failure failure = Failure::none;
    std::string keys;   // for the catalog's failures and the rejected topics: what the student types
    int question = 0;   // for wordingRunsOn and the failures of one question
    std::string shown;  // UTF-8: what the station shows, or never shows
};

// gtest names a fixture by its name.
inline void PrintTo(const Fixture& f, std::ostream* os) {
    *os << f.name;
}

// Put before a text that is to be written byte for byte (UTF-8 without the
// mark, another code page); it is not written itself.
inline const std::string asSaved = std::string("\0as saved\0", 10);

inline void write(const ContentDir& dir, const Fixture& f) {
    std::map<std::string, std::optional<std::string>> files = {
        {"CONFIG.QZ", config}, {"CATALOG.QZ", catalog}, {"11.QZ", topic}};
    for (const auto& [name, text] : f.files) files[name] = text;
    // A text that begins with the UTF-8 mark is a file saved in UTF-8: written as it is.
    for (const auto& [name, text] : files)
        if (text && text->rfind(asSaved, 0) == 0)
            ContentDir::writeBytes(dir.path() / name, text->substr(asSaved.size()));
        else if (text && text->rfind(utf8Mark, 0) == 0)
            ContentDir::writeBytes(dir.path() / name, *text);
        else if (text)
            dir.write(name, *text);
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

inline std::string configWith(int line, const std::string& text) {
    std::vector<std::string> lines = {"1", "3", "1", "30", "K7q", "0"};
    lines[line - 1] = text;
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

inline std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

inline std::string lines(const std::string& text, int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += text + " " + std::to_string(i) + "\r\n";
    return out;
}

constexpr Severity E = Severity::error, W = Severity::warning;

// "Кинематика" in UTF-8 read as code page 1251: each letter's two bytes as
// two characters, Р or С and one of the code page's upper half.
inline const std::string kinematicsAs1251 =
    "Р\u0459Р\u0451Р\u0405Р\u00B5Р\u0458Р\u00B0С\u201AР\u0451Р\u0454Р\u00B0";

inline std::vector<Fixture> all() {
    const std::string longQuestion =
        "Ускорение - это " + std::string(239, 'x') + "?лишний ответ";  // 255 + 13
    std::string tenSections = catalog;
    for (int k = 2; k <= 10; ++k) tenSections += "(раздел готовится)\r\n#\r\n";
    return {
        {"Clean", {}, {}, Failure::none, "1\r1\r"},

        // The configuration.
        {"ConfigMissing", {{"CONFIG.QZ", std::nullopt}}, {{"CONFIG.QZ", 0, E}}, Failure::stopsAtStartUp},
        {"ConfigShort",
         {{"CONFIG.QZ", "1\r\n3\r\n1\r\n30\r\n"}},
         {{"CONFIG.QZ", 5, E}},
         Failure::stopsAtStartUp},
        {"TestLengthZero",
         {{"CONFIG.QZ", configWith(2, "0 вопросов")}},
         {{"CONFIG.QZ", 2, E}},
         Failure::stopsAtStartUp},
        // Only three characters count: "1e3" is 1000.
        {"TestLengthOver999",
         {{"CONFIG.QZ", configWith(2, "1e3")}},
         {{"CONFIG.QZ", 2, E}},
         Failure::stopsAtStartUp},
        {"ResultTimeNegative",
         {{"CONFIG.QZ", configWith(4, "-5")}},
         {{"CONFIG.QZ", 4, E}},
         Failure::stopsAtStartUp},
        // The second read of the station is the rest of line 1.
        {"ConfigLongLine",
         {{"CONFIG.QZ", configWith(1, std::string(300, 'x'))}},
         {{"CONFIG.QZ", 1, E}, {"CONFIG.QZ", 1, E}},
         Failure::stopsAtStartUp},
        {"CodeShort", {{"CONFIG.QZ", configWith(5, "K7")}}, {{"CONFIG.QZ", 5, E}}, Failure::neverUnlocks},
        {"ResultTimeZero", {{"CONFIG.QZ", configWith(4, "0")}}, {{"CONFIG.QZ", 4, W}}},
        {"CodeWithBlank", {{"CONFIG.QZ", configWith(5, "K q")}}, {{"CONFIG.QZ", 5, W}}},

        // The catalog.
        {"CatalogMissing", {{"CATALOG.QZ", std::nullopt}}, {{"CATALOG.QZ", 0, E}}, Failure::stopsAtStartUp},
        {"BlockListOpen",
         {{"CATALOG.QZ", "1 Механика\r\n2 Оптика\r\n"}},
         {{"CATALOG.QZ", 2, E}},
         Failure::stopsAtStartUp},
        {"CatalogEmpty", {{"CATALOG.QZ", ""}}, {{"CATALOG.QZ", 1, E}}, Failure::stopsAtStartUp},
        {"BlockListEmpty",
         {{"CATALOG.QZ", "#\r\n"}},
         {{"CATALOG.QZ", 1, E}, {"11.QZ", 0, W}},
         Failure::refusesBlock,
         "1\r"},
        {"BlockListEmptyLine",
         {{"CATALOG.QZ", "1 Механика\r\n\r\n#\r\n1 Кинематика\r\n#\r\n"}},
         {{"CATALOG.QZ", 2, E}},
         Failure::stopsAtStartUp},
        {"TopicListEmptyLine",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n\r\n#\r\n"}},
         {{"CATALOG.QZ", 4, E}, {"11.QZ", 0, W}},
         Failure::refusesBlock,
         "1\r"},
        // Empty lines an editor left after the last '#': no block begins there.
        {"EmptyLineAtTheEnd", {{"CATALOG.QZ", catalog + "\r\n"}}, {}, Failure::none, "2\r1\r1\r"},
        {"TwoEmptyLinesAtTheEnd",
         {{"CATALOG.QZ", "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n1 Линзы\r\n#\r\n\r\n\r\n"},
          {"21.QZ", topic}},
         {},
         Failure::none,
         "3\r1\r1\r"},
        // The last list without its closing '#': shown whole, but an error,
        // since older stations leave out its last line.
        {"LastListUnclosed",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n"}},
         {{"CATALOG.QZ", 3, E}},
         Failure::listsWithoutClosingLine,
         "1\r",
         0,
         " 1 Кинематика"},
        {"TopicLineWithoutNumber",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\nКинематика\r\n#\r\n"}},
         {{"CATALOG.QZ", 3, E}, {"11.QZ", 0, W}},
         Failure::listsWithoutNumber,
         "1\r"},
        {"BlockLineWithoutNumber",
         {{"CATALOG.QZ", "Механика\r\n#\r\n1 Кинематика\r\n#\r\n"}},
         {{"CATALOG.QZ", 1, E}},
         Failure::listsWithoutNumber},
        {"BlockWithoutList",
         {{"CATALOG.QZ", "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n"}},
         {{"CATALOG.QZ", 2, E}},
         Failure::refusesBlock,
         "2\r"},
        {"TopicWithoutFile",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n2 Динамика\r\n#\r\n"}},
         {{"CATALOG.QZ", 4, E}},
         Failure::rejectsTopic,
         "1\r2\r"},
        {"TopicListTooLong",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n" + lines("  раздел", 12) + "#\r\n"}},
         {{"CATALOG.QZ", 15, W}}},
        {"CatalogLineWraps",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика" + std::string(67, '.') + "\r\n#\r\n"}},
         {{"CATALOG.QZ", 3, W}}},
        {"BlockNumberTen",
         {{"CATALOG.QZ", "1 Механика\r\n10 Оптика\r\n#\r\n1 Кинематика\r\n#\r\n"}},
         {{"CATALOG.QZ", 2, W}}},
        {"TopicNumberTen",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n10 Оптика\r\n#\r\n"}},
         {{"CATALOG.QZ", 4, W}}},
        {"TopicListedTwice",
         {{"CATALOG.QZ", "1 Механика\r\n#\r\n1 Кинематика\r\n1 Динамика\r\n#\r\n"}},
         {{"CATALOG.QZ", 4, W}}},
        {"TenTopicLists", {{"CATALOG.QZ", tenSections}}, {{"CATALOG.QZ", 21, W}}},
        {"TopicNotListed", {{"12.QZ", topic}}, {{"12.QZ", 0, W}}},

        // The topic file: what makes the station reject it.
        {"CountNotANumber",
         {{"11.QZ", replaced(topic, "3\r\n", "три\r\n")}},
         {{"11.QZ", 1, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"CountOver32767",
         {{"11.QZ", replaced(topic, "3\r\n", "40000\r\n")}},
         {{"11.QZ", 1, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"EmptyTopicFile", {{"11.QZ", ""}}, {{"11.QZ", 1, E}}, Failure::rejectsTopic, "1\r1\r"},
        {"EndsAfterTitle",
         {{"11.QZ", "3\r\nКинематика\r\n"}},
         {{"11.QZ", 2, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"NoQuestions",
         {{"11.QZ", "3\r\nКинематика\r\nВопросы готовятся\r\n*\r\n"}},
         {{"11.QZ", 0, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"EmptyIgnoredLine",
         {{"11.QZ", replaced(topic, "первого курса\r\n", "первого курса\r\n\r\n")}},
         {{"11.QZ", 4, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"EmptyAnswerLine",
         {{"11.QZ", replaced(topic, "?Причины движения тел", "")}},
         {{"11.QZ", 7, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"QuestionNumberOver32767",
         {{"11.QZ", replaced(topic, "*2\r\n", "*40000\r\n")}},
         {{"11.QZ", 1, E}, {"11.QZ", 9, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        // Beyond even the range of the station's number reader.
        {"QuestionNumberOverflows",
         {{"11.QZ", replaced(topic, "*2\r\n", "*1E99999\r\n")}},
         {{"11.QZ", 1, E}, {"11.QZ", 9, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        // The working file's closing line copied, and not the last line.
        {"ClosingLineExamined",
         {{"11.QZ", topicHead + question1 + question2 + question3 + "*999999\r\n\r\n"}},
         {{"11.QZ", 19, E}},
         Failure::rejectsTopic,
         "1\r1\r"},
        {"NoneNumberedInRange",
         {{"11.QZ",
           replaced(replaced(replaced(topic, "*1\r\n", "*4\r\n"), "*2\r\n", "*5\r\n"), "*3\r\n", "*6\r\n")}},
         {{"11.QZ", 0, E}, {"11.QZ", 4, W}, {"11.QZ", 9, W}, {"11.QZ", 15, W}},
         Failure::rejectsTopic,
         "1\r1\r"},

        // The topic file: what makes the station show a question wrongly.
        {"NoClosingLine",
         {{"11.QZ", topicHead + question1 + question2 +
                        "*3\r\nУскорение - это\r\n$изменение скорости за единицу времени\r\n?скорость тела"}},
         {{"11.QZ", 18, E}},
         Failure::losesLastLine},
        // The last record without answers is not asked: the test ends before it.
        {"LastQuestionWithoutAnswers",
         {{"11.QZ", topicHead + question1 + question2 + "*3\r\nУскорение - это\r\n*\r\n"}},
         {{"11.QZ", 15, E}},
         Failure::lastQuestionNotAsked},
        {"QuestionWithoutAnswers",
         {{"11.QZ", replaced(topic, "$метр в секунду\r\n?метр\r\n", "-метр в секунду\r\n-метр\r\n")}},
         {{"11.QZ", 9, E}},
         Failure::mergesQuestions},
        {"GroupShortOfWordings",
         {{"11.QZ", replaced(topic, "#3В чём измеряют скорость?\r\n", "")}},
         {{"11.QZ", 10, E}},
         Failure::wordingRunsOn,
         "",
         2},
        {"GroupWithoutDigit",
         {{"11.QZ", replaced(topic, "#1Что изучает", "#-Что изучает")}},
         {{"11.QZ", 5, E}},
         Failure::wordingRunsOn,
         "",
         1},
        {"LongLine",
         {{"11.QZ", replaced(topic, "Ускорение - это", longQuestion)}},
         {{"11.QZ", 16, E}, {"11.QZ", 16, W}},
         Failure::splitsLongLine},

        // The topic file: what the station survives but shows badly.
        {"LongTitle",
         {{"11.QZ", replaced(topic, "Кинематика", "Кинематика" + std::string(70, '.'))}},
         {{"11.QZ", 2, W}}},
        {"QuestionTextWraps",
         {{"11.QZ", replaced(topic, "Ускорение - это", "Ускорение - это" + std::string(64, '.'))}},
         {{"11.QZ", 16, W}}},
        {"SoleWordingWraps",
         {{"11.QZ",
           replaced(topic, "#1Что изучает кинематика?", "#1Что изучает кинематика" + std::string(56, '.'))}},
         {{"11.QZ", 5, W}}},
        {"LongAnswer",
         {{"11.QZ", replaced(topic, "?скорость тела", "?скорость тела" + std::string(62, '.'))}},
         {{"11.QZ", 17, W}}},
        // Only correct answers cut: each question says so, and the file loudly.
        {"CutsGiveTheCorrectAnswersAway",
         {{"11.QZ", replaced(replaced(topic, "$Движение тел без учёта его причин",
                                      "$Движение тел без учёта его причин" + std::string(50, '.')),
                             "$изменение скорости за единицу времени",
                             "$изменение скорости за единицу времени" + std::string(50, '.'))}},
         {{"11.QZ", 0, W}, {"11.QZ", 6, W}, {"11.QZ", 18, W}}},
        {"QuestionTooTall",
         {{"11.QZ", replaced(topic, "Ускорение - это\r\n", lines("Ускорение - это", 12))}},
         {{"11.QZ", 15, W}}},
        {"WordingTooTall",
         {{"11.QZ", replaced(topic, "#3В чём измеряют скорость?\r\n",
                             "#3В чём измеряют скорость?\r\n" + lines("пояснение", 11))}},
         {{"11.QZ", 9, W}}},
        {"TenAnswers",
         {{"11.QZ", replaced(topic, "?скорость тела\r\n$изменение скорости за единицу времени\r\n",
                             "$изменение скорости за единицу времени\r\n" + lines("?скорость", 9))}},
         {{"11.QZ", 26, W}}},
        {"NoCorrectAnswer", {{"11.QZ", replaced(topic, "$изменение", "?изменение")}}, {{"11.QZ", 15, W}}},
        {"CountAboveQuestions",
         {{"11.QZ", replaced(topic, "3\r\n", "4\r\n")}},
         {{"11.QZ", 1, E}},
         Failure::asksFewer},

        // The teachers' own mistakes, at the line to fix.
        {"AnswerWithoutMarker",
         {{"11.QZ", replaced(topic, "?Причины движения тел", "Причины движения тел")}},
         {{"11.QZ", 7, E}},
         Failure::losesFirstCharacter,
         "",
         1,
         "ричины движения тел"},
        {"AnswerMarkedWithADash",
         {{"11.QZ", replaced(topic, "?Причины движения тел", "-Причины движения тел")}},
         {{"11.QZ", 7, W}}},
        {"LostRecordHeader",
         {{"11.QZ", replaced(topic, "*2\r\n", "2\r\n")}},
         {{"11.QZ", 1, E}, {"11.QZ", 9, E}},
         Failure::takesInNextQuestion,
         "",
         1,
         "$метр в секунду"},
        {"QuestionTextAmongAnswers",
         {{"11.QZ", replaced(topic, "*3\r\nУскорение - это\r\n", "Что такое ускорение?\r\n")}},
         {{"11.QZ", 1, E}, {"11.QZ", 15, E}},
         Failure::takesInNextQuestion,
         "",
         2,
         "$изменение скорости за единицу времени"},
        // "#2" read as "two wordings follow": wording 1 is never shown, as
        // a group defines, so the check only warns.
        {"GroupFirstLineWithText",
         {{"11.QZ", replaced(topic, "#3\r\n#2Какова единица скорости?\r\n#3В чём",
                             "#2Какова единица скорости?\r\n#2В чём")}},
         {{"11.QZ", 10, W}}},
        // The first line of a group holding the teacher's note, as old files do.
        {"GroupFirstLineWithANote",
         {{"11.QZ", replaced(topic, "#3\r\n#2Какова", "#3 единицы измерения, для учителя\r\n#2Какова")}},
         {{"11.QZ", 10, W}}},
        {"GroupWithAWordingTooMany",
         {{"11.QZ", replaced(topic, "#3\r\n#2Какова", "#2\r\n#2Какова")}},
         {{"11.QZ", 12, E}},
         Failure::wordingNeverShown,
         "",
         2,
         "В чём измеряют скорость?"},
        {"SoleWordingWithAnother",
         {{"11.QZ", replaced(topic, "#1Что изучает кинематика?\r\n",
                             "#1Что изучает кинематика?\r\n#2Чем занимается кинематика?\r\n")}},
         {{"11.QZ", 6, E}},
         Failure::wordingNeverShown,
         "",
         1,
         "Чем занимается кинематика?"},
        // Characters: UTF-8 files saved by today's editors, and what they hold.
        {"GuillemetsInUtf8",
         {{"11.QZ",
           std::string(utf8Mark) + replaced(topic, "Ускорение - это", "Ускорение — это «быстрота»")}},
         {{"11.QZ", 16, W}, {"11.QZ", 16, W}, {"11.QZ", 16, W}}},
        // Guillemets become straight quotes, so a line may begin with one.
        {"GuillemetBeginsALine",
         {{"11.QZ", std::string(utf8Mark) + replaced(topic, "Ускорение - это", "«Ускорение» - это")}},
         {{"11.QZ", 16, W}, {"11.QZ", 16, W}}},
        // What has no stand-in is "?", the mark of a wrong answer at a line's start.
        {"UnshownCharacterBeginsALine",
         {{"11.QZ", std::string(utf8Mark) + replaced(topic, "Ускорение - это", "✓ Ускорение - это")}},
         {{"11.QZ", 16, E}},
         Failure::takesInNextQuestion,
         "",
         3,
         "? Ускорение - это"},
        // An arrow is "->", never the Ctrl-Z whose picture it is in code page
        // 866: the question and the configuration are read whole.
        {"ArrowInUtf8",
         {{"11.QZ", std::string(utf8Mark) + replaced(topic, "Ускорение - это", "2H2 + O2 → ?")},
          {"CONFIG.QZ", std::string(utf8Mark) + replaced(config, "3 вопроса в тесте", "3 вопроса → тест")}},
         {{"CONFIG.QZ", 2, W}, {"11.QZ", 16, W}}},
        // Lengths count characters, not the bytes of UTF-8: a title of 75
        // Cyrillic letters fits; a line of 200 is no line over 255.
        {"Utf8TitleOf75Characters",
         {{"11.QZ", std::string(utf8Mark) +
                        replaced(topic, "Кинематика\r\n", "Кинематика" + repeated("ж", 65) + "\r\n")}},
         {}},
        {"Utf8TitleOf76Characters",
         {{"11.QZ", std::string(utf8Mark) +
                        replaced(topic, "Кинематика\r\n", "Кинематика" + repeated("ж", 66) + "\r\n")}},
         {{"11.QZ", 2, W}}},
        {"Utf8LineOf200Characters",
         {{"11.QZ", std::string(utf8Mark) + replaced(topic, "Ускорение - это", repeated("ж", 200))}},
         {{"11.QZ", 16, W}}},
        // One byte that is no UTF-8 in a UTF-8 file, with or without the mark:
        // "?" in its place, the rest of the file read as UTF-8.
        {"BrokenByteInAMarkedFile",
         {{"11.QZ", std::string(utf8Mark) + replaced(topic, "\r\nКинематика\r\n", "\r\nКинема\xFFтика\r\n")}},
         {{"11.QZ", 2, E}},
         Failure::showsGarbage,
         "",
         0,
         "Кинема?тика"},
        {"BrokenByteInAnUnmarkedFile",
         {{"11.QZ", asSaved + replaced(topic, "\r\nКинематика\r\n", "\r\nКинема\xFFтика\r\n")}},
         {{"11.QZ", 2, E}},
         Failure::showsGarbage,
         "",
         0,
         "Кинема?тика"},
        {"TabInText",
         {{"11.QZ", replaced(topic, "Ускорение - это", "Ускорение\t- это")}},
         {{"11.QZ", 16, W}}},
        {"ControlCharacter", {{"11.QZ", replaced(topic, "?метр\r\n", "?ме\x01тр\r\n")}}, {{"11.QZ", 14, W}}},
        {"CtrlZBeforeTheClosingLine",
         {{"11.QZ", topicHead + question1 + question2 + question3 + "\x1A*"}},
         {{"11.QZ", 15, W}, {"11.QZ", 18, E}, {"11.QZ", 19, E}},
         Failure::losesLastLine},
        // A UTF-8 file read as code page 1251 and saved in UTF-8 again.
        {"ConvertedTwice",
         {{"11.QZ", std::string(utf8Mark) +
                        replaced(topic, "\r\nКинематика\r\n", "\r\n" + kinematicsAs1251 + "\r\n")}},
         {{"11.QZ", 2, E}},
         Failure::showsGarbage,
         "",
         0,
         "Р?РёР?Р?Р?Р°С'РёРєР°"},
        // A UTF-8 file read as code page 866 and saved in UTF-8 again.
        {"ConvertedTwiceThroughCp866",
         {{"11.QZ", std::string(utf8Mark) +
                        replaced(topic, "\r\nКинематика\r\n", "\r\n" + cp866ToUtf8("Кинематика") + "\r\n")}},
         {{"11.QZ", 2, E}},
         Failure::showsGarbage,
         "",
         0,
         cp866ToUtf8("Кинематика")},
        {"CountBelowTestLength", {{"CONFIG.QZ", configWith(2, "5")}}, {{"11.QZ", 1, W}}},
        {"NumberOutOfRange",
         {{"11.QZ", topicHead + question1 + question2 + question3 + "*7\r\n$да\r\n*\r\n"}},
         {{"11.QZ", 19, W}}},
        {"NumberRepeated",
         {{"11.QZ", topicHead + question1 + question2 + question3 + "*3\r\n$да\r\n*\r\n"}},
         {{"11.QZ", 19, W}}},
    };
}

}  // namespace testoria::fixtures

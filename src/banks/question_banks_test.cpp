/*
 * Runs the import and export of question banks in process and checks their exit status, both
 * output streams and the bytes of the files they leave. The helpers fill in a request, pass string
 * streams to runImport or runExport and hand back an Outcome. Many tests make a bank or a topic in
 * a ContentDir, run one direction and compare with text worked out by hand, while the round trip
 * runs an export and feeds its result to an import. Messages carry line numbers of the source, so
 * changing a fixture by one line changes the text expected from it.
 */
#include "banks/question_banks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <sstream>

#include "banks/bank_from_topic.h"
#include "support/bank_fixtures.h"
#include "support/check_fixtures.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// What one run gave back. Both streams are kept as text because the tests compare messages and
// written topics exactly, down to line ends.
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

Outcome exportBank(const BankExport& request) {
    std::ostringstream out, err;
    Outcome r;
    r.status = runExport(request, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Leaves title, split, force and standardInput at their defaults, so a test that needs one of them
// sets it on the returned request. An output of nullopt or "-" sends the topic to `out`.
BankImport importOf(BankFormat format, fs::path input, std::optional<fs::path> output) {
    BankImport request;
    request.format = format;
    request.input = std::move(input);
    request.output = std::move(output);
    return request;
}

// The files of a folder whose names begin with `prefix`.
std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    // An empty prefix matches each name, which the split test uses to list a whole folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix))
            names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no set order, so the names are sorted before tests
    // compare them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// A CP866 line in Windows-1251, for lines of Russian letters and ASCII only.
std::optional<std::string> windows1251Line(std::string_view cp866) {
    // Goes through UTF-8 so that letters can be told apart by code point. ASCII bytes are copied,
    // and a character without a mapping here makes the whole line nullopt rather than being
    // replaced.
    std::string utf8 = cp866ToUtf8(cp866), out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += utf8[i++];
            continue;
        }
        // Only two-byte sequences are decoded, which covers the Russian letters. A lead byte of
        // three or more, as for a box-drawing character, or a sequence cut short gives up on the
        // line.
        if (i + 1 >= utf8.size() || (c & 0xE0) != 0xC0) return std::nullopt;
        // Five bits of the lead byte and six of the next: D0 A2 gives 0x10 << 6 | 0x22 = 0x422,
        // the letter Т, which becomes 0xC0 + 0x12 = 0xD2.
        char32_t cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        // А to я are contiguous and in the same order in both sets, so one offset serves for them;
        // Ё and ё lie outside that run and are mapped singly.
        if (cp >= 0x410 && cp <= 0x44F)
            out += static_cast<char>(0xC0 + (cp - 0x410));
        else if (cp == 0x401)
            out += '\xA8';
        else if (cp == 0x451)
            out += '\xB8';
        else
            return std::nullopt;
        i += 2;
    }
    return out;
}

// A CP866 topic file with CR LF lines in Windows-1251, when it can be.
std::optional<std::string> windows1251Of(std::string_view cp866) {
    std::string out;
    for (std::size_t pos = 0; pos < cp866.size();) {
        // Without a further CR LF, find gives npos and min turns it into the size, so the last
        // line is taken whole. It then gets no line end added, and pos moves past the size and
        // ends the loop.
        std::size_t end = std::min(cp866.find("\r\n", pos), cp866.size());
        auto line = windows1251Line(cp866.substr(pos, end - pos));
        // One line that cannot be converted rejects the file, since a file of mixed encodings
        // would be no fair case.
        if (!line) return std::nullopt;
        out += *line + (end < cp866.size() ? "\r\n" : "");
        pos = end + 2;
    }
    return out;
}

// Topic files of every shape the station reads, as bytes.
struct TopicCase {
    // Shown in failure messages only; the variants of one topic in other encodings share the name.
    const char* name;
    std::string bytes;
};

// Builds the hand-written topics first and appends their re-encoded variants, so front() is the
// plain code page 866 topic that another test relies on. Keep that one first when adding cases.
std::vector<TopicCase> topicCases() {
    using fixtures::question1, fixtures::question2, fixtures::question3, fixtures::topicHead;
    const std::string topic = fixtures::topic;
    std::string longAnswer(90, 'x');
    std::vector<TopicCase> cases{
        {"AsTheImportWritesIt",
         utf8ToCp866("2\r\nТема\r\n*1\r\n#1Вопрос?\r\n$да\r\n?нет\r\n*2\r\nСтрока 1\r\n"
                     "Строка 2\r\n?a\r\n$b\r\n$c\r\n*\r\n")},
        {"GroupAndIgnoredLine", utf8ToCp866(topic)},
        {"RecordsOutOfOrderBlanksAndMarks",
         utf8ToCp866(
             "3\r\nТема с  двумя пробелами\r\n*3\r\n  отступ и хвост  \r\n$ответ  с пробелами\r\n-тире\r\n"
             "*1\r\n#1Одна формулировка\r\nпродолжение\r\n$да\r\n?нет\r\n"
             "*2\r\n#2\r\n#2вторая\r\n$a\r\n?b\r\n*999999\r\n")},
        {"LongAnswerAndNoClosingLine", "1\r\nT\r\n*1\r\nQ\r\n$" + longAnswer + "\r\n?short\r\n?last"},
        {"LastLineWithoutItsEnd", utf8ToCp866(topicHead + question1 + question2 + question3 + "*")},
        {"CountAndTitleOnLineOne", utf8ToCp866("1 Кинематика\r\nигнор\r\n*1\r\n#1Q\r\n$a\r\n?b\r\n*\r\n")},
    };
    // Every one also saved in UTF-8 with LF lines, and with the mark and CR LF
    // lines; those of Russian letters and ASCII in Windows-1251 too.
    std::size_t n = cases.size(), inWindows1251 = 0;
    // n was taken before the loop because the loop appends to the vector it walks; with
    // cases.size() here the variants would be converted again without end.
    for (std::size_t i = 0; i < n; ++i) {
        std::string lf, crlf = std::string(utf8Mark);
        // This view points into an element of the vector, and push_back may move the elements. It
        // is therefore read only before the first push_back below; after that, cases[i] is looked
        // up anew.
        std::string_view bytes = cases[i].bytes;
        for (std::size_t pos = 0; pos < bytes.size();) {
            std::size_t end = std::min(bytes.find("\r\n", pos), bytes.size());
            std::string line = cp866ToUtf8(bytes.substr(pos, end - pos));
            // A last line without an end stays without one in the variants, because whether the
            // file closes with a line end is one of the things the round trip has to preserve.
            bool ended = end < bytes.size();
            lf += line + (ended ? "\n" : "");
            crlf += line + (ended ? "\r\n" : "");
            pos = end + 2;
        }
        cases.push_back({cases[i].name, lf});
        cases.push_back({cases[i].name, crlf});
        if (auto windows = windows1251Of(cases[i].bytes)) {
            cases.push_back({cases[i].name, *windows});
            ++inWindows1251;
        }
    }
    // Conversion to Windows-1251 drops a case silently when it fails, so this floor keeps the
    // round trip from quietly losing that encoding.
    EXPECT_GE(inWindows1251, 4u);
    return cases;
}

// No title is given to the import and no encoding is named, so title, encoding, line ends, record
// order and blank lines must all reach the second topic through the bank alone.
TEST(QuestionBanks, TopicToGiftToTopicAndTopicToXmlToTopicAreTheSameFileByteForByte) {
    std::vector<TopicCase> cases = topicCases();
    // The sample content of the repository too.
    for (const char* name : {"11.QZ", "12.QZ", "21.QZ", "22.QZ"})
        cases.push_back({name, ContentDir::readBytes(fs::path(TESTORIA_SOURCE_DIR) / "examples" / name)});
    for (const auto& c : cases)
        for (BankFormat format : {BankFormat::gift, BankFormat::xml}) {
            // A new folder for each case and format, so neither the bank nor the topic exists yet
            // and no force is needed.
            ContentDir dir;
            ContentDir::writeBytes(dir.path() / "11.QZ", c.bytes);
            BankExport request;
            request.format = format;
            request.topicFile = dir.path() / "11.QZ";
            request.output = dir.path() / "bank";
            Outcome exported = exportBank(request);
            // A failed ASSERT leaves the whole test, as there is nothing to compare afterwards; a
            // difference in bytes below is only an EXPECT, so the remaining cases still run.
            ASSERT_EQ(exported.status, 0) << c.name << ": " << exported.err;
            Outcome imported = import(importOf(format, dir.path() / "bank", dir.path() / "again.QZ"));
            ASSERT_EQ(imported.status, 0) << c.name << ": " << imported.err;
            EXPECT_EQ(ContentDir::readBytes(dir.path() / "again.QZ"), c.bytes)
                << c.name << (format == BankFormat::xml ? " through XML\n" : " through GIFT\n")
                << ContentDir::readBytes(dir.path() / "bank");
        }
}

TEST(QuestionBanks, ABankWrittenFromAnImportedTopicHoldsNoLayoutComments) {
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "11.QZ", topicCases().front().bytes);
    Outcome r = exportBank({BankFormat::gift, dir.path() / "11.QZ", std::nullopt, false});
    EXPECT_EQ(r.status, 0);
    // One right answer is written with = and the wrong one with a bare ~. With two right answers
    // out of three, each right one gets 100 / 2 = 50 percent and the wrong one -100. The topic
    // already has the layout the import writes, so no extra comment about layout may appear.
    EXPECT_EQ(r.out,
              "// Questions of 11.QZ, written by testoria\n"
              "$CATEGORY: Тема\n"
              "\n"
              "// question 1\n"
              "::1::Вопрос? {\n"
              "\t=да\n"
              "\t~нет\n"
              "}\n"
              "\n"
              "// question 2\n"
              "::2::Строка 1\n"
              "Строка 2 {\n"
              "\t~%-100%a\n"
              "\t~%50%b\n"
              "\t~%50%c\n"
              "}\n"
              "\n");
    EXPECT_EQ(r.err, "2 questions written\n");
}

TEST(QuestionBanks, WhatMoodleCannotTakeIsLeftOutOfTheExportWithANote) {
    ContentDir dir;
    // An empty answer line (which once ended the export with an uncaught
    // exception), one answer only, no correct answer; then one that goes.
    dir.write("11.QZ",
              "4\r\nT\r\n*1\r\n#1Q1\r\n$a\r\n\r\n*2\r\n#1Q2\r\n$a\r\n*3\r\n#1Q3\r\n?a\r\n?b\r\n"
              "*4\r\n#1Q4\r\n$a\r\n?b\r\n*\r\n");
    for (BankFormat format : {BankFormat::gift, BankFormat::xml}) {
        Outcome r = exportBank({format, dir.path() / "11.QZ", std::nullopt, false});
        EXPECT_EQ(r.status, 0) << r.err;
        std::string path = (dir.path() / "11.QZ").string(), expected;
        expected +=
            path +
            ":3: warning: a question with an empty answer cannot be written for Moodle, which takes an "
            "answer without text for none; left out\n";
        expected +=
            path + ":7: warning: a question with one answer: Moodle asks for at least two; left out\n";
        expected += path + ":10: warning: a question without a correct answer cannot be written in ";
        expected += format == BankFormat::gift ? "GIFT" : "Moodle XML";
        expected += " (Moodle needs one); left out\n1 question written\n";
        EXPECT_EQ(r.err, expected);
    }
}

TEST(QuestionBanks, AQuestionEditedInTheBankIsWrittenAfresh) {
    ContentDir dir;
    dir.write("11.QZ", fixtures::topic);
    ASSERT_EQ(exportBank({BankFormat::gift, dir.path() / "11.QZ", dir.path() / "bank.gift", false}).status,
              0);
    std::string gift = ContentDir::readBytes(dir.path() / "bank.gift");
    // The teacher changes a wording of the group in the bank.
    auto at = gift.find("::3::В чём измеряют скорость?");
    // Stops here if the wording is not in the bank, since replace at npos would throw and hide the
    // reason.
    ASSERT_NE(at, std::string::npos) << gift;
    gift.replace(at, std::string("::3::В чём измеряют скорость?").size(), "::3::Чем измеряют скорость?");
    ContentDir::writeBytes(dir.path() / "bank.gift", gift);
    Outcome r = import(importOf(BankFormat::gift, dir.path() / "bank.gift", dir.path() / "again.QZ"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The changed wording no longer matches the group it came from, so the two wordings return as
    // questions 2 and 3 with one wording each. The last question moves to 4 and the count becomes
    // 4, while question 1 and the line under the title come back as they were.
    EXPECT_EQ(
        ContentDir::readBytes(dir.path() / "again.QZ"),
        utf8ToCp866("4\r\nКинематика\r\nВопросы составлены для первого курса\r\n" + fixtures::question1 +
                    "*2\r\n#1Какова единица скорости?\r\n$метр в секунду\r\n?метр\r\n"
                    "*3\r\n#1Чем измеряют скорость?\r\n$метр в секунду\r\n?метр\r\n"
                    "*4\r\nУскорение - это\r\n?скорость тела\r\n$изменение скорости за единицу времени\r\n"
                    "*\r\n"));
}

TEST(QuestionBanks, StandardInputAndOutputAndNoFileReplacedUnasked) {
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "bank.gift", "::a::Q{=yes ~no}\n");
    // "-" is standard input.
    auto importFromStdin = [&](const BankImport& request) {
        // The real descriptor 0 is swapped, as standardInput stays null in these requests. The old
        // one is saved first and put back after the run, so later tests find their own standard
        // input; opening the bank on each call starts the reading at its first byte.
        int saved = ::dup(STDIN_FILENO);
        int fd = ::open((dir.path() / "bank.gift").c_str(), O_RDONLY);
        // An EXPECT, because a fatal ASSERT needs a function returning void and this lambda
        // returns an Outcome.
        EXPECT_GE(fd, 0);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
        Outcome r = import(request);
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        return r;
    };
    BankImport fromStdin = importOf(BankFormat::gift, "-", fs::path("-"));
    fromStdin.title = "Тема";
    Outcome toOut = importFromStdin(fromStdin);
    EXPECT_EQ(toOut.status, 0) << toOut.err;
    EXPECT_EQ(toOut.out, utf8ToCp866("1\r\nТема\r\n*1\r\n#1Q\r\n$yes\r\n?no\r\n*\r\n"));
    EXPECT_EQ(toOut.err, "written 1 of 1\n");
    EXPECT_FALSE(fs::exists(dir.path() / "-"));
    // Without --title nothing names the topic (nor, with --split, the block): said, not made up.
    Outcome untitled = importFromStdin(importOf(BankFormat::gift, "-", fs::path("-")));
    EXPECT_EQ(untitled.status, 0) << untitled.err;
    EXPECT_TRUE(untitled.out.starts_with("1\r\n\r\n*1\r\n")) << untitled.out;
    EXPECT_EQ(untitled.err,
              "-: warning: the topic has no title: the bank names no category, and standard input has no "
              "file name; give --title\nwritten 1 of 1\n");
    fs::create_directories(dir.path() / "split");
    BankImport splitStdin = importOf(BankFormat::gift, "-", dir.path() / "split");
    splitStdin.split = true;
    Outcome noBlock = importFromStdin(splitStdin);
    // The catalog text lists the blocks, then #, then the topics of the block and a closing #.
    // With nothing to name them, both the block and the topic line keep only the number and the
    // space after it.
    EXPECT_EQ(noBlock.out, "1 \n#\n1 \n#\n");
    EXPECT_NE(noBlock.err.find("warning: the block of the catalog lines has no name"), std::string::npos)
        << noBlock.err;
    splitStdin.title = "Физика";
    // The untitled run just before has already left 11.QZ in this folder, so the second split
    // needs force.
    splitStdin.force = true;
    // The title serves for the block and also for the topic, as this bank has no category to name
    // it.
    EXPECT_EQ(importFromStdin(splitStdin).out, "1 Физика\n#\n1 Физика\n#\n");
    EXPECT_TRUE(
        ContentDir::readBytes(dir.path() / "split" / "11.QZ").starts_with(utf8ToCp866("1\r\nФизика\r\n")));

    // An existing topic stays unless --force is given.
    dir.write("11.QZ", fixtures::topic);
    // The refusal must leave the old topic as it was, which the byte comparison below confirms;
    // only then is the same import repeated with force.
    Outcome refused = import(importOf(BankFormat::gift, dir.path() / "bank.gift", dir.path() / "11.QZ"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "testoria: " + (dir.path() / "11.QZ").string() + " exists: give --force to replace it\n");
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "11.QZ"), utf8ToCp866(fixtures::topic));
    BankImport forced = importOf(BankFormat::gift, dir.path() / "bank.gift", dir.path() / "11.QZ");
    forced.force = true;
    EXPECT_EQ(import(forced).status, 0);
    // Without a title or a category the topic is named after the input file, bank.gift giving
    // bank.
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "11.QZ"), "1\r\nbank\r\n*1\r\n#1Q\r\n$yes\r\n?no\r\n*\r\n");
    // The dot at the end of the prefix leaves 11.QZ itself out, so only leftovers named after it
    // would be listed.
    EXPECT_EQ(filesStartingWith(dir.path(), "11.QZ."), std::vector<std::string>{});
    Outcome exportRefused =
        exportBank({BankFormat::xml, dir.path() / "11.QZ", dir.path() / "bank.gift", false});
    EXPECT_EQ(exportRefused.status, 1);
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "bank.gift"), "::a::Q{=yes ~no}\n");
}

TEST(QuestionBanks, AFailedImportLeavesNothingBehindEvenUnderAFileSizeLimit) {
    ContentDir dir;
    std::string gift;
    // Each record takes at least 33 bytes in code page 866, so 2000 of them come to 66000 or more,
    // far past the limit of 4096 set below.
    for (int i = 0; i < 2000; ++i) gift += "::q::Вопрос номер " + std::to_string(i) + "{=да ~нет}\n\n";
    ContentDir::writeBytes(dir.path() / "bank.gift", gift);
    // To a file and to standard output: the limit stops the records on their
    // way (they wait in a temporary file for the count that heads them), the
    // message says why, and nothing is written, not even the count.
    for (bool toFile : {true, false}) {
        // The limit is set in a child because it holds for the whole process, and a lowered hard
        // limit cannot normally be raised again. The child leaves by _exit, which runs no
        // destructors or exit handlers, so the parent's folder and test output are left alone.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::ostringstream out, err;
            std::optional<fs::path> output;
            if (toFile) output = dir.path() / "11.QZ";
            int status = runImport(importOf(BankFormat::gift, dir.path() / "bank.gift", output), out, err);
            // The reason must be the system's text for EFBIG, so the error number has to survive
            // from the failed write to the message.
            bool said = err.str().find("cannot write") != std::string::npos &&
                        err.str().find(std::strerror(EFBIG)) != std::string::npos;
            ::_exit(status != 1 ? 3 : !said ? 4 : !out.str().empty() ? 5 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit code 3 means a wrong status, 4 a missing message and 5 output on the stream.
        // WIFEXITED matters too: going past RLIMIT_FSIZE raises SIGXFSZ, which by default kills
        // the process before any message.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << toFile << " " << status;
        EXPECT_EQ(filesStartingWith(dir.path(), "11.QZ"), std::vector<std::string>{});
    }
}

TEST(QuestionBanks, SplitWritesATopicForEachCategoryWithItsCatalogLines) {
    ContentDir dir;
    std::string gift;
    for (int c = 1; c <= 10; ++c)
        gift += "$CATEGORY: $course$/top/Курс/Раздел " + std::to_string(c) + "\n\nQ" + std::to_string(c) +
                "{=a ~b}\n\n";
    // A category that comes back later adds to its first topic instead of opening a new one, so
    // 11.QZ ends with two questions and there are still ten topics.
    gift += "$CATEGORY: $course$/top/Курс/Раздел 1\n\nQ1b{=a ~b}\n";
    ContentDir::writeBytes(dir.path() / "course.gift", gift);
    fs::create_directories(dir.path() / "topics");
    BankImport request = importOf(BankFormat::gift, dir.path() / "course.gift", dir.path() / "topics");
    request.split = true;
    Outcome r = import(request);
    ASSERT_EQ(r.status, 0) << r.err;
    // A block holds nine topics, so ten categories need two blocks, numbered after the file's
    // name, and the tenth becomes topic 1 of block 2. Its file is 21.QZ, as the second digit runs
    // from 1 to 9.
    EXPECT_EQ(
        r.out,
        "1 course 1\n2 course 2\n#\n1 Раздел 1\n2 Раздел 2\n3 Раздел 3\n4 Раздел 4\n5 Раздел 5\n6 Раздел 6\n"
        "7 Раздел 7\n8 Раздел 8\n9 Раздел 9\n#\n1 Раздел 10\n#\n");
    EXPECT_EQ(r.err, "written 11 of 11\n");
    EXPECT_EQ(filesStartingWith(dir.path() / "topics", ""),
              (std::vector<std::string>{"11.QZ", "12.QZ", "13.QZ", "14.QZ", "15.QZ", "16.QZ", "17.QZ",
                                        "18.QZ", "19.QZ", "21.QZ"}));
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "topics" / "11.QZ"),
              utf8ToCp866("2\r\nРаздел 1\r\n*1\r\n#1Q1\r\n$a\r\n?b\r\n*2\r\n#1Q1b\r\n$a\r\n?b\r\n*\r\n"));
    // Again: the topics stand there now.
    Outcome again = import(request);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists: give --force"), std::string::npos) << again.err;

    // Two categories of one name under different parents stay two topics.
    ContentDir::writeBytes(dir.path() / "twins.gift",
                           "$CATEGORY: $course$/top/Физика/Тест 1\n\nФ{=a ~b}\n\n"
                           "$CATEGORY: $course$/top/Химия/Тест 1\n\nХ1{=a ~b}\n\nХ2{=a ~b}\n");
    fs::create_directories(dir.path() / "twins");
    BankImport twins = importOf(BankFormat::gift, dir.path() / "twins.gift", dir.path() / "twins");
    twins.split = true;
    Outcome two = import(twins);
    ASSERT_EQ(two.status, 0) << two.err;
    // The full category path tells the two apart, though the catalog shows only its last part. A
    // single block takes the file's name without a number.
    EXPECT_EQ(two.out, "1 twins\n#\n1 Тест 1\n2 Тест 1\n#\n");
    EXPECT_EQ(ContentDir::readBytes(dir.path() / "twins" / "12.QZ"),
              utf8ToCp866("2\r\nТест 1\r\n*1\r\n#1Х1\r\n$a\r\n?b\r\n*2\r\n#1Х2\r\n$a\r\n?b\r\n*\r\n"));
    Outcome one = import(importOf(BankFormat::gift, dir.path() / "twins.gift", std::nullopt));
    EXPECT_NE(one.err.find("the bank holds 2 categories"), std::string::npos) << one.err;

    // Past the 81 topics of a catalog: each question counted once, and said as such.
    std::string many;
    for (int c = 1; c <= 83; ++c) many += "$CATEGORY: Тема " + std::to_string(c) + "\n\nQ{=a ~b}\n\n";
    ContentDir::writeBytes(dir.path() / "many.gift", many);
    fs::create_directories(dir.path() / "many");
    BankImport beyond = importOf(BankFormat::gift, dir.path() / "many.gift", dir.path() / "many");
    beyond.split = true;
    Outcome past = import(beyond);
    EXPECT_EQ(past.status, 1);
    EXPECT_TRUE(
        past.err.ends_with("written 81 of 83; 2 in the categories past the 81 topics a catalog holds skipped "
                           "(lines 327, 331)\n"))
        << past.err;
}

TEST(QuestionBanks, TheSummaryCountsWhatTheFileHeld) {
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "bank.gift",
                           "Q1{=a ~b}\n\nTF{T}\n\nS1{=a}\n\nS2{=a =b}\n\nN{#1}\n\nQ2{=a ~b}\nQ3{=a ~b}\n\n"
                           "Q4{~%50%a ~%50%b ~c}\n");
    Outcome r = import(importOf(BankFormat::gift, dir.path() / "bank.gift", std::nullopt));
    EXPECT_EQ(r.status, 1);
    // The search starts before the closing line end, so it finds the end of the line above. If
    // there is only one line, npos + 1 wraps to 0 and the whole text is taken.
    std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    // The parts add up to what the file held: 3 written + 2 + 1 + 2 skipped = 8. The converted
    // true/false question is among the 3 written, with Q1 and Q4. Status is 1 because of the
    // missing blank line, not because of the skipped kinds.
    EXPECT_EQ(
        last,
        "written 3 of 8; 1 true/false converted; 2 short-answer skipped (lines 5, 7); 1 numerical skipped "
        "(line 9); 2 without a blank line between them skipped (lines 11, 12)\n");
    EXPECT_NE(
        r.err.find(":11: error: 2 questions stand here without a blank line between them (lines 11 to 12)"),
        std::string::npos)
        << r.err;
}

TEST(QuestionBanks, QuestionsPastWhatATopicHoldsAreCountedApartAndSaidOnce) {
    ContentDir dir;
    std::string gift;
    for (int i = 0; i < 32770; ++i) gift += "Q{=a ~b}\n\n";
    ContentDir::writeBytes(dir.path() / "bank.gift", gift);
    Outcome r = import(importOf(BankFormat::gift, dir.path() / "bank.gift", dir.path() / "11.QZ"));
    // Nothing in the source is broken, so running over the limit is only a warning here, unlike
    // categories past the end of a catalog.
    EXPECT_EQ(r.status, 0);
    std::string file = (dir.path() / "bank.gift").string();
    EXPECT_EQ(r.err,
              file + ":65535: warning: a topic file holds at most 32767 questions; the rest are skipped\n" +
                  "written 32767 of 32770; 3 past the 32767 questions a topic holds skipped (lines 65535, "
                  "65537, 65539; --split makes a topic for each category)\n");
    EXPECT_TRUE(ContentDir::readBytes(dir.path() / "11.QZ").starts_with("32767\r\nbank\r\n*1\r\n"));
}

TEST(QuestionBanks, WhatCannotBeImportedIsNamedWithItsLine) {
    ContentDir dir;
    struct Case {
        const char* name;
        BankFormat format;
        std::string bytes;
        int status;
        std::string err;  // what standard error begins with, after the file's name
        // Not implied by the status: a malformed question gives 1 but the sound one before it is
        // still written, while a file that is not UTF-8 gives 1 and leaves no topic at all.
        bool written;
    };
    for (const auto& c : std::vector<Case>{
             {"SkippedKindIsAWarning", BankFormat::gift, "Q{=a ~b}\n\nS{=a}\n", 0,
              ":3: warning: a question of the kind short answer", true},
             {"MalformedIsAnError", BankFormat::gift, "Q{=a ~b}\n\nQ{=a ~b\n", 1,
              ":3: error: the answers opened with {", true},
             {"NotUtf8", BankFormat::gift, "Q{=a ~b}\n\nВопрос{=\xE4\xE0 ~b}\n", 1,
              ":3: error: the file is not UTF-8", false},
             {"NothingToWrite", BankFormat::aiken, "Q\nA. a\n", 1, ":1: error: the question ends", false},
             {"BrokenXml", BankFormat::xml, "<quiz><question type=\"truefalse\">", 1,
              ":1: error: the XML is broken", false},
             {"NotAQuiz", BankFormat::xml, "<?xml version=\"1.0\"?>\n<html/>", 1,
              ":2: error: the XML is broken here (a Moodle XML file holds <quiz>)", false},
             {"NoExternalEntities", BankFormat::xml,
              "<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<quiz>"
              "<question type=\"multichoice\"><questiontext><text>&x;?</text></questiontext>"
              "<answer fraction=\"100\"><text>a</text></answer><answer fraction=\"0\"><text>b</text></answer>"
              "</question></quiz>",
              0, "", true},
         }) {
        fs::path input = dir.path() / "bank.txt", output = dir.path() / "out.QZ";
        // The cases share one output name, so the topic of the previous case has to go; otherwise
        // the import would be refused, or an old file would pass for a new one.
        fs::remove(output);
        ContentDir::writeBytes(input, c.bytes);
        Outcome r = import(importOf(c.format, input, output));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        // An empty expectation skips the check, since starts_with would accept any text.
        if (!c.err.empty()) {
            EXPECT_TRUE(r.err.starts_with(input.string() + c.err)) << c.name << ": " << r.err;
        }
        EXPECT_EQ(fs::exists(output), c.written) << c.name;
        if (c.written) {
            // The system's account file normally has a line starting with root:, so finding it in
            // the topic would mean the external entity had been read in.
            EXPECT_EQ(ContentDir::readBytes(output).find("root:"), std::string::npos) << c.name;
        }
    }
    Outcome missing = import(importOf(BankFormat::gift, dir.path() / "none.gift", std::nullopt));
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.starts_with("testoria: cannot read ")) << missing.err;
    // On Linux a directory can be opened for reading and fails only at the read, so this needs the
    // read itself to be checked, not just the opening.
    Outcome directory = import(importOf(BankFormat::xml, dir.path(), std::nullopt));
    EXPECT_EQ(directory.status, 1);
    Outcome noTopic = exportBank({BankFormat::gift, dir.path() / "99.QZ", std::nullopt, false});
    EXPECT_EQ(noTopic.status, 1);
    EXPECT_EQ(noTopic.out, "");
}

}  // namespace
}  // namespace testoria

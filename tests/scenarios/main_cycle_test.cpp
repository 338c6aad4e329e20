// Whole visits on the virtual console: from the title screen through the
// registration, the test, the protocol record and the final screen to the
// exit prompt, and the restart for the next student.
#include "main/main_cycle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"
#include "support/visit_keys.h"
#include "text/cp866.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// Three questions whose answers are all correct, so that the marks decide
// the rating whatever order the answers are shuffled into: every answer
// marked gives 100, none gives 0.
constexpr const char* topicFile =
    "3\r\nПроверочная тема\r\nвводная строка\r\n"
    "*1\r\nПервый вопрос\r\n$один\r\n$два\r\n$три\r\n"
    "*2\r\nВторой вопрос\r\n$один\r\n$два\r\n$три\r\n"
    "*3\r\nТретий вопрос\r\n$один\r\n$два\r\n$три\r\n"
    "*\r\n";

struct Visit {
    ContentDir content;
    VirtualConsole console{content.path(), content.work()};
    Station st{console};

    Visit() {
        content.write("CONFIG.QZ", "1\r\n3\r\n1\r\n30\r\nABC\r\n0\r\n");
        content.write("CATALOG.QZ", "1 Проверка\r\n#\r\n1 Проверочная тема\r\n#\r\n");
        content.write("11.QZ", topicFile);
    }

    // Whether a working file is left in the station's working folder.
    bool workingFileLeft() const { return !content.workingFiles().empty(); }
    // PROTOCOL.QZ as UTF-8, its line ends kept as CR LF.
    std::string protocol() const {
        std::string utf8;
        for (char c : ContentDir::readBytes(content.path() / "PROTOCOL.QZ"))
            utf8 += c == '\r' || c == '\n' ? std::string(1, c) : cp866ToUtf8(std::string(1, c));
        return utf8;
    }

    // Title screen, rules screen (Enter), the registration as typed on a
    // Latin keyboard, block 1 and topic 1.
    void arrive(std::string_view surnameKeys = "bdfyjd", std::string_view group = "101",
                std::string_view facultyKeys = "abp") {
        visit::registerStudent(console, surnameKeys, group, facultyKeys);
        visit::chooseTopic(console);
    }
    // One question: every answer marked (100) or none (0); then a key on the
    // result prompt.
    void answer(bool markAll, std::string_view resultKey = "\r") {
        if (markAll) {
            for (const auto& k : {keys::right, keys::down, keys::right, keys::down, keys::right})
                console.press(k, 0.5);
        }
        console.press(keys::enter, 0.5);
        console.type(resultKey, 1);
    }
    void supervisorUnlocks() { visit::unlockWithCode(console, "ABC", 2); }
    void runUntilScriptEnds() { EXPECT_THROW(mainCycle(st), ScriptEnded); }
};

TEST(Visit, FromTheTitleScreenToTheExitPrompt) {
    Visit v;
    v.arrive();
    v.answer(true);
    v.answer(true);
    v.answer(false);
    v.runUntilScriptEnds();  // on the final screen

    // 200 / 3 questions: 67, with its blank.
    EXPECT_EQ(v.console.row(10), "    Ваш окончательный рейтинг, ИВАНОВ");
    EXPECT_EQ(v.console.row(11), "                    =  67%");
    EXPECT_EQ(v.console.row(13), "");
    EXPECT_EQ(v.console.row(14), "");
    EXPECT_EQ(v.protocol(), "12-21-1987" + v.console.timeText() + "/ИВАНОВ/101ФИЗ 67/\r\n");
    EXPECT_EQ(cp866ToUtf8(v.st.state.registration.faculty), "ФИЗ");

    Visit w;
    w.arrive();
    w.answer(true);
    w.answer(true);
    w.answer(false);
    w.supervisorUnlocks();
    w.runUntilScriptEnds();  // on the exit prompt
    EXPECT_EQ(w.console.row(15), std::string(19, ' ') + "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc");
    for (int r = 1; r <= 25; ++r) {
        if (r != 15) {
            EXPECT_EQ(w.console.row(r), "") << r;
        }
    }
    EXPECT_TRUE(w.workingFileLeft());

    Visit x;
    x.arrive();
    x.answer(true);
    x.answer(true);
    x.answer(false);
    x.supervisorUnlocks();
    x.console.press(keys::esc, 1);
    mainCycle(x.st);  // Esc on the exit prompt ends the program
    EXPECT_TRUE(x.console.scriptDone());
    EXPECT_FALSE(x.workingFileLeft());
    EXPECT_EQ(x.console.row(15), std::string(19, ' ') + "ДЛЯ ВЫХОДА ИЗ ПРОГРАММЫ НАЖАТЬ Esc");
    EXPECT_EQ(x.protocol().substr(0, 10), "12-21-1987");
    EXPECT_EQ(x.protocol().substr(18), "/ИВАНОВ/101ФИЗ 67/\r\n");
}

TEST(Visit, ATestEndedEarlyByTheSupervisorIsRecordedWithItsAverage) {
    Visit v;
    v.arrive();
    v.answer(true);
    v.answer(false, "\x1b");   // Esc on the second result prompt
    v.console.type("ABC", 1);  // and the code: the third question is not asked
    v.runUntilScriptEnds();    // on the final screen
    // 100 and 0 over the two questions asked.
    EXPECT_EQ(v.console.row(11), "                    =  50%");
    EXPECT_EQ(v.protocol(), "12-21-1987" + v.console.timeText() + "/ИВАНОВ/101ФИЗ 50/\r\n");
}

TEST(Visit, RegistrationAsksAgainWhileAFieldIsEmpty) {
    Visit v;
    v.console.type("x\r");
    v.console.type("\r");   // empty surname: asked again
    v.console.type("b\r");  // a surname of one letter: И
    v.console.type("\r");   // empty group: asked again
    v.console.type("101\r");
    v.console.type("\r");  // empty faculty: the group again
    v.console.type("2 2\r");
    v.console.type(utf8ToCp866("хим\r"));  // typed on a Russian keyboard
    v.console.type("\x1b");                // the catalog's block prompt: stops here
    v.runUntilScriptEnds();
    EXPECT_EQ(cp866ToUtf8(v.st.state.registration.surname), "И");
    EXPECT_EQ(cp866ToUtf8(v.st.state.registration.groupNumber), "2 2");
    EXPECT_EQ(cp866ToUtf8(v.st.state.registration.faculty), "ХИМ");
}

TEST(Visit, TheRegistrationLineAtEachPrompt) {
    struct Case {
        std::string keys;  // typed after the title and rules screens
        std::string prompt;
        std::string surname, group;
    } cases[] = {
        {"", "Ваша фамилия?", "", ""},
        {"\r", "Ваша фамилия?", "", ""},
        {"bdfyjd\r", "Номер группы?", "ИВАНОВ", ""},
        {"bdfyjd\r101\r", "Факультет?", "ИВАНОВ", "101"},
        {"bdfyjd\r101\r\r", "Номер группы?", "ИВАНОВ", "101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt + " after " + std::to_string(c.keys.size()) + " keys");
        Visit v;
        v.console.type("x\r" + c.keys);
        v.runUntilScriptEnds();
        // The prompt on a blanked line from column 24, the cursor visible at
        // column 39 with its low shape, the hints of the registration.
        EXPECT_EQ(v.console.row(10), std::string(23, ' ') + c.prompt);
        EXPECT_EQ(v.console.cursorRow(), 10);
        EXPECT_EQ(v.console.cursorColumn(), 39);
        EXPECT_TRUE(v.console.screen().cursorVisible());
        EXPECT_EQ(v.console.screen().cursorShape(), (std::pair<int, int>{0, 5}));
        EXPECT_NE(v.console.row(21).find("ИСПОЛЬЗУЙТЕ ТОЛЬКО ЗАГЛАВНЫЕ БУКВЫ  РУССКОГО АЛФАВИТА !!!"),
                  std::string::npos);
        EXPECT_NE(v.console.row(22).find("Стирать клавишей <--.  Ввод заканчивайте нажатием <ENTER>"),
                  std::string::npos);
        for (int r = 5; r <= 19; ++r) {
            if (r != 10) {
                EXPECT_EQ(v.console.row(r), "") << r;
            }
        }
        EXPECT_EQ(cp866ToUtf8(v.st.state.registration.surname), c.surname);
        EXPECT_EQ(cp866ToUtf8(v.st.state.registration.groupNumber), c.group);
    }
}

TEST(Visit, EscOnTheRulesScreenShowsTheDemonstrationFirst) {
    Visit v;
    v.console.type("x");
    v.console.press(keys::esc);
    v.console.press(keys::enter);          // the demonstration's answer entry
    v.console.type("q");                   // its last key
    v.runUntilScriptEnds();                // on the registration screen
    EXPECT_GT(v.console.seconds(), 37.8);  // the lesson's 38 seconds of script
    EXPECT_EQ(v.console.row(10), std::string(23, ' ') + "Ваша фамилия?");
    EXPECT_EQ(v.console.cells(2, 2, 79), std::string(78, ' '));
}

TEST(Visit, TheFinalScreenOpensOnlyToEscAndTheCode) {
    // `keys` typed one by one as the station asks for them, then `later`
    // the same way once `laterSeconds` have passed.
    struct Case {
        const char* what;
        std::string keys;
        bool unlocked;
        std::string later = {};
        double laterSeconds = 0;
    } cases[] = {
        {"Esc and the code",
         "\x1b"
         "ABC",
         true},
        {"other keys first",
         "x\r\x03\x1a\x1c"
         "ABC\x1b"
         "ABC",
         true},
        {"a wrong code, then the right one after the wait",
         "\x1b"
         "ABD",
         true,
         "\x1b"
         "ABC",
         1.5},
        {"a wrong code, then the right one at once (a typo is free)",
         "\x1b"
         "ABD\x1b"
         "ABC",
         true},
        {"the code without Esc", "ABC", false},
        {"the code in small letters",
         "\x1b"
         "abc",
         false},
        {"a wrong code",
         "\x1b"
         "ABD",
         false},
        {"Esc, then Esc within the code",
         "\x1b\x1b"
         "AB",
         false},
        {"Esc within the code begins it again",
         "\x1b"
         "A\x1b"
         "ABC",
         true},
        {"Enter within the code ends it",
         "\x1b"
         "A\rBC",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Visit v;
        v.st.state.registration.surname = utf8ToCp866("ИВАНОВ");
        v.st.state.rating.ratingText = "-12";
        v.st.state.configuration.supervisorCode = "ABC";
        v.console.type(c.keys);
        if (!c.later.empty()) v.console.type(c.later, c.laterSeconds);
        if (c.unlocked) {
            finalScreen(v.st);
            EXPECT_TRUE(v.console.scriptDone());
        } else {
            EXPECT_THROW(finalScreen(v.st), ScriptEnded);
        }
        EXPECT_EQ(v.console.row(10), "    Ваш окончательный рейтинг, ИВАНОВ");
        EXPECT_EQ(v.console.row(11), "                    = -12%");
        EXPECT_TRUE(v.console.bells().empty());  // no beep on this screen
    }
}

TEST(Visit, TheExitPromptEndsOnlyOnEsc) {
    for (const std::string& key : {std::string("\x1b"), std::string("\r"), std::string("\x03"), keys::f1}) {
        Visit v;
        v.console.press(key);
        EXPECT_EQ(exitPrompt(v.st), key == keys::esc) << cp866ToUtf8(key);
    }
}

TEST(Visit, ASecondStudentAfterTheRestart) {
    Visit v;
    v.arrive();
    v.answer(true);
    v.answer(true);
    v.answer(false);
    v.supervisorUnlocks();
    v.console.type("\x03", 1);  // any key but Esc: the next student
    v.arrive("gtnhjd", "202", "[bv");
    v.answer(true);
    v.answer(true);
    v.answer(true);
    v.supervisorUnlocks();
    v.console.press(keys::esc, 1);
    mainCycle(v.st);
    EXPECT_TRUE(v.console.scriptDone());

    // The second rating counts only the second student's answers.
    std::string p = v.protocol();
    auto firstEnd = p.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(p.substr(18, firstEnd - 18), "/ИВАНОВ/101ФИЗ 67/");
    EXPECT_EQ(p.substr(firstEnd + 2 + 18), "/ПЕТРОВ/202ХИМ 100/\r\n");
    EXPECT_LT(p.substr(0, 18), p.substr(firstEnd + 2, 18));  // the earlier record first
    EXPECT_FALSE(v.workingFileLeft());
}

TEST(Visit, TheRestartClearsEverythingAndReadsTheConfigurationAgain) {
    Visit v;
    startUp(v.st);
    EXPECT_EQ(v.st.state.configuration.testLength, 3);
    v.st.state.registration.surname = "X";
    v.st.state.rating.scoreSum = 300;
    v.st.state.question.answerText = {"$a", "?b", "?c"};
    v.st.state.question.answerMark = {0, 0, 1};
    v.st.state.trapArmed = true;
    v.console.onTimer(1, [] {});
    v.console.openFile("CATALOG.QZ", 1, FileMode::input);
    ContentDir::writeBytes(v.console.workingFilePath(), "*999999");
    ASSERT_TRUE(v.workingFileLeft());

    restart(v.st);
    EXPECT_EQ(v.st.state.registration.surname, "");
    EXPECT_EQ(v.st.state.rating.scoreSum, 0);
    EXPECT_EQ(v.st.state.question.answerCount(), 0);
    EXPECT_TRUE(v.st.state.question.answerMark.empty());
    EXPECT_EQ(v.st.state.registration.keyMap[static_cast<unsigned char>('f')], 0);
    EXPECT_FALSE(v.st.state.trapArmed);
    EXPECT_FALSE(v.console.files().isOpen(1));
    EXPECT_FALSE(v.workingFileLeft());

    v.content.write("CONFIG.QZ", "1\r\n5\r\n1\r\n30\r\nXYZ\r\n0\r\n");
    startUp(v.st);
    EXPECT_EQ(v.st.state.configuration.testLength, 5);
    EXPECT_EQ(v.st.state.configuration.supervisorCode, "XYZ");
    EXPECT_EQ(v.st.state.registration.keyMap[static_cast<unsigned char>('f')],
              static_cast<unsigned char>('\x80'));
}

TEST(Visit, StartUpAndTheTitleScreenEachDropTenWaitingKeys) {
    Visit v;
    v.console.typeAt(0, "abcdefghijklmnopqrstu");  // 21 keys before the start
    v.console.type("\r");
    v.runUntilScriptEnds();
    EXPECT_EQ(v.st.state.pressedKey, "u");
    EXPECT_EQ(v.console.row(10), std::string(23, ' ') + "Ваша фамилия?");
}

TEST(Visit, TheGeneratorIsSeededFromTheTimeOfDay) {
    auto firstDraw = [](int hour, int minute, int second) {
        Visit v;
        v.console.setStartTime({2024, 5, 6, hour, minute, second, 0});
        startUp(v.st);
        return v.console.randomFraction();
    };
    EXPECT_EQ(firstDraw(9, 30, 0), firstDraw(9, 30, 0));
    EXPECT_NE(firstDraw(9, 30, 0), firstDraw(9, 30, 1));
    EXPECT_NE(firstDraw(9, 30, 0), firstDraw(15, 30, 0));
}

TEST(Visit, AProtocolThatCannotBeWrittenIsShownOnTheFinalScreen) {
    Visit v;
    fs::create_directory(v.content.path() / "PROTOCOL.QZ");
    v.arrive();
    v.answer(true);
    v.answer(true);
    v.answer(false);
    v.supervisorUnlocks();
    v.console.press(keys::esc, 1);
    v.console.setHorizonSeconds(7200);
    mainCycle(v.st);
    EXPECT_TRUE(v.console.scriptDone());
    EXPECT_EQ(v.st.state.abortFlag, 1);
    EXPECT_FALSE(v.console.bells().empty());

    Visit w;
    fs::create_directory(w.content.path() / "PROTOCOL.QZ");
    w.arrive();
    w.answer(true);
    w.answer(true);
    w.answer(false);
    w.runUntilScriptEnds();  // on the final screen
    EXPECT_EQ(w.console.row(11), "                    =  67%");
    EXPECT_EQ(w.console.row(13), "    ВНИМАНИЕ! Результат НЕ ЗАПИСАН в протокол. Запишите его вручную.");
    EXPECT_EQ(w.console.row(14), "    PROTOCOL.QZ: файл недоступен (ошибка 75)");
}

}  // namespace
}  // namespace testoria

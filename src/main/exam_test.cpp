#include "main/exam.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"
#include "text/numbers.h"

namespace testoria {
namespace {

TEST(UpdateRating, RoundsTheAverageHalfToEven) {
    struct Case {
        std::vector<int> scores;
        std::vector<std::string> texts;  // ratingText after each question
    } cases[] = {
        {{25, 0}, {" 25", " 12"}},  // 12.5
        {{75, 0}, {" 75", " 38"}},  // 37.5
        {{-25, 0}, {"-25", "-12"}},
        {{-75, 0}, {"-75", "-38"}},
        {{100, 100, 0}, {" 100", " 100", " 67"}},  // 200 / 3
        {{100, 100, 100, 100}, {" 100", " 100", " 100", " 100"}},
        {{0, 0}, {" 0", " 0"}},
        {{-100, 33}, {"-100", "-34"}},  // -33.5
        {{20, -33, 67}, {" 20", "-6", " 18"}},
    };
    for (const auto& c : cases) {
        Rating rating;
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            rating.questionScore = c.scores[i];
            updateRating(rating, static_cast<int>(i) + 1);
            EXPECT_EQ(rating.ratingText, c.texts[i]) << "question " << i + 1 << " of case " << c.texts.back();
        }
    }
}

TEST(UpdateRating, TheSumHoldsNineHundredNinetyNineQuestions) {
    for (int score : {100, -100}) {
        Rating rating;
        for (int q = 1; q <= 999; ++q) {
            rating.questionScore = score;
            updateRating(rating, q);
        }
        EXPECT_EQ(rating.scoreSum, 999LL * score);
        EXPECT_EQ(rating.averageRating, score);
    }
}

// A content directory with a catalog of one block with one topic (11.QZ), a
// topic file, and a station whose random numbers are all 0: every question
// is drawn in file order and its answers stay unshuffled.
struct Visit {
    ContentDir dir;
    VirtualConsole console{dir.path()};
    Station st{console};

    explicit Visit(int testLength, std::filesystem::path workingFolder = {})
        : console(dir.path(), std::move(workingFolder)) {
        dir.write("CATALOG.QZ", "1 Блок\r\n#\r\n1 Тема\r\n#\r\n");
        st.state.configuration.testLength = testLength;
        st.state.configuration.resultWaitSeconds = 30;
        st.state.configuration.supervisorCode = "K7q";
        console.queueRandom(std::vector<double>(2000, 0.0));
    }

    // `n` records of a text and two answers, the first correct; line 1 says
    // `declared` questions (n when 0).
    void writeTopic(int n, int declared = 0) {
        std::string t = std::to_string(declared ? declared : n) + "\r\nТема\r\n";
        for (int i = 1; i <= n; ++i)
            t += "*" + std::to_string(i) + "\r\nВопрос " + std::to_string(i) + "\r\n$да\r\n?нет\r\n";
        dir.write("11.QZ", t + "*\r\n");
    }

    void chooseTopic11() { console.type("1\r1\r"); }
    // The keys of one answer entry, ended by Enter.
    void answer(const std::vector<std::string>& ks) {
        for (const auto& k : ks) console.press(k, 0.3);
        console.press(keys::enter, 0.3);
    }

    std::vector<double> startsOf(double hz) {
        std::vector<double> v;
        for (const auto& t : console.tones())
            if (t.hz == hz) v.push_back(t.startTick);
        return v;
    }

    // Runs the test until the script has no key left for a wait.
    bool runsOutOfScript() {
        try {
            runTest(st);
        } catch (const ScriptEnded&) {
            return true;
        }
        return false;
    }
};

TEST(TestRun, SkippedQuestionsCountInTheAverage) {
    Visit v(3);
    v.writeTopic(3);
    v.chooseTopic11();
    v.answer({keys::right});  // 100
    v.console.press(keys::enter);
    v.answer({});  // nothing marked: 0
    v.console.press(keys::enter);
    v.answer({keys::right});  // 100
    v.console.press("x");
    runTest(v.st);
    EXPECT_TRUE(v.console.scriptDone());
    EXPECT_EQ(v.st.state.rating.ratingText, " 67");
    EXPECT_EQ(v.st.state.rating.scoreSum, 200);
    EXPECT_EQ(v.console.cells(21, 2, 79),
              std::string(14, ' ') + "Вы ответили на  3 вопросов. Ваш рейтинг = 67%" + std::string(19, ' '));
    EXPECT_EQ(v.console.cells(22, 16, 61), "Нажмите клавишу <ENTER> для продолжения работы");
    EXPECT_EQ(v.startsOf(4000).size(), 3u);
    EXPECT_FALSE(v.console.files().isOpen(2));
}

TEST(TestRun, TheResultPromptGoesOnByItself) {
    Visit v(2);
    v.st.state.configuration.resultWaitSeconds = 5;
    v.writeTopic(2);
    v.chooseTopic11();
    v.answer({});
    // No key on the result prompt: the next one comes in the second entry.
    v.console.press(keys::right, 8);
    v.console.press(keys::enter, 0.3);
    runTest(v.st);
    EXPECT_TRUE(v.console.scriptDone());
    EXPECT_TRUE(v.st.state.resultTimedOut);
    EXPECT_EQ(v.st.state.keyInput, "");
    EXPECT_EQ(v.st.state.rating.ratingText, " 50");
    // The first Enter, due during the 1-second wait, came at the entry's
    // first wait; then the 5-second result wait, the second question and its
    // 1-second wait before the start tone.
    auto starts = v.startsOf(4000);
    ASSERT_EQ(starts.size(), 2u);
    Tick firstEnter = static_cast<Tick>(starts[0]);
    EXPECT_EQ(static_cast<Tick>(starts[1]), firstEnter + secondsToTicks(5) + secondsToTicks(1));
}

TEST(TestRun, EscAndTheRightCodeMakeThisQuestionTheLast) {
    struct Case {
        int lastQuestion;
        std::string rating;  // the first question scores 100, the others 0
    } cases[] = {{1, " 100"}, {3, " 33"}, {4, " 25"}, {10, " 10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastQuestion);
        Visit v(10);
        v.writeTopic(10);
        v.chooseTopic11();
        for (int q = 1; q <= c.lastQuestion; ++q) {
            v.answer(q == 1 ? std::vector<std::string>{keys::right} : std::vector<std::string>{});
            if (q < c.lastQuestion) {
                v.console.press(keys::enter);
            } else {
                v.console.press(keys::esc);
                v.console.type("K7q", 40);  // long after the result prompt's timeout
            }
        }
        runTest(v.st);
        EXPECT_TRUE(v.console.scriptDone());
        EXPECT_EQ(v.st.state.rating.ratingText, c.rating);
        EXPECT_EQ(v.st.state.keyInput, "K7q");
        std::string prompt =
            "Вы ответили на " + numberText(c.lastQuestion) + " вопросов. Ваш рейтинг =" + c.rating + "%";
        EXPECT_NE(v.console.row(21).find(prompt), std::string::npos) << v.console.row(21);
        EXPECT_EQ(v.startsOf(4000).size(), static_cast<std::size_t>(c.lastQuestion));
        EXPECT_EQ(v.console.bells().size(), 1u);  // the beep after Esc
    }
}

TEST(TestRun, EscAndAWrongCodeGoOn) {
    struct Case {
        const char* name;
        std::vector<std::string> code;
    } cases[] = {{"another code", {"a", "b", "c"}},
                 {"another letter case", {"k", "7", "Q"}},
                 {"two right characters", {"K", "7", "x"}},
                 {"an arrow for the last character", {"K", "7", keys::up}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Visit v(2);
        v.writeTopic(2);
        v.chooseTopic11();
        v.answer({keys::right});
        v.console.press(keys::esc);
        for (const auto& k : c.code) v.console.press(k);
        // The second question: a wrong code goes on, at once while it is free.
        v.console.press(keys::enter, 0.5);
        v.console.press(keys::enter);
        runTest(v.st);
        EXPECT_TRUE(v.console.scriptDone());
        EXPECT_EQ(v.st.state.rating.ratingText, " 50");
        EXPECT_EQ(v.startsOf(4000).size(), 2u);
        EXPECT_EQ(v.console.bells().size(), 1u);
    }
}

// Esc and the code in one write (a password tool, ssh over a slow line) are
// read as the code: the right one ends the test, a wrong one goes on.
TEST(TestRun, EscAndTheCodeInOneWriteAreReadAsTheCode) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "the right code" : "a wrong code");
        Visit v(2);
        v.writeTopic(2);
        v.chooseTopic11();
        v.answer({keys::right});
        v.console.paste(right ? "\x1b"
                                "K7q"
                              : "\x1b"
                                "K7Q");
        if (!right) {
            v.console.press(keys::enter, 1);  // the second question
            v.console.press(keys::enter);
        }
        runTest(v.st);
        EXPECT_TRUE(v.console.scriptDone());
        EXPECT_EQ(v.startsOf(4000).size(), right ? 1u : 2u);
        EXPECT_EQ(v.st.state.rating.ratingText, right ? " 100" : " 50");
    }
}

// Rows 5-19 of the screen as UTF-8, for a message when a check fails.
std::string workArea(VirtualConsole& console) {
    std::string rows;
    for (int r = 5; r <= 19; ++r) rows += console.row(r) + "\n";
    return rows;
}

TEST(TestRun, ARejectedTopicShowsTheStationsOwnWordsOnly) {
    // A missing file, an unusable one (an empty line among the records) and
    // a working file that cannot be made: the student reads the one Russian
    // line; the reason is kept for the teacher's check, never shown.
    auto folder = std::filesystem::temp_directory_path() / ("testoria-work-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        const char* keys;
        bool unusable, noWorkingFolder;
        const char* problem;  // part of topicProblem
    } cases[] = {
        {"missing", "1\r9\r", false, false, "19.QZ"},
        {"an empty line", "1\r1\r", true, false, "line 5"},
        {"no working file", "1\r1\r", false, true, "working file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Visit v(1, c.noWorkingFolder ? folder : std::filesystem::path{});
        v.writeTopic(3);
        if (c.unusable) v.dir.write("11.QZ", "1\r\nТема\r\n*1\r\nВопрос\r\n\r\n$да\r\n*\r\n");
        if (c.noWorkingFolder) {
            v.console.workingFolder().folder();
            std::filesystem::remove(folder);
        }
        v.console.type(c.keys);
        v.console.setHorizonSeconds(1);
        ASSERT_TRUE(v.runsOutOfScript());  // in the middle of the 2-second message
        EXPECT_EQ(v.console.cells(12, 25, 51), "Этого файла нет в каталоге!");
        EXPECT_EQ(v.console.cell(12, 25).attr, 0x07);
        for (int r = 5; r <= 19; ++r) {
            if (r == 12) continue;
            EXPECT_EQ(v.console.row(r), "") << "row " << r << "\n" << workArea(v.console);
        }
        EXPECT_EQ(v.console.row(12), std::string(24, ' ') + "Этого файла нет в каталоге!");
        EXPECT_NE(v.st.state.topicProblem.find(c.problem), std::string::npos) << v.st.state.topicProblem;
        EXPECT_EQ(v.console.bells().size(), 1u);
        EXPECT_EQ(v.st.state.abortFlag, 1);
    }
}

TEST(TestRun, TheGetReadyScreenIsShownBeforeTheDraw) {
    Visit v(1);
    v.writeTopic(3);
    v.chooseTopic11();
    v.console.recordScreens();
    v.console.setHorizonSeconds(0.5);
    ASSERT_TRUE(v.runsOutOfScript());  // in the wait before the first answer entry
    // The screens shown: some hold the get-ready lines, blinking light cyan,
    // and the first of them came before the question replaced them.
    const std::string first = "С О Б Е Р И Т Е С Ь  ПЕРЕД  С Т А Р Т О М!!!";
    const std::string second = "ЖДИТЕ ВОПРОСА,  НЕ   НАЖИМАЯ НИКАКИХ КЛАВИШ!";
    const auto& screens = v.console.recordedScreens();
    auto rowOf = [](const std::string& cells, int row, int from, std::size_t count) {
        std::string bytes, attrs;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = ((static_cast<std::size_t>(row) - 1) * 80 + (from - 1) + i) * 2;
            bytes += cells[at];
            attrs += cells[at + 1];
        }
        return std::pair{cp866ToUtf8(bytes), attrs};
    };
    std::optional<std::size_t> getReady, question;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        auto [row13, attrs13] = rowOf(screens[i], 13, 18, 44);
        auto [row15, attrs15] = rowOf(screens[i], 15, 18, 44);
        if (!getReady && row13 == first && row15 == second) {
            getReady = i;
            EXPECT_EQ(attrs13, std::string(44, static_cast<char>(0x8B)));  // light cyan 11, blinking
        }
        if (!question && rowOf(screens[i], 6, 2, 8).first == "Вопрос 1") question = i;
    }
    ASSERT_TRUE(getReady) << screens.size() << " screens shown";
    ASSERT_TRUE(question);
    EXPECT_LT(*getReady, *question);
}

// The last record has no answer lines: it is not asked, nothing of it is
// shown, and it does not count; the test ends with the questions before it.
TEST(TestRun, ALastQuestionWithoutAnswersIsNotAsked) {
    Visit v(3);
    v.dir.write("11.QZ",
                "3\r\nТема\r\n*1\r\nВопрос 1\r\n$да\r\n?нет\r\n*2\r\nВопрос 2\r\n$да\r\n?нет\r\n"
                "*3\r\nВопрос без ответов\r\n*\r\n");
    v.chooseTopic11();
    v.answer({keys::right});  // 100
    v.console.press(keys::enter);
    v.answer({keys::right});  // 100
    v.console.press(keys::enter);
    v.console.recordScreens();
    runTest(v.st);
    EXPECT_TRUE(v.console.scriptDone());
    EXPECT_EQ(v.st.state.rating.ratingText, " 100");
    EXPECT_EQ(v.st.state.rating.scoreSum, 200);
    EXPECT_EQ(v.startsOf(4000).size(), 2u);
    EXPECT_TRUE(v.console.bells().empty());
    EXPECT_NE(v.console.row(21).find("Вы ответили на  2 вопросов. Ваш рейтинг = 100%"), std::string::npos)
        << v.console.row(21);
    for (int r = 5; r <= 18; ++r)
        EXPECT_EQ(v.console.row(r), "") << "row " << r << "\n" << workArea(v.console);
    for (const auto& screen : v.console.recordedScreens()) {
        std::string characters;
        for (std::size_t i = 0; i < screen.size(); i += 2) characters += screen[i];
        EXPECT_EQ(characters.find(utf8ToCp866("без ответов")), std::string::npos);
    }
}

TEST(TestRun, AfterAMissingTopicFileTheNextChoiceRuns) {
    Visit v(1);
    v.writeTopic(3);
    v.console.type("1\r9\r");
    v.chooseTopic11();
    v.answer({keys::right});
    v.console.press(keys::enter);
    runTest(v.st);
    EXPECT_TRUE(v.console.scriptDone());
    EXPECT_EQ(v.st.state.rating.ratingText, " 100");
    EXPECT_EQ(v.st.state.topicFileName, "11.QZ");
    auto starts = v.startsOf(4000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_GE(starts[0], static_cast<double>(secondsToTicks(2) + secondsToTicks(1)));
}

TEST(TestRun, AShortTopicFileEndsTheTestEarly) {
    struct Case {
        const char* name;
        int declared;  // the count on line 1; 0 for the true number
    } cases[] = {{"fewer questions than testLength", 0}, {"fewer records than the count says", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Visit v(5);
        v.writeTopic(2, c.declared);
        v.chooseTopic11();
        v.answer({keys::right});
        v.console.press(keys::enter);
        v.answer({keys::right});
        v.console.press(keys::enter);
        runTest(v.st);
        EXPECT_TRUE(v.console.scriptDone());
        EXPECT_EQ(v.st.state.rating.ratingText, " 100");
        EXPECT_NE(v.console.row(21).find("Вы ответили на  2 вопросов"), std::string::npos)
            << v.console.row(21);
        EXPECT_EQ(v.startsOf(4000).size(), 2u);
        EXPECT_EQ(v.st.state.abortFlag, 0);
        EXPECT_TRUE(v.console.bells().empty());
    }
}

}  // namespace
}  // namespace testoria

// The checker and the station agree: on every broken content fixture whose
// findings hold an error, the station, run on the virtual console, fails the
// way the fixture says (it stops at start-up, refuses a block, shows a list
// line without its number, rejects the topic, loses or merges lines, never unlocks); on every
// fixture with warnings only, a whole test runs to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "check/content_check.h"
#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "content/catalog.h"
#include "content/question_presentation.h"
#include "content/topic_file.h"
#include "content/working_file.h"
#include "main/configuration.h"
#include "main/exam.h"
#include "main/main_cycle.h"
#include "support/check_fixtures.h"
#include "support/visit_keys.h"
#include "text/cp866.h"
#include "text/station_error.h"

namespace testoria {
namespace {

using fixtures::Failure;

std::string upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

struct Scenario {
    const fixtures::Fixture& fixture;
    ContentDir dir;
    CheckReport report;
    VirtualConsole console{dir.path()};
    Station st{console};

    explicit Scenario(const fixtures::Fixture& f) : fixture(f) {
        fixtures::write(dir, f);
        report = checkContent(dir.path());
    }

    const Finding& firstError() const {
        return *std::find_if(report.findings.begin(), report.findings.end(),
                             [](const Finding& x) { return x.severity == Severity::error; });
    }

    // The station's error, which must stand where the checker's first error does.
    void expectErrorAtTheFinding(const StationError& e, const char* file) {
        const Finding& finding = firstError();
        EXPECT_EQ(upper(e.file()), file) << e.what();
        EXPECT_EQ(upper(finding.file), file);
        // Reading past the end names the line after the last one.
        bool pastTheEnd = e.number() == errors::inputPastEnd && e.line() == finding.line + 1;
        EXPECT_TRUE(e.line() == finding.line || pastTheEnd) << e.what() << " / " << finding.what;
    }

    // openTopic on 11.QZ with every question drawn, then the working file open for the questions.
    void prepareQuestions() {
        st.state.configuration = readConfiguration(st.console);
        st.state.topicFileName = "11.QZ";
        openTopic(st);
        ASSERT_EQ(st.state.abortFlag, 0) << st.state.topicProblem;
        console.openFile(console.workingFilePath().string(), workingFile, FileMode::input);
    }

    // Every question drawn; the last has no answers: two are asked, without a beep.
    void expectLastQuestionNotAsked() {
        startUp(st);
        console.type("1\r1\r");
        for (int q = 0; q < st.state.configuration.testLength; ++q) {
            console.press(keys::enter, 2);
            console.press(keys::enter, 1);
        }
        runTest(st);
        EXPECT_FALSE(console.scriptDone());  // the keys for a third question were never asked for
        EXPECT_EQ(st.state.recordsCopied, 3);
        EXPECT_EQ(st.state.questionNumber - 1, 2);
        EXPECT_TRUE(console.bells().empty());
    }

    // The list of the block typed, shown to its line `shown`, and the topic prompt.
    void expectWholeListShown() {
        startUp(st);
        console.type(fixture.keys);
        EXPECT_THROW(chooseTopic(st), ScriptEnded);
        EXPECT_EQ(console.row(19), "  ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕЙ ВАС ТЕМЫ:");
        bool shown = false;
        for (int row = 7; row <= 18; ++row) shown = shown || console.row(row) == fixture.shown;
        EXPECT_TRUE(shown) << fixture.shown;
    }

    void present(int question) {
        st.state.questionNumber = question;
        presentQuestion(st);
    }
};

class Agreement : public ::testing::TestWithParam<fixtures::Fixture> {};

TEST_P(Agreement, TheStationFailsWhereTheCheckerFindsAnError) {
    Scenario s(GetParam());
    const fixtures::Fixture& f = s.fixture;
    ASSERT_EQ(s.report.errors() > 0, f.failure != Failure::none) << "an error must come with its failure";
    State& state = s.st.state;

    switch (f.failure) {
        case Failure::none: {
            // A whole test: nothing marked, every result prompt passed on.
            startUp(s.st);
            s.console.type(f.keys.empty() ? "1\r1\r" : f.keys);
            for (int q = 0; q < state.configuration.testLength; ++q) {
                s.console.press(keys::enter, 2);
                s.console.press(keys::enter, 1);
            }
            runTest(s.st);
            EXPECT_EQ(state.abortFlag, 0) << state.topicProblem;
            EXPECT_GE(state.recordsCopied, 1);
            EXPECT_EQ(state.questionNumber - 1,
                      std::min(state.configuration.testLength, state.recordsCopied));
            EXPECT_EQ(state.rating.ratingText, " 0");
            break;
        }
        case Failure::lastQuestionNotAsked:
            s.expectLastQuestionNotAsked();
            break;
        case Failure::stopsAtStartUp:
            try {
                startUp(s.st);
                ADD_FAILURE() << "the station started";
            } catch (const StationError& e) {
                s.expectErrorAtTheFinding(e, upper(s.firstError().file).c_str());
            }
            break;
        case Failure::listsWithoutNumber: {
            // The line as written, with no digit to type for it.
            startUp(s.st);
            s.console.type(f.keys);
            EXPECT_THROW(chooseTopic(s.st), ScriptEnded);
            std::string line = s.console.row(7);
            EXPECT_FALSE(line.empty());
            EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(line[1]))) << line;
            break;
        }
        case Failure::refusesBlock:
            startUp(s.st);
            s.console.type(f.keys);
            EXPECT_THROW(chooseTopic(s.st), ScriptEnded);
            EXPECT_EQ(state.topicFileName, "");
            // The entry is blanked and the block prompt asked again.
            EXPECT_EQ(s.console.row(19), "  ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕГО ВАС БЛОКА ТЕМ:");
            EXPECT_EQ(s.console.cursorColumn(), 45);
            break;
        case Failure::listsWithoutClosingLine:
            s.expectWholeListShown();
            break;
        case Failure::rejectsTopic:
            // The topic file is rejected with a beep and the student is back at the catalog.
            s.st.state.configuration = readConfiguration(s.st.console);
            s.console.type(f.keys);
            EXPECT_THROW(runTest(s.st), ScriptEnded);
            EXPECT_EQ(state.abortFlag, 1);
            EXPECT_NE(state.topicProblem.find(state.topicFileName), std::string::npos) << state.topicProblem;
            EXPECT_FALSE(s.console.bells().empty());
            EXPECT_EQ(s.console.row(5), "  В данном каталоге содержатся следующие блоки тем:");
            break;
        case Failure::losesLastLine: {
            s.prepareQuestions();
            std::string topic = ContentDir::readBytes(s.dir.path() / "11.QZ");
            std::string lastLine = topic.substr(topic.rfind('\n') + 1);
            std::string working = ContentDir::readBytes(s.console.workingFolder().file());
            EXPECT_EQ(working.find(lastLine), std::string::npos);
            for (int q = 1; q <= state.recordsCopied; ++q) s.present(q);
            EXPECT_EQ(state.question.answerCount(), 1);  // of the last question's two answers
            break;
        }
        case Failure::mergesQuestions:
            s.prepareQuestions();
            EXPECT_EQ(state.recordsCopied, 3);
            s.present(1);
            s.present(2);
            // Question 2 took in question 3: its answers are question 3's, and
            // the next question is the closing line.
            EXPECT_NE(std::find(state.question.answerText.begin(), state.question.answerText.end(),
                                "?скорость тела"_cp866.str()),
                      state.question.answerText.end());
            EXPECT_EQ(state.questionLine, "*999999");
            break;
        case Failure::wordingRunsOn: {
            s.prepareQuestions();
            for (int q = 1; q < f.question; ++q) s.present(q);
            s.console.queueRandom({0.99});  // the group's last wording
            s.present(f.question);
            // It read on past its own answers: into the next question, or past the end.
            std::string nextHeader = "*" + std::to_string(f.question + 1);
            EXPECT_TRUE(state.abortFlag == 1 || state.questionLine != nextHeader) << state.questionLine;
            break;
        }
        case Failure::splitsLongLine: {
            s.prepareQuestions();
            for (int q = 1; q <= 3; ++q) s.present(q);
            auto begin = state.question.answerText.begin(), end = state.question.answerText.end();
            EXPECT_EQ(state.question.answerCount(), 3);
            EXPECT_NE(std::find(begin, end, "?лишний ответ"_cp866.str()), end);
            break;
        }
        case Failure::losesFirstCharacter: {
            s.prepareQuestions();
            for (int q = 1; q <= f.question; ++q) s.present(q);
            bool seen = false;
            for (int r = 5; r <= 18; ++r) seen = seen || s.console.row(r) == "   -" + f.shown;
            EXPECT_TRUE(seen) << "no answer row shows -" << f.shown;
            break;
        }
        case Failure::takesInNextQuestion: {
            s.prepareQuestions();
            for (int q = 1; q <= f.question; ++q) s.present(q);
            auto begin = state.question.answerText.begin(), end = state.question.answerText.end();
            EXPECT_NE(std::find(begin, end, utf8ToCp866(f.shown)), end) << f.shown;
            break;
        }
        case Failure::wordingNeverShown: {
            s.prepareQuestions();
            const std::string header = "*" + std::to_string(f.question);
            for (double r : {0.0, 0.2, 0.4, 0.6, 0.8, 0.99}) {
                // The record read afresh from its header, with the draw r for its wording.
                s.console.closeFile(workingFile);
                s.console.openFile(s.console.workingFilePath().string(), workingFile, FileMode::input);
                while (s.console.readFileLine(workingFile) != header) {
                }
                s.console.queueRandom({r});
                ASSERT_TRUE(presentRecord(s.st, header, 0)) << "r " << r;
                for (int row = 5; row <= 18; ++row)
                    EXPECT_EQ(s.console.row(row).find(f.shown), std::string::npos) << "r " << r;
            }
            break;
        }
        case Failure::asksFewer:
            // Four questions counted, three written: the draw that takes 4 (the
            // last of three strata lengthened) leaves the test a question short.
            s.st.state.configuration = readConfiguration(s.st.console);
            state.topicFileName = "11.QZ";
            s.console.queueRandom({0.9, 0.5, 0.9, 0.5, 0.1, 0.9});
            openTopic(s.st);
            EXPECT_EQ(state.abortFlag, 0) << state.topicProblem;
            EXPECT_EQ(state.recordsCopied, state.configuration.testLength - 1);
            break;
        case Failure::showsGarbage:
            s.st.state.configuration = readConfiguration(s.st.console);
            state.topicFileName = "11.QZ";
            openTopic(s.st);
            EXPECT_EQ(cp866ToUtf8(state.messageLine), f.shown);
            break;
        case Failure::neverUnlocks:
            s.st.state.configuration = readConfiguration(s.st.console);
            for (const char* typed : {"K7\r", "K7 ", "K7q", "K7K"}) {
                s.console.press(keys::esc, 1);
                s.console.type(typed);
            }
            EXPECT_THROW(finalScreen(s.st), ScriptEnded);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Agreement, ::testing::ValuesIn(fixtures::all()),
                         [](const auto& param) { return param.param.name; });

// The contrast to a code too short: the clean configuration's three
// characters after Esc leave the final screen.
TEST(AgreementOnTheCode, AThreeCharacterCodeUnlocks) {
    ContentDir dir;
    fixtures::write(dir, {});
    VirtualConsole console(dir.path());
    Station st(console);
    st.state.configuration = readConfiguration(st.console);
    visit::unlockWithCode(console);
    finalScreen(st);
    EXPECT_TRUE(console.scriptDone());
}

}  // namespace
}  // namespace testoria

// The sample content directory: every topic the catalog offers opens, holds
// enough questions for the configured test, and every question is complete
// and fits the work area above the status line.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/virtual/virtual_console.h"
#include "content/catalog.h"
#include "content/question_presentation.h"
#include "content/topic_file.h"
#include "content/working_file.h"
#include "support/content_test_dir.h"
#include "text/numbers.h"

namespace testoria {
namespace {

// TESTORIA_SOURCE_DIR must be defined by the build as a string; the samples are read from the
// source tree.
const std::filesystem::path examples = std::filesystem::path(TESTORIA_SOURCE_DIR) / "examples";
constexpr int lastQuestionRow = 18;  // the status line is on row 19

// Members are built in this order and destroyed in reverse, so the console outlives the station
// that refers to it.
struct ExamplesTest : ::testing::Test {
    ContentDir runtime;  // a private working file
    VirtualConsole console{examples};
    Station st{console};

    // The first line of CONFIG.QZ is read and dropped; the length is the number in the first three
    // characters of the second.
    int configuredTestLength() {
        console.openFile("CONFIG.QZ", 1, FileMode::input);
        console.readFileLine(1);
        int length = static_cast<int>(roundHalfEven(basicValue(console.readFileLine(1).substr(0, 3))));
        console.closeFile(1);
        return length;
    }
};

TEST_F(ExamplesTest, EveryTopicOfTheCatalogIsAUsableTopicFile) {
    const int testLength = configuredTestLength();
    ASSERT_GE(testLength, 1);
    int topics = 0;
    // Digits 1 to 9 are what the prompts accept, so the names tried run from 11.QZ to 99.QZ.
    for (int block = 1; block <= 9; ++block) {
        for (int topic = 1; topic <= 9; ++topic) {
            std::string name = std::to_string(block) + std::to_string(topic) + ".QZ";
            if (!std::filesystem::exists(examples / name)) continue;
            SCOPED_TRACE(name);
            ++topics;
            // The catalog offers it.
            console.type(std::to_string(block) + "\r");
            // Both answers are queued before chooseTopic runs, as it throws ScriptEnded when the
            // keys run out.
            console.type(std::to_string(topic) + "\r");
            chooseTopic(st);
            EXPECT_EQ(st.state.topicFileName, name);
            // chooseTopic takes any topic digit without looking at the list, so the screen is
            // checked too. Topics start on row 7: topic 2 must be on row 8, beginning " 2 ".
            EXPECT_EQ(console.row(6 + topic).substr(0, 3), " " + std::to_string(topic) + " ");

            // All its questions, each presented under several draws.
            for (int seed = 0; seed < 12; ++seed) {
                console.seedRandom(seed);
                // Set high so that the whole topic is copied, which the recordsCopied check below
                // confirms.
                st.state.configuration.testLength = 999;
                openTopic(st);
                ASSERT_EQ(st.state.abortFlag, 0) << st.state.topicProblem;
                ASSERT_GE(st.state.topicQuestionCount, testLength);
                ASSERT_EQ(st.state.recordsCopied, st.state.topicQuestionCount);
                console.openFile(console.workingFilePath().string(), workingFile, FileMode::input);
                for (int q = 1; q <= st.state.recordsCopied; ++q) {
                    st.state.questionNumber = q;
                    presentQuestion(st);
                    SCOPED_TRACE("question " + std::to_string(q));
                    EXPECT_GE(st.state.question.answerCount(), 3);
                    EXPECT_LE(st.state.question.answerCount(), 6);
                    // The row of the last answer: six answers starting on row 13 end on 18 and
                    // just fit.
                    EXPECT_LE(st.state.question.firstAnswerRow + st.state.question.answerCount() - 1,
                              lastQuestionRow);
                    // The work area begins on row 5, so answers starting there would leave no row
                    // for the text.
                    EXPECT_GT(st.state.question.firstAnswerRow, 5);  // every question has a text
                    // A leading '$' marks a correct answer; an empty answer has '\0' there and
                    // adds nothing.
                    int correct = 0;
                    for (const std::string& answer : st.state.question.answerText)
                        correct += answer[0] == '$';
                    EXPECT_GE(correct, 1);
                }
                EXPECT_EQ(st.state.questionLine, "*999999");
                // Frees the file number for the next seed's round.
                console.closeFile(workingFile);
            }
            EXPECT_TRUE(console.bells().empty());
        }
    }
    // Absent files are skipped above, so without this an empty directory would pass.
    EXPECT_GE(topics, 4);
}

}  // namespace
}  // namespace testoria

/*
 * Runs openTopic on topic files written into a ContentDir and checks what it leaves behind: the
 * bytes of the working file, the fields of State, the message line on the screen and the bells.
 * The fixture supplies a topic name and a test length; a test writes its topic text, queues random
 * numbers where the result depends on which questions are drawn, calls openTopic and compares. Two
 * outcomes are told apart: the topic stands with abortFlag 0, or the trap rejects it with one bell
 * and a named problem. Both files must end up closed either way.
 */
#include "content/topic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/virtual/virtual_console.h"
#include "content/working_file.h"
#include "support/content_test_dir.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// The three-question topic file of the station's documentation.
const char* const kinematics =
    "3\r\n"
    "Кинематика\r\n"
    "Вопросы составлены для первого курса\r\n"
    "*1\r\n"
    "#1Что изучает кинематика?\r\n"
    "$Движение тел без учёта его причин\r\n"
    "?Причины движения тел\r\n"
    "?Равновесие тел\r\n"
    "*2\r\n"
    "#3\r\n"
    "#2Какова единица скорости?\r\n"
    "#3В чём измеряют скорость?\r\n"
    "$метр в секунду\r\n"
    "?метр\r\n"
    "*3\r\n"
    "Ускорение - это\r\n"
    "?скорость тела\r\n"
    "$изменение скорости за единицу времени\r\n"
    "*\r\n";

// The order of the members matters: console gets its folders from dir and st works on console.
// They are destroyed in reverse, so the directory outlasts both of its users.
struct TopicFileTest : ::testing::Test {
    ContentDir dir;
    VirtualConsole console{dir.path(), dir.work()};
    Station st{console};

    void SetUp() override {
        st.state.topicFileName = "11.QZ";
        // A topic of three questions therefore gives two drawn ones unless a test sets another
        // length.
        st.state.configuration.testLength = 2;
    }
    void topic(const char* text) { dir.write("11.QZ", text); }
    // Raw bytes are compared, so the CR LF after each record line and the absence of a line end
    // after "*999999" are checked too.
    std::string working() { return ContentDir::readBytes(console.workingFolder().file()); }
    void expectFilesClosed() {
        EXPECT_FALSE(console.files().isOpen(topicFile));
        EXPECT_FALSE(console.files().isOpen(workingFile));
    }
    // One bell is part of the rule: openTopic runs guarded steps inside a guarded step, and a
    // single failure must be reported once, not again by the outer one.
    void expectRejected() {
        EXPECT_EQ(st.state.abortFlag, 1);
        EXPECT_EQ(console.bells().size(), 1u);
        EXPECT_FALSE(st.state.topicProblem.empty());
        expectFilesClosed();
    }
};

TEST_F(TopicFileTest, WorkedExampleGivesTheWorkingFileByteForByte) {
    topic(kinematics);
    // Run 1 = {1}, not lengthened, 1 drawn; run 2 lengthened to {2, 3}, 3 drawn.
    console.queueRandom({0.9, 0.0, 0.1, 0.5});
    openTopic(st);
    // The expected text is UTF-8 in the source, while the station's files hold CP866, so it is
    // converted before the comparison.
    EXPECT_EQ(working(), utf8ToCp866(workedExampleWorkingFile));
    EXPECT_EQ(st.state.abortFlag, 0);
    EXPECT_TRUE(st.state.trapArmed);
    EXPECT_EQ(st.state.topicQuestionCount, 3);
    EXPECT_EQ(st.state.recordsCopied, 2);
    EXPECT_EQ(st.state.messageLine, "Кинематика"_cp866);
    EXPECT_EQ(console.cells(2, 34, 43), "Кинематика");  // (78 - 10) / 2
    EXPECT_TRUE(console.bells().empty());
    EXPECT_TRUE(st.state.topicProblem.empty());
    expectFilesClosed();
}

// With three questions and a test length of 3 every number is drawn, so no random numbers are
// queued. A number stays wanted after its first match: the second record 2 is copied as well,
// which makes recordsCopied 4, more than the three numbers drawn.
TEST_F(TopicFileTest, AllQuestionsDrawnCopiesEveryRecordInFileOrder) {
    // Records out of order and a number that occurs twice are all found.
    topic("3\r\nT\r\n*2\r\n$b\r\n*1\r\n$a\r\n*3\r\n$c\r\n*2\r\n$b again\r\n*\r\n");
    st.state.configuration.testLength = 3;
    openTopic(st);
    EXPECT_EQ(working(), "*2\r\n$b\r\n*1\r\n$a\r\n*3\r\n$c\r\n*2\r\n$b again\r\n*999999");
    EXPECT_EQ(st.state.recordsCopied, 4);
    EXPECT_EQ(st.state.abortFlag, 0);
}

TEST_F(TopicFileTest, TitleAfterTheCountOnLineOne) {
    topic("3 Кинематика\r\nignored line\r\n*1\r\n$a\r\n*2\r\n$b\r\n*3\r\n$c\r\n*\r\n");
    st.state.configuration.testLength = 3;
    openTopic(st);
    EXPECT_EQ(st.state.topicQuestionCount, 3);
    EXPECT_EQ(st.state.topicTitle, "Кинематика"_cp866);
    EXPECT_EQ(working(), "*1\r\n$a\r\n*2\r\n$b\r\n*3\r\n$c\r\n*999999");
}

// The end of the file is tested right after a line is read and before it is written. "$y" is the
// last line, so it is taken for the closing line and dropped, though its record still counts as
// copied.
TEST_F(TopicFileTest, LastRecordWithoutClosingLineLosesItsLastLine) {
    topic("2\r\nT\r\n*1\r\n$a\r\n*2\r\n?x\r\n$y");
    openTopic(st);
    EXPECT_EQ(working(), "*1\r\n$a\r\n*2\r\n?x\r\n*999999");
    EXPECT_EQ(st.state.abortFlag, 0);
}

// Here "*" is not the last line, so it ends record 1 as an ordinary header would. The empty line
// after it is the last one and is never examined; elsewhere an empty line is an error.
TEST_F(TopicFileTest, ClosingLineFollowedByAnEmptyLineStillEndsTheLastRecord) {
    topic("1\r\nT\r\n*1\r\n$a\r\n*\r\n\r\n");
    st.state.configuration.testLength = 1;
    openTopic(st);
    EXPECT_EQ(working(), "*1\r\n$a\r\n*999999");
    EXPECT_EQ(st.state.abortFlag, 0);
}

// The topic file is opened before the working file, and recordsCopied is reset only once both are
// open. A failure at the first step therefore leaves the previous test's file and count in
// agreement.
TEST_F(TopicFileTest, MissingTopicFileLeavesWorkingFileAndMessageLine) {
    ContentDir::writeBytes(console.workingFilePath(), "*1\r\n$old\r\n*999999");
    st.state.messageLine = "Прежняя тема"_cp866;
    st.state.recordsCopied = 1;
    openTopic(st);
    expectRejected();
    EXPECT_TRUE(st.state.trapArmed);
    EXPECT_EQ(working(), "*1\r\n$old\r\n*999999");
    EXPECT_EQ(st.state.messageLine, "Прежняя тема"_cp866);
    EXPECT_EQ(st.state.recordsCopied, 1);  // still what the untouched working file holds
    EXPECT_NE(st.state.topicProblem.find("11.QZ"), std::string::npos);
}

TEST_F(TopicFileTest, OnlyCountAndTitleLeaveJustTheClosingLine) {
    topic("3\r\nКинематика\r\n");
    openTopic(st);
    expectRejected();
    EXPECT_EQ(working(), "*999999");
    EXPECT_EQ(st.state.recordsCopied, 0);
    EXPECT_EQ(st.state.messageLine, "Кинематика"_cp866);
}

// Broken topic files: the topic is rejected through the trap (one beep,
// abortFlag 1), both files closed, the problem named with its line.
TEST_F(TopicFileTest, BrokenTopicFilesAreRejected) {
    struct Case {
        const char* name;
        const char* text;
        const char* problem;  // part of topicProblem
    } cases[] = {
        {"empty file", "", "line 1"},
        {"count only", "3\r\n", "line 2"},
        {"empty line before the first record", "2\r\nT\r\n\r\n*1\r\n$a\r\n*2\r\n$b\r\n*\r\n", "line 3"},
        {"empty line in a drawn record", "2\r\nT\r\n*1\r\n$a\r\n\r\n?b\r\n*2\r\n$b\r\n*\r\n", "line 5"},
        {"empty line in a record not drawn", "4\r\nT\r\n*1\r\n$a\r\n*2\r\n\r\n$b\r\n*\r\n", "line 6"},
        {"count 0", "0\r\nT\r\n*1\r\n$a\r\n*\r\n", "line 1"},
        {"count -1", "-1\r\nT\r\n*1\r\n$a\r\n*\r\n", "line 1"},
        {"count 40000", "40000\r\nT\r\n*1\r\n$a\r\n*\r\n", "line 1"},
        {"count not a number", "drei\r\nT\r\n*1\r\n$a\r\n*\r\n", "line 1"},
        {"count beyond any number", "1e999\r\nT\r\n*1\r\n$a\r\n*\r\n", "line 1"},
        {"record number beyond 16 bits", "2\r\nT\r\n*1\r\n$a\r\n*99999\r\n$b\r\n*\r\n", "line 5"},
        {"no record of a drawn number", "1\r\nT\r\n*5\r\n$a\r\n*\r\n", "No record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory, console and station for each case keep the bell count and abortFlag of
        // one case out of the next.
        ContentDir caseDir;
        caseDir.write("11.QZ", c.text);
        VirtualConsole con{caseDir.path()};
        Station s{con};
        s.state.topicFileName = "11.QZ";
        s.state.configuration.testLength = 2;
        con.queueRandom({0.9, 0.0, 0.9, 0.0});  // draws 1 and 2 (of 2) or 1 and 3 (of 4)
        openTopic(s);
        EXPECT_EQ(s.state.abortFlag, 1);
        EXPECT_EQ(con.bells().size(), 1u);
        EXPECT_NE(s.state.topicProblem.find(c.problem), std::string::npos) << s.state.topicProblem;
        EXPECT_FALSE(con.files().isOpen(topicFile));
        EXPECT_FALSE(con.files().isOpen(workingFile));
    }
}

// The draw is limited to min(3, 5) = 3, so drawnCount shows the real number and not the configured
// length.
TEST_F(TopicFileTest, FewerQuestionsThanTheTestLengthDrawsThemAll) {
    topic(kinematics);
    st.state.configuration.testLength = 5;
    openTopic(st);
    EXPECT_EQ(st.state.abortFlag, 0);
    EXPECT_EQ(st.state.drawnCount, 3);
    EXPECT_EQ(st.state.recordsCopied, 3);
}

// Drawn numbers without a record are not an error as long as at least one record was copied; only
// a count of 0 rejects the topic.
TEST_F(TopicFileTest, FewerRecordsThanTheCountClaimsAreCounted) {
    // Line 1 claims 10, the file holds records 1 to 3; runs of 2: 1-2, 3-4, ...
    topic("10\r\nT\r\n*1\r\n$a\r\n*2\r\n$b\r\n*3\r\n$c\r\n*\r\n");
    st.state.configuration.testLength = 5;
    console.queueRandom({0.5, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.0});
    openTopic(st);
    EXPECT_EQ(st.state.abortFlag, 0);
    EXPECT_EQ(st.state.drawnCount, 5);
    EXPECT_EQ(st.state.recordsCopied, 2);  // 1 and 3; 5, 7 and 9 have no record
    EXPECT_EQ(working(), "*1\r\n$a\r\n*3\r\n$c\r\n*999999");
}

TEST_F(TopicFileTest, LongTitleShowsItsStartAndTheTopicStands) {
    std::string title(90, 'x');
    dir.write("11.QZ", "1\r\n" + title + "\r\n*1\r\n$a\r\n*\r\n");
    openTopic(st);
    EXPECT_EQ(st.state.abortFlag, 0);
    // Columns 2 to 76 hold 75 characters, so the last 15 of the 90 are not shown.
    EXPECT_EQ(console.cells(2, 2, 76), std::string(75, 'x'));
    EXPECT_EQ(st.state.recordsCopied, 1);
}

// The title is read without the first-character test, so an empty line is accepted here, while the
// same line just after the title would reject the topic.
TEST_F(TopicFileTest, EmptyTitleShowsAnEmptyMessageLine) {
    st.state.messageLine = "old";
    topic("1\r\n\r\n*1\r\n$a\r\n*\r\n");
    openTopic(st);
    EXPECT_EQ(st.state.abortFlag, 0);
    EXPECT_EQ(st.state.messageLine, "");
}

// The topic file is already open when opening the working file fails, so this checks that it is
// closed on the error path.
TEST_F(TopicFileTest, AWorkingFileThatCannotBeMadeClosesTheTopicFile) {
    topic(kinematics);
    console.workingFolder().folder();
    std::filesystem::remove_all(dir.work());  // the folder went away under the station
    openTopic(st);
    expectRejected();
    EXPECT_NE(st.state.topicProblem.find("working file"), std::string::npos) << st.state.topicProblem;

    // Nothing is left open: once the folder is back the next attempt works.
    std::filesystem::create_directory(dir.work());
    openTopic(st);
    EXPECT_EQ(st.state.abortFlag, 0);
    // Any draw of two from three gives two copied records here, so the random numbers need not be
    // queued.
    EXPECT_EQ(st.state.recordsCopied, 2);
}

// The second result is shorter, 18 bytes against 23, so a file that was overwritten without being
// emptied would keep 5 old bytes at its end.
TEST_F(TopicFileTest, WorkingFileIsEmptiedAtEachTest) {
    topic("2\r\nT\r\n*1\r\n$a\r\n*2\r\n$b\r\n*\r\n");
    openTopic(st);
    topic("1\r\nT\r\n*1\r\n$only\r\n*\r\n");
    openTopic(st);
    EXPECT_EQ(working(), "*1\r\n$only\r\n*999999");
}

}  // namespace
}  // namespace testoria

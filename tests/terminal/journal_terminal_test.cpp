// The results journal of the real program: a test cut off by a hang-up in
// the middle of its second question leaves the row of the first question and
// the end row of an interrupted test, and no protocol record.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "pty_session.h"
#include "results/journal_columns.h"
#include "station_checks.h"

namespace testoria::terminal {
namespace {

namespace fs = std::filesystem;

TEST(JournalOnTheTerminal, AHangUpMidTestWritesTheInterruptedRow) {
    PtySession s(Launch::onCopyOfExamples());
    const fs::path protocol = s.contentDir() / "PROTOCOL.QZ";
    std::error_code ec;
    const auto protocolBefore = fs::exists(protocol) ? fs::file_size(protocol, ec) : 0;
    goToFirstQuestion(s);
    s.key(VTERM_KEY_ENTER);  // the first question, nothing marked
    ASSERT_TRUE(s.waitForRow(22, "Нажмите клавишу <ENTER> для продолжения работы")) << s.dump();
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.waitForRow(21, "Строку выбирать")) << s.dump();  // the second question

    s.signal(SIGHUP);
    auto status = s.waitExit();
    ASSERT_TRUE(status) << s.dump();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    std::ifstream in(s.contentDir() / "JOURNAL.CSV", std::ios::binary);
    const std::string journal((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    for (std::size_t pos = 0, end; (end = journal.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        lines.push_back(journal.substr(pos, end - pos));
    ASSERT_EQ(lines.size(), 3u) << journal;
    EXPECT_TRUE(lines[0].starts_with("kind,test,time,station,surname,group,faculty")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("question,")) << lines[1];
    EXPECT_NE(lines[1].find(",ИВАНОВ,101,ФИЗ,1,1,11.QZ,"), std::string::npos) << lines[1];
    // ending, asked, rating (one question with nothing marked: 0), protocol; no answer texts
    EXPECT_TRUE(lines[2].starts_with("end,")) << lines[2];
    EXPECT_TRUE(lines[2].ends_with(",hangup,1,0,no" + std::string(journalMostAnswers, ','))) << lines[2];
    EXPECT_EQ(fs::exists(protocol) ? fs::file_size(protocol, ec) : 0, protocolBefore)
        << "an interrupted test has no record";
}

}  // namespace
}  // namespace testoria::terminal

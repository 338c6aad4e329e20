// Question banks brought from a learning platform: imported into a topic
// file, they pass the check and carry a whole visit on the virtual console.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "banks/question_banks.h"
#include "check/content_check.h"
#include "console/keys.h"
#include "console/virtual/virtual_console.h"
#include "main/main_cycle.h"
#include "support/bank_fixtures.h"
#include "support/content_test_dir.h"
#include "support/visit_keys.h"
#include "text/cp866.h"

namespace testoria {
namespace {

struct Case {
    const char* name;
    BankFormat format;
    std::string bank;
    int questions;  // all of them drawn
    // Every question is left without a mark, which rates it 0.
    const char* finalRating;
    std::set<std::string> firstRows;  // what row 5 may show for the first question
};

TEST(ImportedBank, PassesTheCheckAndCarriesAWholeVisit) {
    for (const auto& c : std::vector<Case>{
             {"Gift",
              BankFormat::gift,
              fixtures::giftBank,
              4,
              "                    =  0%",
              {"  Что изучает кинематика?", "  Какие из единиц - единицы скорости?", "  Ускорение = это",
               "  Ускорение всегда направлено по скорости."}},
             {"Aiken",
              BankFormat::aiken,
              fixtures::aikenBank,
              3,
              "                    =  0%",
              {"  Какова единица скорости?", "  Что изучает кинематика?", "  Ускорение - это"}},
             {"MoodleXml",
              BankFormat::xml,
              fixtures::xmlBank,
              3,
              "                    =  0%",
              {"  Что изучает \"кинематика\"?", "  Какие из единиц - единицы скорости?",
               "  Ускорение всегда направлено по скорости."}},
         }) {
        ContentDir dir;
        dir.write("CONFIG.QZ", "1\r\n" + std::to_string(c.questions) + "\r\n1\r\n30\r\nABC\r\n0\r\n");
        dir.write("CATALOG.QZ", "1 Физика\r\n#\r\n1 Кинематика\r\n#\r\n");
        ContentDir::writeBytes(dir.path() / "bank.txt", c.bank);
        std::ostringstream out, err;
        BankImport request;
        request.format = c.format;
        request.input = dir.path() / "bank.txt";
        request.output = dir.path() / "11.QZ";
        // The essay of the XML bank is named as skipped, which is not a failure.
        ASSERT_EQ(runImport(request, out, err), 0) << c.name << ": " << err.str();
        CheckReport report = checkContent(dir.path());
        EXPECT_EQ(report.errors(), 0) << c.name;
        EXPECT_EQ(report.warnings(), 0) << c.name;
        for (const auto& f : report.findings) ADD_FAILURE() << c.name << ": " << findingText(dir.path(), f);

        // The first question, as the student sees it.
        {
            VirtualConsole console(dir.path(), dir.work());
            console.setHorizonSeconds(5);  // ends while the first question waits
            Station st(console);
            visit::registerStudent(console);
            visit::chooseTopic(console);
            EXPECT_THROW(mainCycle(st), ScriptEnded);
            EXPECT_TRUE(c.firstRows.contains(console.row(5))) << c.name << ": " << console.row(5);
            EXPECT_NE(console.row(19).find("Оставшееся время"), std::string::npos)
                << c.name;  // the status line
        }
        // The whole visit: every question, each left without a mark.
        VirtualConsole console(dir.path(), dir.work());
        Station st(console);
        visit::registerStudent(console);
        visit::chooseTopic(console);
        for (int q = 0; q < c.questions; ++q) {
            console.press(keys::enter, 0.5);
            console.type("\r", 1);
        }
        EXPECT_THROW(mainCycle(st), ScriptEnded);  // on the final screen
        EXPECT_EQ(console.row(10), "    Ваш окончательный рейтинг, ИВАНОВ") << c.name;
        EXPECT_EQ(console.row(11), c.finalRating) << c.name;
        std::string protocol = ContentDir::readBytes(dir.path() / "PROTOCOL.QZ");
        EXPECT_TRUE(protocol.ends_with(utf8ToCp866("/ИВАНОВ/101ФИЗ 0/") + "\r\n")) << c.name;
        // All the questions were drawn, each whole.
        ASSERT_EQ(dir.workingFiles().size(), 1u) << c.name;
        std::string working = ContentDir::readBytes(dir.workingFiles().front());
        std::string topic = ContentDir::readBytes(dir.path() / "11.QZ");
        for (int q = 1; q <= c.questions; ++q) {
            std::string header = "*" + std::to_string(q) + "\r\n";
            auto at = topic.find(header);
            auto end = topic.find("\r\n*", at + 1);
            EXPECT_NE(working.find(topic.substr(at, end + 2 - at)), std::string::npos)
                << c.name << " " << header;
        }
    }
}

}  // namespace
}  // namespace testoria

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <variant>
#include <vector>

#include "support/check_fixtures.h"
#include "support/content_test_dir.h"
#include "support/teacher_language.h"

namespace testoria {
namespace {

struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), "testoria");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome r;
    auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (auto* problem = std::get_if<std::string>(&parsed))
        r.status = reportUsageProblem(*problem, err);
    else if (std::get<CommandLine>(parsed).action != Action::station)
        r.status = runTool(std::get<CommandLine>(parsed), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CommandLine, TheStationsOwnOptions) {
    ContentDir dir;
    std::string d = dir.path().string();
    std::string w = (dir.path() / "work").string();
    struct Case {
        std::vector<std::string> args;
        std::filesystem::path directory;
        bool softBlink;
        std::optional<std::filesystem::path> workingFolder = std::nullopt;
        bool bellOnly = false;
    };
    for (const auto& c : std::vector<Case>{{{}, ".", false},
                                           {{"--dir", d}, d, false},
                                           {{"--dir=" + d}, d, false},
                                           {{"--soft-blink"}, ".", true},
                                           {{"--soft-blink", "--dir", d}, d, true},
                                           {{"--work-dir", w, "--dir", d}, d, false, w},
                                           {{"--work-dir=" + w}, ".", false, w},
                                           {{"--bell-only"}, ".", false, std::nullopt, true}}) {
        std::vector<const char*> argv{"testoria"};
        for (const auto& a : c.args) argv.push_back(a.c_str());
        auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
        const auto& line = std::get<CommandLine>(parsed);
        EXPECT_EQ(line.action, Action::station);
        EXPECT_EQ(line.directory, c.directory);
        EXPECT_EQ(line.softBlink, c.softBlink);
        EXPECT_EQ(line.workingFolder, c.workingFolder);
        EXPECT_EQ(line.bellOnly, c.bellOnly);
    }
}

TEST(CommandLine, HelpAndVersion) {
    Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "testoria 1.0.0\n");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--check", "--help"}}) {
        Outcome help = run(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with(
            "usage: testoria [--dir DIR] [--work-dir DIR] [--soft-blink] [--bell-only]\n"))
            << help.out;
        EXPECT_NE(help.out.find("--check [DIR]"), std::string::npos);
        EXPECT_NE(help.out.find("--report [DIR]"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
}

// Characters on the terminal, for UTF-8 text.
std::size_t shownLength(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TEST(CommandLine, HelpAndCheckInTheTeachersLanguage) {
    ContentDir broken;
    fixtures::write(broken, {"", {{"CONFIG.QZ", std::nullopt}}, {}});
    std::string b = broken.path().string();
    struct Case {
        const char* locale;
        const char* helpLine;  // a line the help holds
        std::string finding, summary;
        const char* usageHint;
    };
    for (const auto& c : std::vector<Case>{
             {"C.UTF-8", "  --help          show this help\n",
              "/CONFIG.QZ: error: file not found: the station stops at start-up\n",
              "2 files checked: 1 error, 0 warnings\n", "(try 'testoria --help')"},
             {"ru_RU.UTF-8", "  --help          показать эту справку\n",
              "/CONFIG.QZ: ошибка: файл не найден: станция остановится при запуске\n",
              "проверено 2 файла: 1 ошибка, 0 предупреждений\n", "(справка: testoria --help)"}}) {
        TeacherLanguage language(c.locale);
        if (!language.available()) {
            std::cout << c.locale << " is missing and cannot be made here: not tried\n";
            continue;
        }
        Outcome help = run({"--help"});
        EXPECT_NE(help.out.find(c.helpLine), std::string::npos) << help.out;
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(shownLength(line), 79u) << c.locale << ": " << line;
        Outcome check = run({"--check", b});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.out, b + c.finding + c.summary);
        Outcome wrong = run({"--bogus"});
        EXPECT_NE(wrong.err.find(c.usageHint), std::string::npos) << wrong.err;
    }
}

TEST(CommandLine, WrongUseIsOneLineOnTheErrorStreamAndStatus2) {
    ContentDir dir;
    std::string d = dir.path().string();
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--bogus"},
                                               {"-x"},
                                               {"stray"},
                                               {"--check", d, "extra"},
                                               {"--check", "--report"},
                                               {"--check", "--check"},
                                               {"--check", d, "--dir", d},
                                               {"--dir"},
                                               {"--work-dir"},
                                               {"--dir", (dir.path() / "missing").string()},
                                               {"--check", (dir.path() / "missing").string()},
                                               {"--report", (dir.path() / "missing").string()},
                                               {"--stats", "--check"},
                                               {"--topic", "11"},
                                               {"--excel"},
                                               {"--stats", "--topic"},
                                               {"--stats", "--since", "yesterday"},
                                               {"--stats", "--until=2026-13"},
                                               {"--stats", "--format", "pdf"},
                                               {"--stats", "--excel", "--format", "html"},
                                               {"--import"},
                                               {"--import", "gift"},
                                               {"--import", "csv", "bank.txt"},
                                               {"--export", "aiken", "11.QZ"},
                                               {"--import", "gift", "a", "--export", "gift", "b"},
                                               {"--import", "gift", "a", "--check"},
                                               {"--import", "gift", "a", "--dir", d},
                                               {"--import", "gift", "a", "--out"},
                                               {"--import", "gift", "a", "--out", "x", "--out=y"},
                                               {"--export", "gift", "a", "--title", "T"},
                                               {"--check", d, "--out", "x"}}) {
        Outcome r = run(args);
        std::string shown = args.front() + " " + (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
        EXPECT_TRUE(r.err.starts_with("testoria: ")) << r.err;
    }
}

TEST(CommandLine, CheckIsWiredWithItsExitStatus) {
    ContentDir clean, broken;
    fixtures::write(clean, {});
    fixtures::write(broken, {"", {{"CONFIG.QZ", std::nullopt}}, {}});
    std::string c = clean.path().string(), b = broken.path().string();
    EXPECT_EQ(run({"--check", c}).status, 0);
    EXPECT_EQ(run({"--check=" + c}).status, 0);
    EXPECT_EQ(run({"--dir", c, "--check"}).status, 0);
    Outcome r = run({"--check", b});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, b + "/CONFIG.QZ: error: file not found: the station stops at start-up\n" +
                         "2 files checked: 1 error, 0 warnings\n");
}

TEST(CommandLine, ImportAndExportTakeTheirFormatFileAndOptions) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        BankFormat format;
        std::string file;
        std::optional<std::string> output, title;
    };
    for (const auto& c : std::vector<Case>{
             {{"--import", "gift", "bank.gift"}, Action::importBank, BankFormat::gift, "bank.gift", {}, {}},
             {{"--import", "aiken", "b.txt", "--out", "21.QZ", "--title", "Оптика"},
              Action::importBank,
              BankFormat::aiken,
              "b.txt",
              "21.QZ",
              "Оптика"},
             {{"--out=21.QZ", "--import", "gift", "b", "--title=T"},
              Action::importBank,
              BankFormat::gift,
              "b",
              "21.QZ",
              "T"},
             {{"--export", "gift", "dir/11.QZ", "--out", "x.gift"},
              Action::exportBank,
              BankFormat::gift,
              "dir/11.QZ",
              "x.gift",
              {}},
         }) {
        std::vector<const char*> argv{"testoria"};
        for (const auto& a : c.args) argv.push_back(a.c_str());
        auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
        const auto& line = std::get<CommandLine>(parsed);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.bankFormat, c.format);
        EXPECT_EQ(line.bankFile, c.file);
        EXPECT_EQ(line.output, c.output ? std::optional<std::filesystem::path>(*c.output) : std::nullopt);
        EXPECT_EQ(line.title, c.title);
    }
    // Wired: the topic file on standard output, the count on standard error.
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "bank.txt", "Q?\nA. a\nB. b\nANSWER: B\n");
    Outcome r = run({"--import", "aiken", (dir.path() / "bank.txt").string(), "--title", "T"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\r\nT\r\n*1\r\n#1Q?\r\n?a\r\n$b\r\n*\r\n");
    EXPECT_EQ(r.err, "1 question written\n");
}

TEST(CommandLine, ReportIsWiredWithItsExitStatus) {
    ContentDir dir;
    std::string d = dir.path().string();
    EXPECT_EQ(run({"--report", d}).status, 2);  // no protocol file yet
    dir.write("PROTOCOL.QZ", "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\n");
    Outcome r = run({"--report", d});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("date,time,surname,group,faculty,rating,record\r\n1987-12-21,14:05:09,"))
        << r.out;
    dir.write("PROTOCOL.QZ", "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\nнечто\r\n");
    EXPECT_EQ(run({"--report", d}).status, 1);
}

TEST(CommandLine, StatsOptions) {
    ContentDir dir;
    std::string d = dir.path().string();
    std::vector<const char*> argv{"testoria", "--stats",    d.c_str(),
                                  "--topic",  "11",         "--group=9А",
                                  "--since",  "2026-12-01", "--until=2026-12-24T12:00",
                                  "--excel"};
    auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.action, Action::stats);
    EXPECT_EQ(line.directory, d);
    EXPECT_EQ(line.statsFilter.topic, "11");
    EXPECT_EQ(line.statsFilter.group, "9А");
    EXPECT_EQ(line.statsFilter.since, "2026-12-01");
    EXPECT_EQ(line.statsFilter.until, "2026-12-24T12:00");
    EXPECT_EQ(line.statsFormat, StatsFormat::csv);  // --excel makes CSV
    EXPECT_TRUE(line.excel);
}

TEST(CommandLine, StatsIsWiredWithItsExitStatus) {
    ContentDir dir;
    std::string d = dir.path().string();
    EXPECT_EQ(run({"--stats", d}).status, 2);  // no journal yet
    ContentDir::writeBytes(dir.path() / "JOURNAL.CSV", "kind,test\r\n");
    Outcome r = run({"--stats", d, "--format", "html"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("<!DOCTYPE html>")) << r.out;
    ContentDir::writeBytes(dir.path() / "JOURNAL.CSV", "torn\r\n");
    r = run({"--stats", d});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "JOURNAL.CSV:1: 1 field where a row has 24; line left out\n");
}

}  // namespace
}  // namespace testoria

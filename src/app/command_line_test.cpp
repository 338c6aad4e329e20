/*
 * Exercises the reading of the command line and the tools behind it. Tests of the reading call
 * parseCommandLine directly and compare the settings it gives. Tests of exit statuses and messages
 * go through run, which sends a parsed line on to runTool, or a problem to reportUsageProblem, and
 * collects both output streams as strings. Files come from a ContentDir that the test makes for
 * itself, and a test that depends on the language of the messages holds a TeacherLanguage while
 * its command lines run. The wrong command lines are kept in one table, which two tests share: one
 * for the form and status of the answer, one for its language.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <variant>
#include <vector>

#include "console/kept_appends.h"
#include "console/working_folder.h"
#include "support/check_fixtures.h"
#include "support/content_test_dir.h"
#include "support/teacher_language.h"

namespace testoria {
namespace {

// What one command line led to. An empty status means that it was read as the station, which run
// does not start; an empty optional never equals a number, so a test that expects a status then
// fails.
struct Outcome {
    std::optional<int> status;
    std::string out, err;
};

// Takes the arguments without the program name and goes the whole way from reading to exit status,
// with `input` as the standard input. `args` is taken by value because the name is inserted into
// the copy.
Outcome run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "testoria");
    std::vector<const char*> argv;
    // The pointers lead into the strings of `args`, so the name has to be inserted before this
    // loop: a later insertion could move the strings and leave the pointers dangling.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    std::istringstream in(input);
    Outcome r;
    auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    // The parser gives either a problem or a CommandLine. A problem goes to the error stream and
    // its status comes from reportUsageProblem; runTool is not called then, so `out` stays empty.
    if (auto* problem = std::get_if<std::string>(&parsed))
        r.status = reportUsageProblem(*problem, err);
    else if (std::get<CommandLine>(parsed).action != Action::station)
        r.status = runTool(std::get<CommandLine>(parsed), out, err, in);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Compares the fields one by one, so that a row also shows what an option leaves alone:
// --soft-blink without --dir must keep the directory at ".".
TEST(CommandLine, TheStationsOwnOptions) {
    ContentDir dir;
    std::string d = dir.path().string();
    std::string w = (dir.path() / "work").string();
    struct Case {
        std::vector<std::string> args;
        std::filesystem::path directory;
        bool softBlink;
        // These two defaults stand for an option that is not given, so a row names them only when
        // it sets them.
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
        // The test has to stop here on a problem, because std::get<CommandLine> below would throw.
        // The message after << is evaluated only on failure, when the variant does hold the
        // string.
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
        const auto& line = std::get<CommandLine>(parsed);
        EXPECT_EQ(line.action, Action::station);
        EXPECT_EQ(line.directory, c.directory);
        EXPECT_EQ(line.softBlink, c.softBlink);
        EXPECT_EQ(line.workingFolder, c.workingFolder);
        EXPECT_EQ(line.bellOnly, c.bellOnly);
    }
}

// What a command line was read as, in one line: the action, then every
// setting that differs from the usual one.
std::string described(const CommandLine& line) {
    // Indexed by the value of Action, so the names must stay in the order of the enumerators:
    // importBank is 5 and gives "import". An action added in the middle of the enum needs its name
    // at the same place here.
    static const char* const actions[] = {"station", "check",  "report", "stats",  "watch",
                                          "import",  "export", "help",   "version"};
    std::string d = actions[static_cast<int>(line.action)];
    // Nothing else is described for these two, so "--check D --help" reads as plain "help",
    // whatever the parser kept of the other arguments.
    if (line.action == Action::help || line.action == Action::version) return d;
    auto add = [&](const std::string& what) { d += " " + what; };
    // A bank action works on a file, so its format and file stand where the other actions show
    // their directory.
    if (line.action == Action::importBank || line.action == Action::exportBank) {
        add(line.bankFormat == BankFormat::gift ? "gift" : "aiken");
        add("file=" + line.bankFile.string());
    } else {
        add("dir=" + line.directory.string());
    }
    if (line.workingFolder) add("work-dir=" + line.workingFolder->string());
    if (line.softBlink) add("soft-blink");
    if (line.bellOnly) add("bell-only");
    const StatsFilter& f = line.statsFilter;
    // An empty string means that the filter was not given. The order is fixed here and not taken
    // from the command line, so --since before --group still reads as "group=... since=...".
    for (const auto& [name, value] : {std::pair{"topic", f.topic}, std::pair{"group", f.group},
                                      std::pair{"since", f.since}, std::pair{"until", f.until}})
        if (!value.empty()) add(std::string(name) + "=" + value);
    // Text is the usual format and is not shown. "format=csv" can therefore appear without a
    // --format on the command line, as --excel and --grades both turn the format into CSV.
    if (line.statsFormat != StatsFormat::text)
        add(line.statsFormat == StatsFormat::csv ? "format=csv" : "format=html");
    if (line.grades) add("grades");
    if (line.excel) add("excel");
    // An empty output means standard output, and "--out -" is read as just that: its row in
    // OptionForms ends after "file=-", with no "out=".
    if (line.output) add("out=" + line.output->string());
    if (line.title) add("title=" + *line.title);
    return d;
}

// Every form a GNU tool takes, and those of earlier versions, read alike.
TEST(CommandLine, OptionForms) {
    // Each row is read by parseCommandLine alone and then compared in the one-line form of
    // described. The folder has to exist, since a directory argument that does not is a problem of
    // its own ("no such directory").
    ContentDir dir;
    const std::string d = dir.path().string(), w = (dir.path() / "work").string();
    struct Case {
        std::vector<std::string> args;
        std::string reading;
    };
    // Rows next to each other often give the same reading from different forms, which is how the
    // forms are shown to be alike: "--check D", "--check=D", "D --check" and "--che D" all end as
    // "check dir=D".
    for (const auto& c : std::vector<Case>{
             // the station
             {{}, "station dir=."},
             {{"--dir", d}, "station dir=D"},
             {{"--dir=" + d}, "station dir=D"},
             {{d}, "station dir=D"},
             {{"--bell-only", d, "--soft-blink"}, "station dir=D soft-blink bell-only"},
             {{"--work-dir", w, "--dir", d}, "station dir=D work-dir=W"},
             {{"--work-dir=" + w, "--", d}, "station dir=D work-dir=W"},
             {{"--bell"}, "station dir=. bell-only"},  // a unique prefix
             // a tool's folder after it, joined to it, before it, or with --dir
             {{"--check", d}, "check dir=D"},
             {{"--check=" + d}, "check dir=D"},
             {{d, "--check"}, "check dir=D"},
             {{"--dir", d, "--check"}, "check dir=D"},
             {{"--che", d}, "check dir=D"},
             {{"--check", "--", d}, "check dir=D"},
             {{"--report", d, "--excel"}, "report dir=D excel"},
             {{"--excel", "--report=" + d}, "report dir=D excel"},
             // the statistics' options anywhere, values apart or joined
             {{"--stats", "--format=csv", d}, "stats dir=D format=csv"},
             {{d, "--format", "html", "--stats"}, "stats dir=D format=html"},
             {{"--stats", d, "--topic", "11", "--group=9А", "--since", "2026-12-01",
               "--until=2026-12-24T12:00"},
              "stats dir=D topic=11 group=9А since=2026-12-01 until=2026-12-24T12:00"},
             {{"--stats", d, "--excel"}, "stats dir=D format=csv excel"},
             {{"--stats", d, "--grades"}, "stats dir=D format=csv grades"},
             {{"--grades", "--excel", "--stats=" + d, "--format=csv"}, "stats dir=D format=csv grades excel"},
             // the lab's view: its folder, and --since and --group of the statistics'
             {{"--watch", d}, "watch dir=D"},
             {{"--dir", d, "--watch", "--group", "9А", "--since=2026-12-24T08:00"},
              "watch dir=D group=9А since=2026-12-24T08:00"},
             // question banks: the format as the option's value, the file anywhere
             {{"--import", "gift", "bank.gift"}, "import gift file=bank.gift"},
             {{"--import=aiken", "b.txt", "--out=21.QZ", "--title", "Оптика"},
              "import aiken file=b.txt out=21.QZ title=Оптика"},
             {{"b.txt", "--out", "21.QZ", "--import", "aiken"}, "import aiken file=b.txt out=21.QZ"},
             {{"--import", "gift", "-"}, "import gift file=-"},
             {{"--import", "gift", "--", "-bank.gift"}, "import gift file=-bank.gift"},
             {{"--export", "gift", "dir/11.QZ", "--out", "x.gift"}, "export gift file=dir/11.QZ out=x.gift"},
             {{"--export", "gift", "-", "--out", "-"}, "export gift file=-"},  // standard output
             // help and version win wherever they are
             {{"-h"}, "help"},
             {{"--check", d, "--help"}, "help"},
             {{"--hel"}, "help"},
             {{"--stats", "--version"}, "version"},
         }) {
        std::vector<const char*> argv{"testoria"};
        for (const auto& a : c.args) argv.push_back(a.c_str());
        auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        // The arguments as typed, to tell which row failed, since many rows share one reading.
        std::string shown;
        for (const auto& a : c.args) shown += " " + a;
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
            << shown << ": " << std::get<std::string>(parsed);
        // The folders as D and W, for a table that reads alike on every machine.
        std::string reading = described(std::get<CommandLine>(parsed));
        // W has to be replaced before D, because the working folder lies inside the directory.
        // With D as /tmp/x, "work-dir=/tmp/x/work" would otherwise become "work-dir=D/work" and W
        // would never be found. The inner loop searches from the start again until the path is
        // gone, which ends because neither letter contains the path.
        for (const auto& [path, name] : {std::pair{w, "W"}, std::pair{d, "D"}})
            for (auto at = reading.find(path); at != std::string::npos; at = reading.find(path))
                reading.replace(at, path.size(), name);
        EXPECT_EQ(reading, c.reading) << shown;
    }
}

// Compares the whole text of the problem, not only the status, so a change of wording in the
// parser has to be repeated in this table.
TEST(CommandLine, WrongFormsAreNamed) {
    ContentDir dir;
    const std::string d = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // An abbreviation must fit one option only: --e fits --excel and --export, and both are named.
    // A value joined to --check already is the directory, so the second D in "--check=D D" is left
    // over. After "--" even "--check" is an ordinary argument and is looked up as a directory, so
    // the last row needs a current directory without an entry of that name.
    for (const auto& c : std::vector<Case>{
             {{"--bogus"}, "unknown option: --bogus"},
             {{"--bogus=1"}, "unknown option: --bogus"},
             {{"-x"}, "unknown option: -x"},
             {{"--excel=yes"}, "--excel takes no value"},
             {{"--e"}, "--e could be any of --excel, --export"},
             {{"--gr"}, "--gr could be any of --group, --grades"},
             {{"--stats", d, "--grades", "--format", "html"}, "--grades makes CSV: no other --format"},
             {{"--report", d, "--grades"}, "--grades goes with --stats"},
             {{"--dir"}, "--dir needs a directory"},
             {{"--import", "gift", "a", "--out"}, "--out needs a value"},
             {{"--import"}, "--import needs a format (gift, aiken or xml) and a file"},
             {{"--import", "gift"}, "--import needs a format (gift, aiken or xml) and a file"},
             {{"--import", "gift", "a", "b"}, "unexpected argument: b"},
             {{"--check", d, "extra"}, "unexpected argument: extra"},
             {{"--check=" + d, d}, "unexpected argument: " + d},
             {{d, "--dir", d}, "give the directory only once: as an argument or with --dir"},
             {{"--", "--check"}, "no such directory: --check"},
         }) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.problem;
        // The parser gives only the middle part; the program name, the hint and the line end are
        // added by reportUsageProblem. The hint is in English here, so the row also depends on the
        // language in force.
        EXPECT_EQ(r.err, "testoria: " + c.problem + " (try 'testoria --help')\n");
    }
}

// "-" is standard input where a file is read, and standard output for --out.
TEST(CommandLine, DashIsStandardInputAndOutput) {
    // Both ends are streams, so no file is made. In the topic that comes out, the title T is on
    // the second line, the wrong choice a is marked with "?" and b, named by "ANSWER: B", with
    // "$"; the lines end in CR LF although the input has LF alone.
    Outcome imported =
        run({"--import", "aiken", "-", "--title", "T", "--out", "-"}, "Q?\nA. a\nB. b\nANSWER: B\n");
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "1\r\nT\r\n*1\r\n#1Q?\r\n?a\r\n$b\r\n*\r\n");
    // Feeds the topic just made back in, so this half depends on the import above having worked.
    Outcome exported = run({"--export", "gift", "-"}, imported.out);
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Only pieces are looked for, so the layout of the exported text may change; "=b" shows that b
    // is still the right answer after both conversions.
    EXPECT_NE(exported.out.find("::Q?"), std::string::npos) << exported.out;
    EXPECT_NE(exported.out.find("=b"), std::string::npos) << exported.out;
    // A bank without any question is an error of the content (1), not of the command line (2), and
    // leaves standard output empty.
    Outcome empty = run({"--import", "gift", "-"}, "");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.out, "");
}

TEST(CommandLine, HelpAndVersion) {
    Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version number is written out here and has to be changed together with the program's.
    EXPECT_EQ(version.out, "testoria 1.0.0\n");
    // The last row puts an unknown option before a shortened --help: help still wins, with status
    // 0 and nothing on the error stream, so the parser must not give up at the first problem it
    // meets.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"--check", "--help"}, {"--bogus", "--hel"}}) {
        Outcome help = run(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with(
            "usage: testoria [--dir DIR | DIR] [--work-dir DIR] [--soft-blink] [--bell-only]\n"))
            << help.out;
        EXPECT_NE(help.out.find("--check [DIR]"), std::string::npos);
        EXPECT_NE(help.out.find("--report [DIR]"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
}

// Characters on the terminal, for UTF-8 text.
std::size_t shownLength(const std::string& line) {
    // Counts the bytes that do not continue a character: in UTF-8 a continuation byte has 10 as
    // its top two bits, so masking with 0xC0 gives 0x80. "показать" has 16 bytes, 8 of them
    // continuations, and counts as 8.
    return static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Runs the same three command lines under each locale: the help, a check that finds an error, and
// a wrong option.
TEST(CommandLine, HelpAndCheckInTheTeachersLanguage) {
    ContentDir broken;
    // CONFIG.QZ with nullopt in place of its content is left out of the folder, which gives the
    // check exactly one error to report.
    fixtures::write(broken, {"", {{"CONFIG.QZ", std::nullopt}}, {}});
    std::string b = broken.path().string();
    struct Case {
        const char* locale;
        const char* helpLine;  // a line the help holds
        std::string finding, catalogEncoding, topicEncoding, summary;
        const char* usageHint;
    };
    // The findings begin with "/" because the path of the folder is put before them below. The two
    // notes on code page 866 count neither as errors nor as warnings, so the summary says 1 error
    // and 0 warnings.
    for (const auto& c : std::vector<Case>{
             {"C.UTF-8", "  --help          show this help\n",
              "/CONFIG.QZ: error: file not found: the station stops at start-up\n",
              "/CATALOG.QZ: read as code page 866\n", "/11.QZ: read as code page 866\n",
              "2 files checked: 1 error, 0 warnings\n", "(try 'testoria --help')"},
             {"ru_RU.UTF-8", "  --help          показать эту справку\n",
              "/CONFIG.QZ: ошибка: файл не найден: станция остановится при запуске\n",
              "/CATALOG.QZ: прочитан в кодировке CP866 (DOS)\n", "/11.QZ: прочитан в кодировке CP866 (DOS)\n",
              "проверено 2 файла: 1 ошибка, 0 предупреждений\n", "(справка: testoria --help)"}}) {
        // Made anew for each row and kept to the end of the loop body, so that all three runs
        // below take place under its locale.
        TeacherLanguage language(c.locale);
        // A locale that the machine lacks is passed over with a note, not failed, and the other
        // row is still tried.
        if (!language.available()) {
            std::cout << c.locale << " is missing and cannot be made here: not tried\n";
            continue;
        }
        Outcome help = run({"--help"});
        EXPECT_NE(help.out.find(c.helpLine), std::string::npos) << help.out;
        std::istringstream lines(help.out);
        // The limit is in characters as shown: a Cyrillic letter takes two bytes, so a Russian
        // line well within 79 columns may have far more than 79 bytes. Such lines fit a terminal
        // of 80 columns without wrapping.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(shownLength(line), 79u) << c.locale << ": " << line;
        Outcome check = run({"--check", b});
        EXPECT_EQ(check.status, 1);
        std::string expected;
        // The folder's path comes before each of the three findings but not before the summary.
        // The whole output is compared, so the order of the findings matters too.
        for (const std::string* part : std::initializer_list<const std::string*>{
                 &b, &c.finding, &b, &c.catalogEncoding, &b, &c.topicEncoding, &c.summary})
            expected += *part;
        EXPECT_EQ(check.out, expected);
        Outcome wrong = run({"--bogus"});
        EXPECT_NE(wrong.err.find(c.usageHint), std::string::npos) << wrong.err;
    }
}

// Command lines that are wrong, each in its own way.
std::vector<std::vector<std::string>> wrongCommandLines(const ContentDir& dir) {
    std::string d = dir.path().string();
    // Each row should be wrong for one reason only. Rows that are about something else use the
    // existing folder, so that "--check D extra" fails on the extra argument and not on D;
    // "missing" is a name that is not created in it. A repeated option is wrong as well, even when
    // it says the same thing twice (--check --check). "stray" needs a current directory without a
    // folder of that name.
    return {{"--bogus"},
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
            {"--stats", "--grades", "--format=text"},
            {"--watch", "--grades"},
            {"--watch", "--topic", "11"},
            {"--watch", "--format", "csv"},
            {"--watch", "--stats"},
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
            {"--export", "gift", "a", "--split"},
            {"--check", d, "--force"},
            {"--check", d, "--out", "x"},
            {"--excel=yes"},
            {"--e"},
            {"--import", "gift", "a", "b"},
            {d, "--dir", d}};
}

TEST(CommandLine, WrongUseIsOneLineOnTheErrorStreamAndStatus2) {
    ContentDir dir;
    for (const auto& args : wrongCommandLines(dir)) {
        Outcome r = run(args);
        // Every row has at least one argument, so front() is valid; the second is shown only where
        // there is one.
        std::string shown = args.front() + " " + (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        // Exactly one line end, so a problem neither spills over several lines nor brings the
        // whole help with it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
        EXPECT_TRUE(r.err.starts_with("testoria: ")) << r.err;
    }
}

// Under a Russian locale every problem is told in Russian.
TEST(CommandLine, EveryProblemInTheTeachersLanguage) {
    // Must exist before the first run, as the messages are made during it. Unlike the test with
    // two locales, this one has nothing left to try without Russian, so it is skipped as a whole.
    TeacherLanguage language("ru_RU.UTF-8");
    if (!language.available()) GTEST_SKIP() << "ru_RU.UTF-8 is missing and cannot be made here";
    ContentDir dir;
    for (const auto& args : wrongCommandLines(dir)) {
        Outcome r = run(args);
        // An empty result means that englishIn found no English left in the message; the message
        // itself is printed on failure to show which row it was.
        EXPECT_EQ(englishIn(r.err), "") << r.err;
    }
}

// The findings have tests of their own kind in the languages above; here the point is that the
// status follows them, 0 for a complete folder in all three ways of naming it and 1 for one
// without CONFIG.QZ.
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
    EXPECT_EQ(r.out, b + "/CONFIG.QZ: error: file not found: the station stops at start-up\n" + b +
                         "/CATALOG.QZ: read as code page 866\n" + b + "/11.QZ: read as code page 866\n" +
                         "2 files checked: 1 error, 0 warnings\n");
}

TEST(CommandLine, ImportAndExportTakeTheirFormatFileAndOptions) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        BankFormat format;
        std::string file;
        std::optional<std::string> output, title;
        // False by default, so only the row with --split and --force has to give them.
        bool split = false, force = false;
    };
    // The last row gives "--out -" and expects no output path, the same as no --out at all. In the
    // row before it "-" is the file to read and is kept as it stands, so the two uses of "-" are
    // stored differently.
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
             {{"--import", "xml", "-", "--split", "--out", "topics", "--force"},
              Action::importBank,
              BankFormat::xml,
              "-",
              "topics",
              {},
              true,
              true},
             {{"--export", "xml", "11.QZ", "--out", "-"},
              Action::exportBank,
              BankFormat::xml,
              "11.QZ",
              {},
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
        // Turns the optional string into an optional path, so that both sides have one type and a
        // missing --out is compared as nullopt.
        EXPECT_EQ(line.output, c.output ? std::optional<std::filesystem::path>(*c.output) : std::nullopt);
        EXPECT_EQ(line.title, c.title);
        EXPECT_EQ(line.split, c.split);
        EXPECT_EQ(line.force, c.force);
    }
    // Wired: the topic file on standard output, the count on standard error.
    ContentDir dir;
    ContentDir::writeBytes(dir.path() / "bank.txt", "Q?\nA. a\nB. b\nANSWER: B\n");
    Outcome r = run({"--import", "aiken", (dir.path() / "bank.txt").string(), "--title", "T"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\r\nT\r\n*1\r\n#1Q?\r\n?a\r\n$b\r\n*\r\n");
    // The count goes to the error stream, which keeps it out of the topic when standard output is
    // redirected to a file.
    EXPECT_EQ(r.err, "written 1 of 1\n");
}

TEST(CommandLine, ReportIsWiredWithItsExitStatus) {
    ContentDir dir;
    std::string d = dir.path().string();
    // A missing protocol file counts as a folder that cannot be read (2), unlike a bad record
    // inside the file, which gives 1 below.
    EXPECT_EQ(run({"--report", d}).status, 2);  // no protocol file yet
    // Date and time stand in the record without a separator, month first: "12-21-198714:05:09" has
    // to come out as "1987-12-21,14:05:09".
    dir.write("PROTOCOL.QZ", "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\n");
    Outcome r = run({"--report", d});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("date,time,surname,group,faculty,rating,record\r\n1987-12-21,14:05:09,"))
        << r.out;
    // The first record is still good; one line that is no record is enough to turn the status from
    // 0 to 1.
    dir.write("PROTOCOL.QZ", "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\nнечто\r\n");
    EXPECT_EQ(run({"--report", d}).status, 1);
}

TEST(CommandLine, StatsOptions) {
    ContentDir dir;
    std::string d = dir.path().string();
    // Gives every filter at once, with values both apart and joined. The pointer from d.c_str()
    // requires `d` to stay unchanged until the line is parsed.
    std::vector<const char*> argv{"testoria",        "--stats",    d.c_str(),
                                  "--topic",         "11",         "--group=9А",
                                  "--since",         "2026-12-01", "--until=2026-12-24T12:00",
                                  "--first-attempt", "--excel"};
    auto parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << std::get<std::string>(parsed);
    const auto& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.action, Action::stats);
    EXPECT_EQ(line.directory, d);
    EXPECT_EQ(line.statsFilter.topic, "11");
    EXPECT_EQ(line.statsFilter.group, "9А");
    EXPECT_EQ(line.statsFilter.since, "2026-12-01");
    EXPECT_EQ(line.statsFilter.until, "2026-12-24T12:00");
    // Checked here on the field itself, since described does not show this setting.
    EXPECT_TRUE(line.statsFilter.firstAttemptOnly);
    EXPECT_EQ(line.statsFormat, StatsFormat::csv);  // --excel makes CSV
    EXPECT_TRUE(line.excel);
}

TEST(CommandLine, StatsIsWiredWithItsExitStatus) {
    ContentDir dir;
    std::string d = dir.path().string();
    EXPECT_EQ(run({"--stats", d}).status, 2);  // no journal yet
    // A journal with a header and no rows is not an error: the page is still written and the
    // status is 0.
    ContentDir::writeBytes(dir.path() / "JOURNAL.CSV", "kind,test\r\n");
    Outcome r = run({"--stats", d, "--format", "html"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("<!DOCTYPE html>")) << r.out;
    // The first line is not passed over as a header whatever it says: "torn" is counted as a row
    // with 1 field, named by its line number, left out, and the status becomes 1.
    ContentDir::writeBytes(dir.path() / "JOURNAL.CSV", "torn\r\n");
    r = run({"--stats", d});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "JOURNAL.CSV:1: 1 field where a row has 33; line left out\n");
}

// Records a station kept in the working folder while another held the file
// are named, with their count, by the tool that reads the file.
TEST(CommandLine, ReportAndStatsNameTheRecordsWaitingToBeAppended) {
    ContentDir dir;
    // The folder that belongs to this content folder. The runs below give no --work-dir, so the
    // tools have to find the kept records there by themselves.
    const std::filesystem::path work = groupWorkingFolder(dir.path());
    std::filesystem::create_directories(work);
    dir.write("PROTOCOL.QZ", "12-21-198714:05:09/ИВАНОВ/101ФИЗИЧЕСКИЙ 67/\r\n");
    ContentDir::writeBytes(dir.path() / "JOURNAL.CSV", "kind,test\r\n");
    // Before anything is kept the error stream must be empty, which shows that the message below
    // comes from the kept records alone.
    Outcome r = run({"--report", dir.path().string()});
    EXPECT_EQ(r.err, "");
    // Two records for the protocol and one for the journal, so that both "2 records are" and "1
    // record is" are needed.
    for (int i = 0; i < 2; ++i)
        keepAppend(work, keptAppendTarget(dir.path() / "PROTOCOL.QZ"), "", "12-21-198714:05:10/Б/1Ф 5/\r\n");
    keepAppend(work, keptAppendTarget(dir.path() / "JOURNAL.CSV"), "kind,test\r\n", "end,x\r\n");
    r = run({"--report", dir.path().string()});
    EXPECT_EQ(r.status, 0);
    // The whole error stream is compared although a journal record is waiting too: --report names
    // only the file it reads. Waiting records do not change the status, which stays 0.
    EXPECT_EQ(r.err,
              (dir.path() / "PROTOCOL.QZ").string() +
                  ": 2 records are not in the file yet: a station could not have the file's lock in time "
                  "and keeps them; the next station to start or to write appends them\n");
    r = run({"--stats", dir.path().string()});
    EXPECT_NE(r.err.find((dir.path() / "JOURNAL.CSV").string() + ": 1 record is not in the file yet"),
              std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace testoria

/*
 * Builds content directories, runs checkContent or runContentCheck on them and compares findings,
 * printed text and exit status. Most comparisons go through keysOf, which reduces findings to
 * sorted "file:line:severity" strings, so neither wording nor order matters there; the tests of
 * the printed output compare whole text instead. The findings in full go into the failure messages
 * through texts. Tests that depend on a locale, on sample content or on the user's rights skip
 * what the machine cannot offer.
 */
#include "check/content_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "report/protocol_report.h"
#include "support/check_fixtures.h"
#include "support/content_test_dir.h"
#include "support/saved_text.h"
#include "support/teacher_language.h"
#include "text/cp866.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

std::string key(const std::string& file, long line, Severity severity) {
    return file + ":" + std::to_string(line) + ":" + (severity == Severity::error ? "error" : "warning");
}

// Duplicates stay in the sorted vector, so a finding reported twice where one is expected makes
// the comparison fail.
std::vector<std::string> keysOf(const CheckReport& report) {
    std::vector<std::string> keys;
    for (const Finding& f : report.findings) keys.push_back(key(f.file, f.line, f.severity));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Must build its keys exactly as the overload for reports does, since the two results are compared
// with each other.
std::vector<std::string> keysOf(const std::vector<fixtures::Expected>& expected) {
    std::vector<std::string> keys;
    for (const auto& e : expected) keys.push_back(key(e.file, e.line, e.severity));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Streamed after an expectation, this runs only when the expectation fails.
std::string texts(const fs::path& dir, const CheckReport& report) {
    std::string all;
    for (const Finding& f : report.findings) all += findingText(dir, f) + "\n";
    return all;
}

// Holds no state: each fixture arrives as the test's parameter, and the test body makes its own
// directory.
class FixtureCheck : public ::testing::TestWithParam<fixtures::Fixture> {};

// Every fixture gives exactly its findings: the file, the line and the kind.
TEST_P(FixtureCheck, GivesExactlyItsFindings) {
    const fixtures::Fixture& f = GetParam();
    ContentDir dir;
    fixtures::write(dir, f);
    CheckReport report = checkContent(dir.path());
    EXPECT_EQ(keysOf(report), keysOf(f.findings)) << texts(dir.path(), report);
    for (const Finding& finding : report.findings) EXPECT_FALSE(finding.what.empty());
    EXPECT_FALSE(fs::exists(dir.work())) << "the check used a station's working folder";
}

// The fixture's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores. In `param.param.name` the first `param` is GoogleTest's wrapper, the
// second the fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureCheck, ::testing::ValuesIn(fixtures::all()),
                         [](const auto& param) { return param.param.name; });

// Under a Russian locale every finding of every fixture is Russian: a
// message the catalog lacks shows here as English.
TEST(ContentCheck, EveryFindingInTheTeachersLanguage) {
    // Set before any check runs, because a finding stores its text already translated; changing
    // the language afterwards would not alter it.
    TeacherLanguage language("ru_RU.UTF-8");
    if (!language.available()) GTEST_SKIP() << "ru_RU.UTF-8 is missing and cannot be made here";
    // Counted so that the test cannot pass merely because there was nothing to look at.
    std::size_t findings = 0;
    for (const auto& f : fixtures::all()) {
        SCOPED_TRACE(f.name);
        ContentDir dir;
        fixtures::write(dir, f);
        for (const Finding& finding : checkContent(dir.path()).findings) {
            ++findings;
            EXPECT_EQ(englishIn(finding.what), "") << finding.what;
        }
    }
    // With 40 fixtures, for example, at least 21 findings must have been examined.
    EXPECT_GT(findings, fixtures::all().size() / 2);
}

// Names and contents of every file under `dir`.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // Folders get an entry too, so an empty folder left behind changes the result. Modes and times
    // are not recorded, just names and contents.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[fs::relative(entry.path(), dir).string()] =
            entry.is_regular_file() ? ContentDir::readBytes(entry.path()) : "(folder)";
    return files;
}

// The process id keeps test programs running side by side from seeing each other's folders. The
// closing dash matters: process 471 looks for "testoria-check-471-", which does not match a folder
// of process 4711.
std::vector<std::string> scratchFolders() {
    std::vector<std::string> found;
    std::string prefix = "testoria-check-" + std::to_string(::getpid()) + "-";
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path().string());
    return found;
}

TEST(ContentCheck, ChangesNothingAndLeavesNothingBehind) {
    for (const char* name : {"Clean", "TopicWithoutFile", "NoClosingLine", "CodeShort"}) {
        // Kept in a named variable because `f` is an iterator into it and is used until the end of
        // the round.
        auto all = fixtures::all();
        auto f = std::find_if(all.begin(), all.end(), [&](const auto& x) { return x.name == name; });
        // An ASSERT, not an EXPECT: a misspelt name would otherwise lead to dereferencing the end
        // iterator below.
        ASSERT_NE(f, all.end());
        ContentDir dir;
        fixtures::write(dir, *f);
        auto before = snapshot(dir.path());
        checkContent(dir.path());
        EXPECT_EQ(snapshot(dir.path()), before) << name;
        EXPECT_TRUE(scratchFolders().empty()) << name;
    }
}

TEST(ContentCheck, FindsFilesWhateverTheirLetterCaseAndLineEnds) {
    ContentDir dir;
    auto lf = [](std::string text) {
        // Erasing the CR leaves the LF at `at`, so searching on from there passes over nothing: in
        // "1\r\n2" the match at 1 leaves "1\n2".
        for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
            text.erase(at, 1);
        return text;
    };
    // Each file differs from the usual upper-case name in its own way, and two of the three also
    // have LF line ends, so name lookup and line reading are tried together.
    dir.write("config.qz", lf(fixtures::config));
    dir.write("Catalog.QZ", fixtures::catalog);
    dir.write("11.qz", lf(fixtures::topic));
    CheckReport report = checkContent(dir.path());
    EXPECT_TRUE(report.findings.empty()) << texts(dir.path(), report);
    // 11.qz is met twice, through the catalog and in the directory scan, but must count once:
    // configuration, catalog and one topic make 3.
    EXPECT_EQ(report.filesChecked, 3);
}

TEST(ContentCheck, ATopicFileThatIsAFolder) {
    ContentDir dir;
    // An empty fixture stands for the clean content of three files, which has no findings of its
    // own, so whatever is reported comes from the change made next.
    fixtures::write(dir, {});
    fs::remove(dir.path() / "11.QZ");
    // A folder still passes the existence test, so the catalog's line is not blamed for a missing
    // file; the one error belongs to 11.QZ as a whole.
    fs::create_directory(dir.path() / "11.QZ");
    CheckReport report = checkContent(dir.path());
    EXPECT_EQ(keysOf(report), std::vector<std::string>{"11.QZ:0:error"}) << texts(dir.path(), report);
}

// Beyond 1000 questions the station draws at most 999 at a time; the check
// still shows every question, so a tall one far down the file is found.
TEST(ContentCheck, LaysOutQuestionsBeyondTheFirstThousand) {
    ContentDir dir;
    std::string topic = "1200\r\nБольшая тема\r\n";
    for (int k = 1; k <= 1200; ++k) {
        topic += "*" + std::to_string(k) + "\r\n";
        // Question 1150 alone has a text of twelve lines. The others take four lines each: the
        // number, the text, a right and a wrong answer.
        topic += k == 1150 ? fixtures::lines("Длинный вопрос", 12) : "Вопрос\r\n";
        topic += "$да\r\n?нет\r\n";
    }
    fixtures::write(dir, {"Big", {{"11.QZ", topic + "*\r\n"}}, {}});
    CheckReport report = checkContent(dir.path());
    ASSERT_EQ(report.findings.size(), 1u) << texts(dir.path(), report);
    EXPECT_EQ(report.findings[0].line, 2 + (1149 * 4) + 1);
    EXPECT_EQ(report.findings[0].severity, Severity::warning);
}

// What the check sees of the folder's set-up: results the station could not
// append, and the code and the answers open to every user of the machine.
TEST(ContentCheck, SetUpProblemsAreWarnedAbout) {
    using P = fs::perms;
    // `expected` is compared with the sorted keys as it stands, so it must be written in sorted
    // order: ".testoria-work" before "11.QZ", then CATALOG, CONFIG, JOURNAL and PROTOCOL. The two
    // flags come last and default to false, so that a case can leave them out.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> arrange;
        std::vector<std::string> expected;
        bool needsNonRoot = false;
        bool needsRoot = false;  // to give a file to another user
    };
    // In octal, openFolder is 0755 and everyoneReads 0644; groupFolder below is 2770 and
    // groupReads 0640.
    const P openFolder = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec;
    const P everyoneReads = P::owner_read | P::owner_write | P::group_read | P::others_read;
    // The own-accounts set-up: the folder the group's alone, set-group-ID.
    const P groupFolder = P::owner_all | P::group_all | P::set_gid;
    const P groupReads = P::owner_read | P::owner_write | P::group_read;
    // Gives `files` to regular files only; folders and other entries inside keep their modes. The
    // content directory itself gets `folder`.
    auto setModes = [](const fs::path& d, P folder, P files) {
        for (const auto& entry : fs::directory_iterator(d))
            if (entry.is_regular_file()) fs::permissions(entry.path(), files);
        fs::permissions(d, folder);
    };
    const Case cases[] = {
        {"a private folder", [](const fs::path&) {}, {}},
        {"every user may read the code and the answers",
         [&](const fs::path& d) { setModes(d, openFolder, everyoneReads); },
         {"11.QZ:0:warning", "CONFIG.QZ:0:warning"}},
        {"an open folder, files for the owner and the group only",
         [&](const fs::path& d) { setModes(d, openFolder, P::owner_read | P::owner_write | P::group_read); },
         {}},
        {"PROTOCOL.QZ a symbolic link",
         [](const fs::path& d) { fs::create_symlink("/dev/null", d / "PROTOCOL.QZ"); },
         {"PROTOCOL.QZ:0:warning"}},
        {"JOURNAL.CSV a folder",
         [](const fs::path& d) { fs::create_directory(d / "JOURNAL.CSV"); },
         {"JOURNAL.CSV:0:warning"}},
        {"PROTOCOL.QZ read-only",
         [](const fs::path& d) {
             ContentDir::writeBytes(d / "PROTOCOL.QZ", "");
             // Root may write to the file in spite of this mode, so the case is marked as needing
             // another user.
             fs::permissions(d / "PROTOCOL.QZ", P::owner_read);
         },
         {"PROTOCOL.QZ:0:warning"},
         true},
        {"a folder the station cannot create its results in",
         [](const fs::path& d) { fs::permissions(d, P::owner_read | P::owner_exec); },
         {"JOURNAL.CSV:0:warning", "PROTOCOL.QZ:0:warning"},
         true},
        {"a folder for set-group-ID stations, the group reading everything",
         [&](const fs::path& d) { setModes(d, groupFolder, groupReads); },
         {}},
        {"a folder for set-group-ID stations, a topic and the catalog only for their owner",
         [&](const fs::path& d) {
             // Comes first, since it would overwrite the modes given to the two single files
             // below.
             setModes(d, groupFolder, groupReads);
             // Takes away the group's right to read, which draws a warning because the folder is
             // set-group-ID. The next case takes it from all files in an ordinary folder and
             // expects none.
             fs::permissions(d / "11.QZ", P::owner_read | P::owner_write);
             fs::permissions(d / "CATALOG.QZ", P::owner_read);
         },
         {"11.QZ:0:warning", "CATALOG.QZ:0:warning"}},
        {"an ordinary folder, the content only for its owner",
         [&](const fs::path& d) { setModes(d, P::owner_all, P::owner_read | P::owner_write); },
         {}},
        {"a folder for set-group-ID stations whose results and working folder a student made",
         [&](const fs::path& d) {
             // Runs before the result files exist, so they do not get the content's read-only
             // group mode.
             setModes(d, groupFolder, groupReads);
             ContentDir::writeBytes(d / "PROTOCOL.QZ", "");
             ContentDir::writeBytes(d / "JOURNAL.CSV", "");
             fs::create_directory(d / ".testoria-work");
             // A group id of -1 leaves the group unchanged; only the owner becomes another user,
             // which needs root. A failed ASSERT_EQ leaves just this lambda, and the case then
             // goes on to its check.
             for (const char* shared : {"PROTOCOL.QZ", "JOURNAL.CSV", ".testoria-work"})
                 ASSERT_EQ(::chown((d / shared).c_str(), 65534, static_cast<gid_t>(-1)), 0);
             // The group may read and write both result files, so their modes are not what the
             // expected warnings are about; the owner is.
             fs::permissions(d / "PROTOCOL.QZ",
                             P::owner_read | P::owner_write | P::group_read | P::group_write);
             fs::permissions(d / "JOURNAL.CSV",
                             P::owner_read | P::owner_write | P::group_read | P::group_write);
         },
         {".testoria-work:0:warning", "JOURNAL.CSV:0:warning", "PROTOCOL.QZ:0:warning"},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root may write anywhere
        // Skipped quietly: an ordinary user may not give a file away with chown.
        if (c.needsRoot && ::geteuid() != 0) continue;
        ContentDir dir;
        fixtures::write(dir, {});
        c.arrange(dir.path());
        CheckReport report = checkContent(dir.path());
        // Gives the owner full rights back, since files in a folder left without write permission
        // could not be removed afterwards.
        fs::permissions(dir.path(), P::owner_all);
        EXPECT_EQ(keysOf(report), c.expected) << texts(dir.path(), report);
    }
}

// The warning says what the file gives away: CONFIG.QZ the code, a topic file its answers.
TEST(ContentCheck, AModeWarningNamesWhatTheFileHolds) {
    ContentDir dir;
    fixtures::write(dir, {});
    // The catalog becomes readable to everyone as well, yet the test expects no finding for it: it
    // holds neither the code nor answers.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
    // Others need both rights on the folder; without the right to search it, they could not reach
    // the files whatever the files' own modes say.
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    CheckReport report = checkContent(dir.path());
    std::map<std::string, std::string> said;
    // Keeps one text a file; the size test below shows that exactly two files were named.
    for (const Finding& f : report.findings) said[f.file] = f.what;
    ASSERT_EQ(said.size(), 2u) << texts(dir.path(), report);
    // The semicolon belongs to the search: it shows that the list of what the file gives away ends
    // there. The search for "answers" below then rules out the other wording anywhere in the text.
    EXPECT_NE(said["CONFIG.QZ"].find("the supervisor code;"), std::string::npos) << said["CONFIG.QZ"];
    EXPECT_EQ(said["CONFIG.QZ"].find("answers"), std::string::npos) << said["CONFIG.QZ"];
    EXPECT_NE(said["11.QZ"].find("the answers of this topic;"), std::string::npos) << said["11.QZ"];
    EXPECT_EQ(said["11.QZ"].find("code"), std::string::npos) << said["11.QZ"];
}

// A topic file beyond the size the station reads is named, never read whole.
TEST(ContentCheck, ATopicFileOverTheSizeBoundIsNamedWithoutBeingRead) {
    ContentDir dir;
    fixtures::write(dir, {});
    // One megabyte over the 64 MB the message names. The clean topic stays at the start and zero
    // bytes follow, so reading the file could add findings on single lines; the single expected
    // key rules those out.
    fs::resize_file(dir.path() / "11.QZ", 65 * 1024 * 1024);  // sparse: no disk taken
    CheckReport report = checkContent(dir.path());
    std::string all = texts(dir.path(), report);
    EXPECT_EQ(keysOf(report), std::vector<std::string>{"11.QZ:0:error"}) << all;
    EXPECT_NE(all.find("64 MB"), std::string::npos) << all;
}

TEST(ContentCheck, TheSampleContentIsClean) {
    fs::path examples = fs::path(TESTORIA_SOURCE_DIR) / "examples";
    if (!fs::exists(examples / "CONFIG.QZ")) GTEST_SKIP() << "no sample content in examples/";
    // On a private copy: the modes of a checkout are not the content's.
    ContentDir copy;
    // PROTOCOL.QZ has the same extension but holds results, not content, so it is left out of the
    // copy.
    for (const auto& entry : fs::directory_iterator(examples))
        if (entry.path().extension() == ".QZ" && entry.path().filename() != "PROTOCOL.QZ")
            fs::copy_file(entry.path(), copy.path() / entry.path().filename());
    CheckReport report = checkContent(copy.path());
    EXPECT_TRUE(report.findings.empty()) << texts(copy.path(), report);
}

// The first code block after `heading` in the README's section for teachers.
std::string readmeExample(const std::string& heading) {
    // Gives an empty string when the section, the heading or either fence is missing; callers test
    // for that, so a reworded README shows as a failure.
    std::string readme = ContentDir::readBytes(fs::path(TESTORIA_SOURCE_DIR) / "README.md");
    auto section = readme.find("## For teachers");
    // Without the section the search starts at the end of the text and finds nothing, so a heading
    // of the same name elsewhere is not taken by mistake.
    auto at = readme.find(heading, section == std::string::npos ? readme.size() : section);
    if (at == std::string::npos) return {};
    // Matches a fence directly followed by a line end; one with a language name after it does not
    // count as an opening.
    auto open = readme.find("```\n", at);
    auto close = readme.find("```", open + 4);
    if (open == std::string::npos || close == std::string::npos) return {};
    // The opening fence and its line end are 4 characters: in "```\nab\n```" open is 0 and close
    // 7, so 3 characters from 4 give "ab\n", the last line end included.
    return readme.substr(open + 4, close - open - 4);
}

// A teacher who copies the README's examples gets what it shows.
TEST(ContentCheck, TheReadmesExamplesCheckAsShown) {
    ContentDir dir;
    std::string shown = readmeExample("### Checking the content");
    // Also stops the test when the README's section was not found, since the text is then empty.
    ASSERT_TRUE(shown.starts_with("$ testoria --check\n")) << shown;
    for (auto [heading, name] :
         {std::pair{"### CONFIG.QZ", "CONFIG.QZ"}, std::pair{"### CATALOG.QZ", "CATALOG.QZ"},
          std::pair{"### A topic file", "11.QZ"}}) {
        std::string example = readmeExample(heading);
        ASSERT_FALSE(example.empty()) << heading;
        ContentDir::writeBytes(dir.path() / name, example);  // saved by an editor: UTF-8, LF
    }
    CheckReport report = checkContent(dir.path());
    std::string printed = "$ testoria --check\n";
    // The directory is given as ".", which normalising removes, so the lines carry bare file names
    // as the README shows them, not the path of this test's folder.
    for (const Finding& f : report.findings) printed += findingText(".", f) + "\n";
    for (const FileEncoding& e : report.encodings) printed += encodingText(".", e) + "\n";
    // Compared as a whole, so a change in the README's examples, in the wording of a message or in
    // the summary has to be matched in the README's sample output.
    EXPECT_EQ(printed + summaryText(report) + "\n", shown);

    std::string record = readmeExample("### PROTOCOL.QZ");
    ASSERT_FALSE(record.empty());
    record.pop_back();  // its line end
    // The README is UTF-8, while the record parser is given code page 866, so the line is
    // converted first.
    EXPECT_TRUE(parseProtocolRecord(utf8ToCp866(record)));
}

TEST(ContentCheck, PrintsOneLineAFindingThenTheSummary) {
    auto all = fixtures::all();
    auto longLine = std::find_if(all.begin(), all.end(), [](const auto& x) { return x.name == "LongLine"; });
    ContentDir dir;
    fixtures::write(dir, *longLine);
    // A valid topic file the catalog does not list: it adds a warning without a line number and
    // raises the count to 4 files.
    dir.write("12.QZ", fixtures::topic);
    std::ostringstream out, err;
    EXPECT_EQ(runContentCheck(dir.path(), out, err), 1);
    std::string prefix = dir.path().string() + "/";
    EXPECT_EQ(out.str(),
              prefix +
                  "11.QZ:16: error: the line is longer than 255 bytes: the station reads 255 and takes the "
                  "rest for a line of its own\n" +
                  prefix +
                  "11.QZ:16: warning: the text is 255 characters long and wraps from column 2 onto 5 rows\n" +
                  prefix +
                  "12.QZ: warning: the catalog lists no topic for this file: students cannot choose it\n" +
                  prefix + "CONFIG.QZ: read as code page 866\n" + prefix +
                  "CATALOG.QZ: read as code page 866\n" + prefix + "11.QZ: read as code page 866\n" + prefix +
                  "12.QZ: read as code page 866\n" + "4 files checked: 1 error, 2 warnings\n");
    // Findings are ordinary output; `err` is kept for a directory that cannot be checked.
    EXPECT_EQ(err.str(), "");
}

TEST(ContentCheck, ExitStatus) {
    ContentDir clean;
    fixtures::write(clean, {});
    std::ostringstream out, err;
    EXPECT_EQ(runContentCheck(clean.path(), out, err), 0);
    const std::string prefix = clean.path().string() + "/";
    EXPECT_EQ(out.str(), prefix + "CONFIG.QZ: read as code page 866\n" + prefix +
                             "CATALOG.QZ: read as code page 866\n" + prefix +
                             "11.QZ: read as code page 866\n" + "3 files checked: 0 errors, 0 warnings\n");

    // The two paths take different branches: the first does not exist, the second exists but is a
    // regular file.
    for (const fs::path& unusable : {clean.path() / "missing", clean.path() / "CONFIG.QZ"}) {
        std::ostringstream o, e;
        EXPECT_EQ(runContentCheck(unusable, o, e), 2) << unusable;
        EXPECT_EQ(o.str(), "") << unusable;
        std::string problem = e.str();
        // One line end means one message, so the run stopped at the first reason.
        EXPECT_EQ(std::count(problem.begin(), problem.end(), '\n'), 1) << problem;
    }
}

// The same content saved by the editors teachers use: each file is named
// with the encoding it was taken for, and none has a finding.
TEST(ContentCheck, NamesTheEncodingEachFileWasTakenFor) {
    // Each row is one way of saving the same three files; `shown` is the name expected in the
    // output for all three. Line ends vary apart from the encoding, so that neither affects how
    // the other is recognised.
    struct Saving {
        const char* name;
        const char* iconvName;  // nothing for UTF-8
        bool mark;
        const char* lineEnd;
        const char* shown;
    } savings[] = {
        {"UTF-8, LF", nullptr, false, "\n", "UTF-8"},
        {"UTF-8, CR LF", nullptr, false, "\r\n", "UTF-8"},
        {"UTF-8 with its mark, LF", nullptr, true, "\n", "UTF-8 with its mark"},
        {"UTF-8 with its mark, CR LF", nullptr, true, "\r\n", "UTF-8 with its mark"},
        {"Windows-1251, CR LF", "WINDOWS-1251", false, "\r\n", "Windows-1251"},
        {"Windows-1251, LF", "WINDOWS-1251", false, "\n", "Windows-1251"},
        {"KOI8-R, LF", "KOI8-R", false, "\n", "KOI8-R"},
        {"KOI8-R, CR LF", "KOI8-R", false, "\r\n", "KOI8-R"},
        {"code page 866, CR LF", "CP866", false, "\r\n", "code page 866"},
    };
    // The fixtures' clean content, with LF line ends.
    auto plain = [](const std::string& text) {
        // Dropping each CR gives withLineEnds one known starting form, whatever line ends the
        // fixtures have.
        std::string out;
        for (char ch : text)
            if (ch != '\r') out += ch;
        return out;
    };
    for (const auto& saving : savings) {
        SCOPED_TRACE(saving.name);
        ContentDir dir;
        for (const auto& [name, text] : std::map<std::string, std::string>{{"CONFIG.QZ", fixtures::config},
                                                                           {"CATALOG.QZ", fixtures::catalog},
                                                                           {"11.QZ", fixtures::topic}}) {
            // The order counts: line ends are set while the text is still UTF-8, then it is
            // converted, and the mark goes in front of the finished bytes.
            std::string bytes = withLineEnds(plain(text), saving.lineEnd);
            if (saving.iconvName) bytes = encodedWith(bytes, saving.iconvName);
            if (saving.mark) bytes.insert(0, "\xEF\xBB\xBF");
            ContentDir::writeBytes(dir.path() / name, bytes);
        }
        std::ostringstream out, err;
        // Status 0 alone would still allow warnings; the full comparison of the output below
        // excludes them too.
        EXPECT_EQ(runContentCheck(dir.path(), out, err), 0) << out.str();
        const std::string prefix = dir.path().string() + "/";
        std::string expected;
        for (const char* name : {"CONFIG.QZ", "CATALOG.QZ", "11.QZ"})
            expected.append(prefix).append(name).append(": read as ").append(saving.shown).append("\n");
        EXPECT_EQ(out.str(), expected + "3 files checked: 0 errors, 0 warnings\n");
    }
}

TEST(ContentCheck, FindingTextNamesTheLineWhenThereIsOne) {
    EXPECT_EQ(findingText("dir", Finding{"11.QZ", 4, Severity::warning, "what"}),
              "dir/11.QZ:4: warning: what");
    EXPECT_EQ(findingText(".", Finding{"CONFIG.QZ", 0, Severity::error, "what"}), "CONFIG.QZ: error: what");
}

}  // namespace
}  // namespace testoria

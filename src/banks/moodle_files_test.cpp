// Moodle's own example and fixture files (tests/moodle), each with what the
// import makes of it: the summary of what the file held and was written, and
// every question the station will ask, as "text lines: +correct -wrong".
#include <gtest/gtest.h>

#include <sstream>

#include "banks/aiken_reader.h"
#include "banks/gift_reader.h"
#include "banks/moodle_xml.h"
#include "banks/question_banks.h"
#include "support/content_test_dir.h"

namespace testoria {
namespace {

namespace fs = std::filesystem;

// Writes a question as one string, so that a failed comparison prints readably. The lines "a" and
// "b" with a right "x" and a wrong "y" give "a/b: +x -y". Texts are not escaped: a wrong answer "=
// 2 + 2" shows as "-= 2 + 2".
std::string shown(const BankQuestion& q) {
    std::string out;
    for (std::size_t i = 0; i < q.text.size(); ++i) out += (i ? "/" : "") + q.text[i];
    out += ":";
    for (const auto& a : q.answers) out += std::string(" ") + (a.correct ? "+" : "-") + a.text;
    return out;
}

// One file and what must come of it. An empty `questions` also means that no output file may
// appear and that the import must end with status 1.
struct MoodleFile {
    const char* name;
    BankFormat format;
    std::string summary;  // the last line of the import's standard error
    std::vector<std::string> questions;
};

// Questions that examples.txt holds, several of them more than once. The answers stand in the
// order of the file, which the comparison checks too.
const std::string grant = "Who's buried in Grant's tomb?: -Grant -Jefferson +no one";
const std::string entombed = "Grant is _____ in Grant's tomb.: -buried +entombed -living";
const std::string buriedFalse = "Grant is buried in Grant's tomb.: -True +False";
const std::string thanksgiving =
    "The American holiday of Thanksgiving is celebrated on the _____ Thursday of November.: -second -third "
    "+fourth";
const std::string twoPeople =
    "What two people are entombed in Grant's tomb?: -No one +Grant +Grant's wife -Grant's father";
// The same sentence as above, but broken over two lines in the file; the "/" shows that the import
// keeps the break.
const std::string twoLines =
    "The American holiday of Thanksgiving is/celebrated on the _____ Thursday of November.: -second -third "
    "+fourth";
const std::string feedback =
    "What's the answer to this multiple-choice question?: -wrong answer -another wrong answer +right answer";
// Begins without a mark, because the entries that use it put ": -" before it.
const std::string difficult = "wrong answer -half credit answer +full credit answer";

// Summary and questions must agree when an entry changes. For examples.txt 23 strings follow
// "written 23 of 43"; the 5 converted true/false questions are among those 23, and the 9, 8 and 3
// skipped ones make up the other 20.
const std::vector<MoodleFile> moodleFiles{
    {"examples.txt",
     BankFormat::gift,
     "written 23 of 43; 5 true/false converted; 9 short-answer skipped (lines 14, 43, 45, 91, 103, 108, 123, "
     "173, "
     "195); 8 numerical skipped (lines 16, 70, 72, 74, 76, 85, 175, 203); 3 matching skipped (lines 55, 61, "
     "178)",
     {grant,
      entombed,
      buriedFalse,
      grant,
      entombed,
      thanksgiving,
      "Japanese characters originally came from what country?: -India +China -Korea -Egypt",
      "Grant is buried in Grant's tomb.: -True +False",
      "The sun rises in the east.: +True -False",
      twoLines,
      feedback,
      buriedFalse,
      "Difficult question.: -" + difficult,
      "Jesus Christ was from _____.: -Jerusalem -Bethlehem -Galilee +Nazareth",
      twoPeople,
      twoPeople,
      "Which answer equals 5?: -= 2 + 2 += 2 + 3 -= 2 + 4",
      "Which of the following is NOT a control character for the GIFT import format?: -~ -= -# -{ -} +\\",
      grant,
      entombed,
      buriedFalse,
      entombed,
      "Difficult multiple choice question.: -" + difficult}},
    {"questions.gift.txt",
     BankFormat::gift,
     "written 5 of 9; 3 true/false converted; 1 short-answer skipped (line 34); 1 numerical skipped (line "
     "31); 1 "
     "matching skipped (line 5); 1 essay skipped (line 2)",
     {"What's between orange and green in the spectrum?: +yellow -red -blue",
      "What's between orange and green in the spectrum?: +yellow -red +off-beige -blue",
      // The file's "}\";" after the answers makes it a missing-word question, as in Moodle.
      "42 is the Absolute Answer to everything._____\";: -True +False", "TSL is blablabla.: +True -False",
      "TSL is blablabla.: +True -False"}},
    {"questions_in_category.gift.txt",
     BankFormat::gift,
     "written 2 of 4; 1 true/false converted; 1 short-answer skipped (line 22); 1 matching skipped (line 5)",
     {"Listen to this greeting:/What language is being spoken?: -English +French -German -Spanish",
      "Moodle is an acronym for Modular Object-Oriented Dynamic Learning Environment.: +True -False"}},
    {"questions.aiken.txt",
     BankFormat::aiken,
     "written 2 of 2",
     {"The Moodle project was started by:: -Petr Skoda +Martin Dougiamas -Eloy Lafuente -Tim Hunt",
      "Moodle's abilities include handling user input that includes <html class=\"cool\"> & images:: +True "
      "-False"}},
    {"aiken_errors.txt",
     BankFormat::aiken,
     "written 2 of 6; 4 refused as Moodle refuses them (lines 3, 5, 7, 14)",
     {"A good question: +Correct -Incorrect",
      "A second good question: -Incorrect (No space) +Correct (No space)"}},
    {"nested_categories_with_questions.xml",
     BankFormat::xml,
     "written 4 of 5; 4 true/false converted; 1 essay skipped (line 55)",
     {"Testing Iota Question: +True -False", "Testing Kappa Question: +True -False",
      "Testing Lambda Question: +True -False", "Testing Mu Question: +True -False"}},
    {"old_format_file.xml",
     BankFormat::xml,
     "written 2 of 2; 2 true/false converted",
     {"Testing Pi Question: +True -False", "Testing Rho Question: +True -False"}},
    {"html_chars_in_idnumbers.xml",
     BankFormat::xml,
     "written 1 of 1; 1 true/false converted",
     {"Testing Alpha Question: +True -False"}},
    {"sample_questions_with_old_image_tag.xml",
     BankFormat::xml,
     "written 1 of 2; 1 embedded-answers skipped (line 16)",
     {"This is a multichoice question with an image in the old \"image\" field that was used in Moodle 1.9: "
      "-wrong "
      "answer -another wrong answer +right answer"}},
    // Moodle refuses the question: a fraction of 33 is not one of its grades.
    {"error_invalid_grades.xml",
     BankFormat::xml,
     "written 0 of 1; 1 refused as Moodle refuses it (line 38)",
     {}},
    // Moodle (4.3 on) refuses a multiple-answer question whose right answers
    // do not weigh 100% together, and a single-answer one without an answer
    // of 100%: 200% and 60% here, and 50% for the single-answer one.
    {"error_invalid_fraction_sum.gift.txt",
     BankFormat::gift,
     "written 1 of 3; 2 refused as Moodle refuses them (lines 2, 9)",
     {"multichoice: -choice 1 +choice 2 -choice 3"}},
    {"error_invalid_fraction_sum.xml",
     BankFormat::xml,
     "written 1 of 4; 3 refused as Moodle refuses them (lines 4, 53, 151)",
     {"multichoice: +choice 1 +choice 2 -choice 3"}},
    // A weight of 33 is not one of Moodle's grades.
    {"invalid_import.gift.txt",
     BankFormat::gift,
     "written 0 of 1; 1 refused as Moodle refuses it (line 4)",
     {}},
    {"categories_reverse_order.xml",
     BankFormat::xml,
     "written 0 of 2; 1 short-answer skipped (line 51); 1 essay skipped (line 14)",
     {}},
};

// Takes every file twice: first through its reader alone, to compare the questions one by one,
// then through the whole import, to compare the summary, the output file and the status.
TEST(MoodleFiles, EachGivesItsExpectedQuestionsAndSummary) {
    const fs::path folder = fs::path(TESTORIA_SOURCE_DIR) / "tests" / "moodle";
    for (const auto& f : moodleFiles) {
        std::string text = ContentDir::readBytes(folder / f.name);
        // An ASSERT leaves the test at once, so the files after an empty one are not looked at;
        // the EXPECTs below let the loop go on and name the file that failed.
        ASSERT_FALSE(text.empty()) << f.name;
        // Whatever is neither GIFT nor Aiken goes to the XML reader, so a further format in the
        // table needs its own branch here.
        Bank bank = f.format == BankFormat::gift    ? readGift(text)
                    : f.format == BankFormat::aiken ? readAiken(text)
                                                    : readMoodleXml(text);
        std::vector<std::string> questions;
        for (const auto& q : bank.questions) questions.push_back(shown(q));
        EXPECT_EQ(questions, f.questions) << f.name;

        // Made anew in each round, so that the check for the output file concerns this round's
        // import.
        ContentDir dir;
        BankImport request;
        request.format = f.format;
        request.input = folder / f.name;
        request.output = dir.path() / "11.QZ";
        std::ostringstream out, err;
        int status = runImport(request, out, err);
        // The notes and the summary share the error stream. The loop keeps the last line that
        // begins with "written ", and a failure prints the whole stream for context.
        std::string lines = err.str();
        std::istringstream stream(lines);
        std::string line, summary;
        while (std::getline(stream, line))
            if (line.starts_with("written ")) summary = line;
        EXPECT_EQ(summary, f.summary) << f.name << "\n" << lines;
        // The output file must be missing when no question was written, not just be empty.
        EXPECT_EQ(fs::exists(request.output.value()), !f.questions.empty()) << f.name;
        // Warnings only (skipped kinds, partial credit) leave the status 0.
        bool refused = f.summary.find("refused") != std::string::npos;
        // The condition groups as (refused || empty) ? 1 : 0. aiken_errors.txt writes 2 questions
        // but refuses 4, which gives 1; categories_reverse_order.xml refuses none but writes none,
        // which gives 1 as well.
        EXPECT_EQ(status, refused || f.questions.empty() ? 1 : 0) << f.name << "\n" << lines;
    }
}

// Checks the wording of two warnings in full, with the line and the score. Their scores differ,
// -33% and 0%, so a fixed text could not satisfy both. The status is not looked at here, since the
// test above covers it for the same file.
TEST(MoodleFiles, PartialCreditIsNamedWithWhatTheStudentScores) {
    std::ostringstream out, err;
    BankImport request;
    // Only the input is set: format and output keep their defaults, unlike in the test above.
    request.input = fs::path(TESTORIA_SOURCE_DIR) / "tests" / "moodle" / "examples.txt";
    runImport(request, out, err);
    // Notes begin with the path as the request names it, so the expected text is built from the
    // same value. The line break added in the search makes sure that nothing follows the score.
    std::string file = request.input.string();
    for (const std::string& note :
         {file + ":115: warning: the answer \"half credit answer\" is worth 50% in Moodle, but the station "
                 "has no "
                 "partial credit and counts it wrong: a student who picks it scores -33%",
          file + ":119: warning: the answer \"Bethlehem\" is worth 25% in Moodle, but the station has no "
                 "partial "
                 "credit and counts it wrong: a student who picks it scores 0%"})
        EXPECT_NE(err.str().find(note + "\n"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace testoria

/*
 * Checks the summing up of repeated findings on small hand-made lists: a long run cut short, a run
 * exactly at the limit, and a run one past it. Each finding is turned into one string, so a
 * comparison covers file, line, severity, text and order at once.
 */
#include "check/repeated_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testoria::check {
namespace {

std::vector<std::string> texts(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& f : findings)
        out.push_back(f.file + ":" + std::to_string(f.line) +
                      (f.severity == Severity::error ? " E " : " W ") + f.what);
    return out;
}

TEST(RepeatedFindings, AfterFiveOfAKindInAFileTheRestAreCounted) {
    std::vector<Finding> findings;
    for (long line = 1; line <= 40; ++line)
        findings.push_back({"11.QZ", line, Severity::warning, "column " + std::to_string(line) + ": a tab"});
    findings.push_back({"11.QZ", 41, Severity::error, "column 41: a tab"});  // another kind: an error
    findings.push_back({"12.QZ", 1, Severity::warning, "column 1: a tab"});  // another file
    summariseRepeats(findings);
    const std::string summary =
        "11.QZ:6 W 35 more findings like the one above, from this line to line 40, not shown one by one";
    EXPECT_EQ(texts(findings), (std::vector<std::string>{
                                   "11.QZ:1 W column 1: a tab",
                                   "11.QZ:2 W column 2: a tab",
                                   "11.QZ:3 W column 3: a tab",
                                   "11.QZ:4 W column 4: a tab",
                                   "11.QZ:5 W column 5: a tab",
                                   summary,
                                   "11.QZ:41 E column 41: a tab",
                                   "12.QZ:1 W column 1: a tab",
                               }));
}

TEST(RepeatedFindings, FiveOrFewerAndDifferentTextsStayAsTheyAre) {
    std::vector<Finding> findings;
    // Exactly five reach the limit, so a place for a summary is taken and has to be gone again
    // from the result.
    for (long line = 1; line <= 5; ++line) findings.push_back({"11.QZ", line, Severity::error, "empty line"});
    findings.push_back({"11.QZ", 6, Severity::error, "another text"});
    findings.push_back({"11.QZ", 0, Severity::warning, "once"});
    auto before = texts(findings);
    summariseRepeats(findings);
    EXPECT_EQ(texts(findings), before);

    // The sixth of its kind comes after two other findings, yet its summary lands at index 5,
    // right behind the fifth. It replaces the finding itself, so the list grows by one only.
    findings.push_back({"11.QZ", 9, Severity::error, "empty line"});
    summariseRepeats(findings);
    ASSERT_EQ(findings.size(), before.size() + 1);
    EXPECT_EQ(findings[5].what, "1 more finding like the one above, on this line, not shown one by one");
}

}  // namespace
}  // namespace testoria::check

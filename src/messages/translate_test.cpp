/*
 * Checks the filling of patterns by itself, then the catalog lookups under an English and a
 * Russian locale. The fillIn cases need no locale, so they tell a fault in the substitution from
 * one in the translations. The lookups go through tr, trf and trn as the tools use them.
 */
#include "messages/translate.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/check_fixtures.h"
#include "support/teacher_language.h"

namespace testoria {
namespace {

TEST(FillIn, PutsTheValuesInTheirPlacesAndLeavesTheRest) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    // In "{12}" the character after the digit is not a closing brace, and "{0}" is below the range
    // 1 to 9, so both are copied. With the values "{2}" and "b", the pattern's own {2} becomes b
    // while the {2} brought in by {1} stays.
    for (const auto& c : std::initializer_list<Case>{
             {"line {1} of {2}", {"4", "11.QZ"}, "line 4 of 11.QZ"},
             {"{2} before {1}", {"a", "b"}, "b before a"},
             {"{1}{1}", {"x"}, "xx"},
             {"no value for {2}", {"x"}, "no value for {2}"},
             {"{0} {x} {} {12} {1", {"v"}, "{0} {x} {} {12} {1"},
             {"a value with {2} in it: {1}", {"{2}", "b"}, "a value with b in it: {2}"},
             {"", {}, ""},
             {"{", {"v"}, "{"},
         })
        EXPECT_EQ(fillIn(c.pattern, c.values), c.expected) << c.pattern;
}

TEST(Translate, EnglishUnderTheCLocale) {
    // No translation applies under this locale, so the English key comes back and only a count of
    // 1 takes the singular.
    TeacherLanguage english("C.UTF-8");
    EXPECT_EQ(tr("show this help"), "show this help");
    EXPECT_EQ(trn("{1} error", "{1} errors", 1), "1 error");
    EXPECT_EQ(trn("{1} error", "{1} errors", 2), "2 errors");
    EXPECT_EQ(trf("unknown option: {1}", "--x"), "unknown option: --x");
}

TEST(Translate, RussianWithItsThreeCountForms) {
    TeacherLanguage russian("ru_RU.UTF-8");
    // Without the locale the Russian texts cannot appear, so the test is skipped instead of
    // failing.
    if (!russian.available()) GTEST_SKIP() << "the ru_RU.UTF-8 locale is missing and cannot be made here";
    EXPECT_EQ(tr("show this help"), "показать эту справку");
    EXPECT_EQ(trf("unknown option: {1}", "--x"), "неизвестный параметр: --x");
    struct Case {
        int n;
        const char* expected;
    };
    // The form depends on the last digits: 1 and 21 share one, 2, 4 and 22 another, while 0, 5,
    // 11, 12 and 111 take the third.
    for (const auto& c : std::initializer_list<Case>{{0, "0 ошибок"},
                                                     {1, "1 ошибка"},
                                                     {2, "2 ошибки"},
                                                     {4, "4 ошибки"},
                                                     {5, "5 ошибок"},
                                                     {11, "11 ошибок"},
                                                     {12, "12 ошибок"},
                                                     {21, "21 ошибка"},
                                                     {22, "22 ошибки"},
                                                     {111, "111 ошибок"}})
        EXPECT_EQ(trn("{1} error", "{1} errors", c.n), c.expected) << c.n;
    // A message the catalog does not have stays English.
    EXPECT_EQ(tr("a message nobody translated"), "a message nobody translated");
}

}  // namespace
}  // namespace testoria

// Questions as Moodle's GIFT format: a comment naming the source, the title
// as the category, then every question after its comment, with a name, its
// text (lines joined by \n) and its answers in braces, one a line. A
// question with one correct answer marks it "=" and the others "~"; one with
// several correct answers is a multiple response question: each correct
// answer weighs an equal share of 100% ("~%50%"), each wrong one the same
// share of -100% among the wrong ones. The GIFT marks in texts are escaped,
// and a text that begins with "[" is marked [plain] so it never reads as a format.
// A question without a correct answer cannot be written in GIFT: it is left
// out with a note.
#pragma once

#include <string>

#include "banks/question_bank.h"

namespace testoria {

struct GiftText {
    std::string text;  // UTF-8, LF lines
    int questions = 0;
    std::vector<BankNote> notes;
};

// `source` names the file the questions come from in the heading comment.
GiftText writeGift(const Bank& bank, const std::string& source);

}  // namespace testoria

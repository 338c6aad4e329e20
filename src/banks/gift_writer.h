// Questions as Moodle's GIFT format: a comment naming the source, the title
// as the category, then every question after its comment, with a name, its
// text line by line and its answers in braces, one a line. A question with
// one correct answer marks it "=" and the others "~"; one with several
// correct answers is a multiple response question: each correct answer
// weighs an equal share of 100% ("~%50%"), each wrong one the same share of
// -100% among the wrong ones. The GIFT marks in texts are escaped; a text
// that holds "<" or "&", or begins with "[", is marked [plain], so Moodle
// neither takes it for HTML nor for a format. What the topic file holds
// beyond its questions goes into "//@ " comments (topic_layout.h).
// A question without a correct answer, with an empty answer or with only one
// answer cannot be written for Moodle: it is left out with a note.
#pragma once

#include <string>
#include <vector>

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

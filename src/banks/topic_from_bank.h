// A topic file made from a question bank, in code page 866 with CR LF lines:
// the question count, the title, the records "*1", "*2", ... and the closing
// "*" line. A text that fits one row becomes a sole wording ("#1..."), a
// longer one plain lines of at most 78 characters; answers are "$" correct or
// "?" incorrect and cut to the 74 characters the station shows. Characters
// code page 866 lacks become their usual stand-ins (« » “ ” to ", — – to -)
// or "?". A question with more than nine answers is skipped. Every change
// and skip is a note at the question's source line.
#pragma once

#include <string>
#include <vector>

#include "banks/question_bank.h"

namespace testoria {

struct TopicFileText {
    std::string bytes;  // the file as it is written
    int questions = 0;  // the records in it
    std::vector<BankNote> notes;
};

TopicFileText topicFromBank(const std::string& title, const std::vector<BankQuestion>& questions);

// UTF-8 text in code page 866: the usual stand-ins for the quotation marks,
// dashes and the ellipsis, a blank for tabs and control characters, "?" for
// the rest; `lost` collects the characters that became "?".
std::string cp866For(std::string_view utf8, std::string& lost);

}  // namespace testoria

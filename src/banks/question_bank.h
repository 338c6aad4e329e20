// Questions on their way between a topic file and another program's question
// bank (GIFT, Aiken): the question text, its answers with their correctness,
// and the line of the source where it began, in UTF-8. Readers and writers
// leave what they could not carry over as notes, each at its source line.
#pragma once

#include <string>
#include <vector>

namespace testoria {

struct BankAnswer {
    std::string text;
    bool correct = false;
};

struct BankQuestion {
    // Lines as the question is shown, one paragraph each, without line ends.
    std::vector<std::string> text;
    std::vector<BankAnswer> answers;
    long line = 0;        // where the question begins in its source
    std::string comment;  // said about the question to whoever reads the bank (export only)
};

struct BankNote {
    long line = 0;       // 0 when the note is about the whole file
    bool error = false;  // the source is broken there, not only unsupported
    std::string what;    // in the teacher's language
};

struct Bank {
    std::string title;  // the category, when the source names one
    std::vector<BankQuestion> questions;
    std::vector<BankNote> notes;
};

}  // namespace testoria

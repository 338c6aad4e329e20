// Moodle's Aiken question format, read as Moodle reads it: the question text,
// then its answers, each a letter and "." or ")" (a blank after it or not),
// then "ANSWER: " and the letter of the one correct answer:
//
//   What is the unit of speed?
//   A. metre
//   B) metre per second
//   ANSWER: B
//
// Blank lines between questions are passed over. A question whose text runs
// over several lines keeps them as its lines. What Moodle refuses is named at
// its line and skipped: a question of fewer than two answers, answers before
// a question, an ANSWER line without a question or with a letter no answer
// has, and a question that a new one follows before its ANSWER line.
#pragma once

#include <memory>
#include <string_view>

#include "banks/question_bank.h"

namespace testoria {

// Fed the file in pieces of any size; memory holds one question at a time.
class AikenReader {
public:
    explicit AikenReader(BankSink& sink);
    ~AikenReader();
    AikenReader(const AikenReader&) = delete;
    AikenReader& operator=(const AikenReader&) = delete;
    void feed(std::string_view bytes);
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// `text` is the file's content in UTF-8 (a byte-order mark and CR LF lines
// are fine); nothing in it can make this throw.
void readAiken(std::string_view text, BankSink& sink);
Bank readAiken(std::string_view text);

}  // namespace testoria

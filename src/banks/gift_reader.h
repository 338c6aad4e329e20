// Moodle's GIFT question format, read as Moodle reads it. A question is a
// block of lines between blank lines; "//" lines are comments; the block may
// begin with "$CATEGORY:" lines (each switches the category, the last one
// stands), then "::name::" (dropped), a "[html]" "[moodle]" "[plain]"
// "[markdown]" mark, the text and the answers in braces, after the text or
// in it (the missing word then shows as "_____"). Escapes: \~ \= \# \{ \}
// \: \\ and \n (a new line). Answers: "=" and "~" with "%weight%" (one of
// Moodle's grades, else Moodle refuses the question), "#feedback" and
// "####general feedback" (dropped).
//
// Multiple choice questions (an "=" answer among "~" ones: one answer is
// meant) take the full-credit answers as correct, and a partial-credit
// answer is named at its line with what a student who picks it scores;
// multiple response questions (only "~") take every answer of positive weight,
// whose weights must add up to 100% (Moodle refuses the question otherwise).
// True/false questions become two answers, "Верно" and "Неверно" (or "True"
// and "False" for a question without Cyrillic letters). Short answer,
// numerical, matching, essay and description questions are counted and
// skipped; so is what Moodle would refuse, named at its line, and questions
// run together without a blank line between them.
//
// HTML texts ([html], and Moodle's own format where it holds a tag or an
// entity) become plain lines through html_text.h; the other texts keep their
// lines and blanks as written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banks/question_bank.h"

namespace testoria {

// Fed the file in pieces of any size; memory holds one question at a time.
class GiftReader {
public:
    explicit GiftReader(BankSink& sink);
    ~GiftReader();
    GiftReader(const GiftReader&) = delete;
    GiftReader& operator=(const GiftReader&) = delete;
    void feed(std::string_view bytes);
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// `text` is the file's content in UTF-8 (a byte-order mark and CR LF lines
// are fine); nothing in it can make this throw.
void readGift(std::string_view text, BankSink& sink);
Bank readGift(std::string_view text);

}  // namespace testoria

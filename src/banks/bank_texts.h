// What the readers of GIFT and Moodle XML share: a text of a given format as
// the lines a student reads, the two answers of a true/false question, and
// the answers of a single-answer question at the station, which has no
// partial credit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banks/question_bank.h"

namespace testoria {

enum class TextFormat { moodle, html, plain, markdown };

// HTML (and Moodle's own format where it holds a tag or an entity) through
// the HTML parser; other texts line by line as written, the blanks at the
// line ends and before the first line dropped, empty lines left out.
std::vector<std::string> linesOf(std::string_view text, TextFormat format);
// The lines as one, joined by a blank.
std::string oneLine(const std::vector<std::string>& lines);

// "Верно"/"Неверно", or "True"/"False" when the text has no Cyrillic letter.
std::pair<std::string, std::string> trueFalseWords(const std::vector<std::string>& text);

struct WeightedAnswer {
    std::string text;
    double weight = 0;  // percent
    long line = 0;
};

// What Moodle refuses in the weights of a multiple choice question: a
// single-answer one none of whose answers is worth 100%, a multiple-answer
// one whose positive weights do not add up to 100% (to the whole percent).
std::optional<std::string> whyMoodleRefusesWeights(const std::vector<WeightedAnswer>& answers, bool single);

// One answer is meant: the full-credit answers are correct. An answer of
// partial credit counts as wrong, which the teacher is told at its line with
// what a student who picks it scores at the station.
void takeSingleAnswer(BankQuestion& q, const std::vector<WeightedAnswer>& answers, BankSink& sink);

// Why a writer for Moodle leaves the question out (`format` names the file's
// format in the note): no correct answer, an empty answer, fewer than two or
// more than nine answers; nothing when it can be written.
std::optional<std::string> whyMoodleCannotTake(const BankQuestion& q, const char* format);

}  // namespace testoria

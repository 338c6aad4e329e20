// Moodle's Aiken question format, read into questions for a topic file: the
// question text, then its answers, each a letter, "." or ")" and a blank,
// then "ANSWER: " and the letter of the one correct answer:
//
//   What is the unit of speed?
//   A. metre
//   B) metre per second
//   ANSWER: B
//
// Questions may be separated by blank lines. A question whose text runs over
// several lines keeps them as its lines. A question without its ANSWER line,
// with a letter no answer has, or with answers out of order is named in a
// note at its line and skipped.
#pragma once

#include <string_view>

#include "banks/question_bank.h"

namespace testoria {

// `text` is the file's content in UTF-8 (a byte-order mark and CR LF lines
// are fine); nothing in it can make this throw.
Bank readAiken(std::string_view text);

}  // namespace testoria

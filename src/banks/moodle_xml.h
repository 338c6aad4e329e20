// Moodle XML, Moodle's own lossless question format, through libxml2.
//
// Read: the questions of a <quiz> one at a time (libxml2's streaming reader,
// so a bank of any size is read within the memory of its largest question),
// never reaching out of the file (no network, no external entities).
// Categories (<question type="category">) set the category of the questions
// after them. Multiple choice questions take <single> (true when absent): a
// single-answer question takes its full-credit answers as correct and names
// a partial-credit answer with what a student who picks it scores, a
// multiple-answer one every answer of positive fraction. A fraction outside
// Moodle's grades refuses the question, as Moodle does, and so do a
// single-answer question without an answer of 100% and a multiple-answer one
// whose positive fractions do not add up to 100%. True/false questions
// become two answers as in GIFT. Texts in format "html" (and Moodle's own
// format where it holds a tag or an entity) become plain lines through
// html_text.h, CDATA or not; "plain_text" and "markdown" keep their lines.
// Every other kind of question is counted and skipped.
//
// Written: the title as the category, then every question as "multichoice"
// with plain_text texts, <single> true for one correct answer (fractions
// 100 and 0) and false for several (equal shares of 100 and -100), and the
// topic file's layout in "<!--@ ... -->" comments (topic_layout.h). A
// question without a correct answer, with an empty answer or with only one
// answer is left out with a note.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "banks/question_bank.h"

namespace testoria {

// Reads what `read` hands out (into the buffer, at most `size` bytes; 0 at
// the end, negative on an error) until it is done.
using ReadPiece = std::function<long(char* buffer, std::size_t size)>;
void readMoodleXml(const ReadPiece& read, BankSink& sink);
Bank readMoodleXml(std::string_view text);

struct XmlText {
    std::string text;  // UTF-8
    int questions = 0;
    std::vector<BankNote> notes;
};
XmlText writeMoodleXml(const Bank& bank, const std::string& source);

}  // namespace testoria

// The questions of a topic file as the station shows them, for a question
// bank: every record in file order, its text lines with the wording shown
// (a group of several wordings gives one question for each wording the
// station may show, with a comment that says so), its answers with "$" as
// the correct ones. The file is read by the station's own text files, in
// UTF-8 or code page 866 as the station takes it, and its last line is left
// out as the station leaves it out. What the questions alone do not give
// back (topic_layout.h) comes with them, so the bank can be made into the
// same topic file again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "banks/question_bank.h"

namespace testoria {

// `name` inside `dir`; a file that cannot be read gives a bank with an error
// note and no questions.
Bank bankFromTopic(const std::filesystem::path& dir, const std::string& name);

// The questions one record gives, from its lines in code page 866 (its
// header first); notes about it go to `notes`.
std::vector<BankQuestion> questionsOfRecord(const std::vector<std::string>& cp866Lines, long line,
                                            std::vector<BankNote>* notes = nullptr);

}  // namespace testoria

// The questions of a topic file as the station shows them, for a question
// bank: every record in file order, its text lines with the wording shown
// (a group of several wordings gives one question for each wording the
// station may show, with a comment that says so), its answers with "$" as
// the correct ones. The file is read by the station's own text files, and
// its last line is left out as the station leaves it out.
#pragma once

#include <filesystem>
#include <string>

#include "banks/question_bank.h"

namespace testoria {

// `name` inside `dir`; a file that cannot be read gives a bank with an error
// note and no questions.
Bank bankFromTopic(const std::filesystem::path& dir, const std::string& name);

}  // namespace testoria

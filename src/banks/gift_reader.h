// Moodle's GIFT question format, read into questions for a topic file.
// Understood: questions separated by blank lines, "//" comment lines,
// "$CATEGORY:" (its last part becomes the title), "::name::" (dropped),
// "[html]" "[moodle]" "[plain]" "[markdown]" before the text (dropped; HTML
// tags and the common entities are taken out of [html] texts), answers in
// braces after the text or in it (the missing word then shows as "_____"),
// "=" and "~" answers with "%weight%" (a positive weight makes an answer
// correct, "=" alone is 100), "#feedback" and "####general feedback"
// (dropped), and the escapes \~ \= \# \{ \} \: \\ and \n.
//
// Multiple choice and multiple response questions are read; every other
// kind (true/false, short answer, numerical, matching, essay, description)
// is named in a note at its line and skipped, and so is a malformed question.
#pragma once

#include <string_view>

#include "banks/question_bank.h"

namespace testoria {

// `text` is the file's content in UTF-8 (a byte-order mark and CR LF lines
// are fine); nothing in it can make this throw.
Bank readGift(std::string_view text);

}  // namespace testoria

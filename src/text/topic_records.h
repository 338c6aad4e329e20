// The shape of a topic file's records, shared by the procedures that copy
// and show them and by the content check that judges them: a "*number"
// header, then question text or a wording group ('#' lines), then answer
// lines marked '$' correct or '?' incorrect. The working file ends with the
// closing line.
#pragma once

#include <string>
#include <string_view>

#include "text/numbers.h"

namespace testoria {

inline constexpr char headerMark = '*', wordingMark = '#', correctMark = '$', incorrectMark = '?';
// The most questions a topic file may count on its line 1.
inline constexpr int mostQuestions = 32767;
inline constexpr const char* closingLine = "*999999";

// The first character a line is judged by; an empty line has '\0'.
inline char firstOf(std::string_view line) {
    return line.empty() ? '\0' : line[0];
}

inline bool isAnswerLine(std::string_view line) {
    return firstOf(line) == correctMark || firstOf(line) == incorrectMark;
}

// The number of wordings a group's first line ("#k...") announces: the value
// of its second character as a digit, else 0.
inline int wordingCount(std::string_view groupLine) {
    if (groupLine.size() <= 1) return 0;
    return static_cast<int>(roundHalfEven(basicValue(groupLine.substr(1, 1))));
}

}  // namespace testoria

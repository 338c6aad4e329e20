// The grades Moodle lets an answer weigh, in percent: 100, 90, 83.33333, 80,
// 75, 70, 66.66667, 60, 50, 40, 33.33333, 30, 25, 20, 16.66667, 14.28571,
// 12.5, 11.11111, 10, 5, 0 and the same below zero. Moodle refuses a
// question one of whose answers weighs anything else, and so do we.
#pragma once

#include <cstddef>
#include <string>

namespace testoria {

bool isMoodleGrade(double percent);

// 100 / n with at most five decimals, as Moodle lists its grades: "50",
// "33.33333", "12.5". For n from 1 to 10 it is one of Moodle's grades.
std::string gradeShare(std::size_t n);

// A weight as the import names it: "50", "-33.33333".
std::string gradeText(double percent);

}  // namespace testoria

// Findings of one kind in one file, after the first few, summed up in one
// line: a file with a fault on every line (a wrong code page, a 10 MB line)
// gives a few findings to look at, not thousands. Two findings are of one
// kind when their severity is the same and their texts differ only in their
// numbers.
#pragma once

#include <cstddef>
#include <vector>

#include "check/content_check.h"

namespace testoria::check {

inline constexpr std::size_t findingsShownPerKind = 5;

// `findings` in order (by file, then line); the ones after the first
// findingsShownPerKind of a kind give way to a line saying how many more
// there are and where, put after the last one shown.
void summariseRepeats(std::vector<Finding>& findings);

}  // namespace testoria::check

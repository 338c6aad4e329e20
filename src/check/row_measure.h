// The rows each question of a topic takes on the screen: measureQuestion,
// which reads a record as presentQuestion does, on the working file that
// openTopic writes when it draws every question, kept in memory rather
// than written; on several threads at once for a large topic.
#pragma once

#include <cstddef>
#include <vector>

#include "check/check_support.h"

namespace testoria::check {

// One record of a topic file: its header line and the lines up to the next.
struct Record {
    std::size_t header = 0;  // index of the header among the reads
    std::size_t end = 0;     // one past its last line that reaches the working file
    int number = 0;
    bool fits = true;         // the number fits 16 bits
    bool drawable = false;    // numbered 1 to N
    bool grouped = false;     // has a wording group before its answers
    std::size_t groupAt = 0;  // the index of its first line among the reads
    int digit = 0;            // the group's number of wordings
    // On the screen: the last row it takes, at its tallest, and with which wording.
    int lastRow = 0, tallestWording = 0;
};

// The rows of every question of `copied` (the records in the working file,
// in file order), first with the second wording of each group; then, for
// groups of three or more, with each further one. Keeps in each record the
// last row it takes at its tallest. Nothing is measured after reading a
// record failed as the station's would. The records are shared out among
// threads as `sharing` says; what is kept is what one thread measuring
// them all keeps.
void measureLayout(const FileReads& reads, const std::vector<Record*>& copied, const WorkSharing& sharing);

}  // namespace testoria::check

// The question on screen: what presentQuestion (content/question_presentation.h)
// shows of one record of the working file, and the marks the answer entry
// (answering/answer_entry.h) puts on its answers. Every array is 0-based and
// holds one element for each answer shown, top first. Read by the status
// line (its time budget), the answer entry, the checking and the journal's
// question row.
#pragma once

#include <string>
#include <vector>

namespace testoria {

struct ShownQuestion {
    int shownRecord = 0;               // the number in the header of the record shown
    std::vector<std::string> wording;  // its text as written on the screen, line by line
    // The answers: each line with its marker ("$" correct), and its place
    // among the record's answer lines (0 the first), in the order shown.
    std::vector<std::string> answerText;
    std::vector<int> answerOrigin;
    std::vector<int> answerMark;  // 1 where the student marked the answer (the answer entry's)
    int firstAnswerRow = 0;       // the screen row of the topmost answer

    int answerCount() const { return static_cast<int>(answerText.size()); }
    bool marked(int shown) const {
        return shown >= 0 && shown < static_cast<int>(answerMark.size()) && answerMark[shown] != 0;
    }
};

}  // namespace testoria

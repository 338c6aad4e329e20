// For the fuzz targets of the question banks: what every topic file the
// import writes keeps to (the station's limits), and whether two banks hold
// the same questions.
#pragma once

#include <cstdlib>
#include <string_view>
#include <vector>

#include "banks/question_bank.h"
#include "banks/topic_from_bank.h"

namespace testoria {

// No empty line from line 3 on, lines of at most 79 characters (a kept
// record line may be as long as the station reads, 255), at most nine
// answers, a record for every question counted.
inline void checkTopic(const TopicFileText& topic, bool keptLines) {
    std::string_view bytes = topic.bytes;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    int records = 0, answers = 0;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        auto end = bytes.find('\n');
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        ++lineNumber;
        if (line.size() > (keptLines ? 255u * 3 : 79u)) std::abort();
        if (lineNumber <= 2) continue;  // the count and the title
        if (line.empty() && !keptLines) std::abort();
        if (!line.empty() && line[0] == '*') {
            if (line.size() > 1) ++records;
            answers = 0;
        } else if (!keptLines && !line.empty() && (line[0] == '$' || line[0] == '?') && ++answers > 9) {
            std::abort();
        }
    }
    if (!keptLines && records != topic.questions) std::abort();
}

inline bool sameQuestions(const std::vector<BankQuestion>& a, const std::vector<BankQuestion>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].answers.size() != b[i].answers.size()) return false;
        for (std::size_t k = 0; k < a[i].answers.size(); ++k)
            if (a[i].answers[k].text != b[i].answers[k].text ||
                a[i].answers[k].correct != b[i].answers[k].correct)
                return false;
    }
    return true;
}

// The questions a bank writer can write for Moodle: two to nine answers, none
// empty, one correct at least.
inline std::vector<BankQuestion> writable(const std::vector<BankQuestion>& questions) {
    std::vector<BankQuestion> out;
    for (const auto& q : questions) {
        bool correct = false, empty = false;
        for (const auto& a : q.answers) {
            correct = correct || a.correct;
            empty = empty || a.text.empty();
        }
        if (correct && !empty && q.answers.size() >= 2 && q.answers.size() <= 9) out.push_back(q);
    }
    return out;
}

}  // namespace testoria

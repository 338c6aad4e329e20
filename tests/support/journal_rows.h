// For tests: rows of JOURNAL.CSV made from a few facts, the rest filled
// with plain values, so a fixture reads as a table of tests.
#pragma once

#include <string>
#include <vector>

#include "results/journal.h"

namespace testoria {

struct JournalTestRows {
    std::string topicFile = "11.QZ", topicTitle = "Кинематика", group = "101", faculty = "ФИЗ";
    std::string time = "2026-12-24T10:00:00+03:00";
    std::string station = "lab1:/dev/pts/1";
    // The student; "ИВАНОВ <test id>" where not given, one student a test.
    std::string surname{};
    // The answers' texts in the topic file's order; "Ответ 1", "Ответ 2", ... where not given.
    std::vector<std::string> answerTexts{};

    JournalFields common(const std::string& test, std::string_view kind) const {
        JournalFields f;
        f[kindColumn] = kind;
        f[testColumn] = test;
        f[timeColumn] = time;
        f[stationColumn] = station;
        f[surnameColumn] = surname.empty() ? "ИВАНОВ " + test : surname;
        f[groupColumn] = group;
        f[facultyColumn] = faculty;
        f[blockColumn] = topicFile.substr(0, 1);
        f[topicColumn] = topicFile.substr(1, 1);
        f[topicFileColumn] = topicFile;
        f[topicTitleColumn] = topicTitle;
        return f;
    }
    // A question row: key "$?" and marks "10" in the topic file's order;
    // shown in that order.
    std::string question(const std::string& test, int place, int record, const std::string& key,
                         const std::string& marks, int score) const {
        JournalFields f = common(test, questionRowKind);
        f[questionColumn] = std::to_string(place);
        f[recordColumn] = std::to_string(record);
        f[wordingColumn] = "Вопрос " + std::to_string(record);
        f[keyColumn] = key;
        f[marksColumn] = marks;
        for (std::size_t i = 0; i < key.size(); ++i) {
            f[placesColumn] += static_cast<char>('1' + i);
            f[firstAnswerTextColumn + i] =
                i < answerTexts.size() ? answerTexts[i] : "Ответ " + std::to_string(i + 1);
        }
        f[scoreColumn] = std::to_string(score);
        f[secondsColumn] = "12.5";
        f[timedOutColumn] = noText;
        return journalLine(f);
    }
    std::string end(const std::string& test, int asked, int rating,
                    TestEnding ending = TestEnding::finished) const {
        JournalFields f = common(test, endRowKind);
        f[endingColumn] = endingName(ending);
        f[askedColumn] = std::to_string(asked);
        f[ratingColumn] = std::to_string(rating);
        f[protocolColumn] =
            ending == TestEnding::finished || ending == TestEnding::endedBySupervisor ? yesText : noText;
        return journalLine(f);
    }
};

}  // namespace testoria

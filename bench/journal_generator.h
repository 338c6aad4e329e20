// A journal of a whole school year for the statistics benchmarks: tests of
// ten questions (and their end rows) from 40 groups on 9 topics (or as many as
// asked) of 50
// records each, every answer with its text, written a row at a time so the
// generator itself stays small. Students are of three kinds of strength, so
// the figures are not all noise. `unendedShare` of the tests (0 to 1) never
// get their end row, as when a station is switched off mid-test; the tests
// are of `topicCount` topics (a class of one subject has one).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "results/journal.h"

namespace testoria {

inline void writeBenchJournal(const std::filesystem::path& file, long questionRows, double unendedShare = 0,
                              int topicCount = 9) {
    constexpr int questionsPerTest = 10, records = 50, groups = 40, answers = 5;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << journalHeaderLine();
    std::mt19937 random(12345);
    auto uniform = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string wording =
        "Какое из утверждений о движении тела верно для этого случая, если тело падает?";
    JournalFields f;
    for (long row = 0, test = 0; row < questionRows; ++test) {
        const int topic = uniform(topicCount) + 1;
        const double strength = (uniform(3) + 1) / 4.0;
        f.fill({});
        // As a station names its tests: 30 stations, each one process that runs test after test.
        char id[96];
        std::snprintf(id, sizeof id, "lab%ld-%ld-20261224T080000-%ld-%08x%08x", test % 30, 4000 + test % 30,
                      test / 30 + 1, static_cast<unsigned>(random()), static_cast<unsigned>(random()));
        f[testColumn] = id;
        f[timeColumn] = "2026-12-24T10:00:00+03:00";
        f[stationColumn] = "lab" + std::to_string(test % 30) + ":/dev/pts/" + std::to_string(test % 7);
        f[surnameColumn] = "ИВАНОВ-ПЕТРОВ";
        f[groupColumn] = std::to_string(100 + test % groups);
        f[facultyColumn] = "ФИЗИЧЕСКИЙ";
        f[blockColumn] = "1";
        f[topicColumn] = std::to_string(topic);
        f[topicFileColumn] = "1" + std::to_string(topic) + ".QZ";
        f[topicTitleColumn] = "Физика. Кинематика и динамика материальной точки";
        int sum = 0, asked = 0;
        for (int q = 1; q <= questionsPerTest && row < questionRows; ++q, ++row, ++asked) {
            const int record = uniform(records) + 1;
            std::string key, marks, places;
            int match = 0;
            for (int a = 0; a < answers; ++a) {
                const bool correct = (record + a) % 3 == 0;
                const bool marked = (uniform(100) < strength * 100) == correct;
                key += correct ? '$' : '?';
                marks += marked ? '1' : '0';
                places += static_cast<char>('1' + (a + record) % answers);
                match += marked == correct;
            }
            const int score = 100 * (2 * match - answers) / answers;
            sum += score;
            f[kindColumn] = questionRowKind;
            f[questionColumn] = std::to_string(q);
            f[recordColumn] = std::to_string(record);
            f[wordingColumn] = wording;
            f[keyColumn] = key;
            f[marksColumn] = marks;
            f[placesColumn] = places;
            f[scoreColumn] = std::to_string(score);
            f[secondsColumn] = std::to_string(5 + uniform(70)) + ".4";
            f[timedOutColumn] = noText;
            for (int a = 0; a < answers; ++a)
                f[firstAnswerTextColumn + a] =
                    "Ответ " + std::to_string(a + 1) + " к вопросу " + std::to_string(record);
            out << journalLine(f);
        }
        for (int c = questionColumn; c <= timedOutColumn; ++c) f[c].clear();
        for (int c = firstAnswerTextColumn; c <= lastAnswerTextColumn; ++c) f[c].clear();
        if (uniform(1000) < unendedShare * 1000) continue;
        f[kindColumn] = endRowKind;
        f[endingColumn] = endingName(TestEnding::finished);
        f[askedColumn] = std::to_string(asked);
        f[ratingColumn] = std::to_string(sum / asked);
        f[protocolColumn] = yesText;
        out << journalLine(f);
    }
}

}  // namespace testoria

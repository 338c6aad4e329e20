// A journal's tests as the statistics hold them between the reading and the
// analysis: each question row by its figures and the digests of its texts,
// the texts themselves kept once in a store shared by every thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stats/journal_reader.h"

namespace testoria {

// One question row held until its test ends.
struct HeldQuestion {
    int record = 0, score = 0, answerCount = 0;
    unsigned keyBits = 0, markBits = 0;
    std::uint64_t wordingDigest = 0, textsDigest = 0;
};

// What a test's rows say of it: the topic and the group as its first row
// (or the latest row that named another topic file) has them, the time of
// its last row; an end row says it all anew.
struct TestLabels {
    std::string topicFile, topicTitle, group, time;
};

struct HeldTest : TestLabels {
    std::vector<HeldQuestion> questions;
};

// A test handed on for analysis: its questions and what its end row (if it
// got one) says.
struct FinishedTest {
    HeldTest test;
    bool ended = false;
    TestEnding ending = TestEnding::finished;
    int rating = 0;
    std::string student;           // topic, surname, group, faculty; with the first attempts only
    std::string surname, faculty;  // when the tests are kept with their scores
};

// Who sat a test, for the first attempt of each student on each topic.
std::string studentOnTopic(const JournalRow& end);

// The wordings and answers' texts the rows have shown, each kept once, by
// its digest: a row holds its texts by digest alone. The reading threads add
// to it and the analysing threads look up; kept texts never move, so a text
// looked up stays valid while the store lives.
class TextStore {
public:
    // The digests a reading thread knows to be kept already, so that it
    // takes the store's lock only for a text it has not seen.
    struct Known {
        std::unordered_set<std::uint64_t> wordings, answers;
    };
    void keep(const JournalRow& r, Known& known);
    const std::string& wording(std::uint64_t digest) const;
    const std::array<std::string, journalMostAnswers>& answers(std::uint64_t digest) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::string> wordings_;
    std::unordered_map<std::uint64_t, std::array<std::string, journalMostAnswers>> answers_;
};

}  // namespace testoria

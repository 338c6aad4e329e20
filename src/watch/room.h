// The lab as the journal tells it: one entry for each station seen, holding
// its latest test (the student, the topic, the answers so far, how it ended
// if it has), and the state each is in at a given moment. Pure: rows go in,
// and the clock is a parameter.
//
// The states:
//   answering    the test goes on and its last row is recent
//   finished     the end row of a test gone through (the final rating)
//   supervisor   ended early by the supervisor's code
//   interrupted  a hang-up or an ending signal ended it
//   silent       no end row and no answer for longer than a question's
//                whole time and its result screen allow: the station may be
//                dead or the student away
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "results/journal_columns.h"
#include "stats/journal_reader.h"

namespace testoria {

enum class StationState { answering, finished, supervisor, interrupted, silent };
inline constexpr int stationStateCount = 5;

struct StationAnswer {
    int question = 0, record = 0, answerCount = 0, score = 0;
    unsigned keyBits = 0, markBits = 0;
    double seconds = 0;
    bool timedOut = false;
};

struct StationTest {
    std::string station, test, surname, group, faculty, topicFile, topicTitle;  // UTF-8
    std::vector<StationAnswer> answers;
    long scoreSum = 0;
    std::optional<TestEnding> ending;
    int finalRating = 0, asked = 0;
    std::int64_t firstRowSeconds = 0, lastRowSeconds = 0;  // since the epoch
    std::int64_t firstSeen = 0;                            // the order stations were first seen in

    // The question reached: the last one answered.
    int question() const { return answers.empty() ? asked : answers.back().question; }
    // The running rating (as the station rounds it), or the final one.
    int rating() const;
    bool rated() const { return ending || !answers.empty(); }
};

// The state of `t` at `nowSeconds`, silent after `silentAfterSeconds`
// without a row.
StationState stateOf(const StationTest& t, std::int64_t nowSeconds, int silentAfterSeconds);

struct RoomRules {
    std::string since;  // rows from this time on ("2026-12-25", or with THH:MM[:SS])
    std::string group;  // only this group, when given
};

class Room {
public:
    explicit Room(RoomRules rules = {}) : rules_(std::move(rules)) {}

    // A row read from the journal; rows before `since`, of another group, or
    // whose time cannot be read are not the room's (the last counted as
    // skipped).
    void take(const JournalRow& row);
    // Lines of the journal that were no rows.
    void skip(long lines) { skipped_ += lines; }
    // The journal begins again: nothing seen so far counts.
    void clear();

    // By station, in the order first seen.
    const std::vector<StationTest>& stations() const { return stations_; }
    long skipped() const { return skipped_; }

private:
    RoomRules rules_;
    std::vector<StationTest> stations_;
    std::map<std::string, std::size_t, std::less<>> byStation_;
    long skipped_ = 0;
};

struct TopicMean {
    std::string topicFile;
    int tests = 0;
    double mean = 0;
};

struct RoomSummary {
    std::array<int, stationStateCount> count{};
    std::vector<TopicMean> topics;  // by topic file
    long skipped = 0;
};

RoomSummary summarize(const Room& room, std::int64_t nowSeconds, int silentAfterSeconds);

}  // namespace testoria

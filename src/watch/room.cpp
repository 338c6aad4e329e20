/*
 * Folds journal rows into one entry for each station and works out states, ratings and room totals
 * from them. Room::take finds the entry through byStation_, which holds its index in stations_,
 * then starts a test, appends an answer or records the ending. stateOf and summarize keep nothing
 * between calls: the caller passes the clock, so an entry that gets no further rows can turn from
 * answering to silent.
 */
#include "watch/room.h"

#include <algorithm>

#include "text/numbers.h"
#include "watch/row_time.h"

namespace testoria {

int StationTest::rating() const {
    if (ending) return finalRating;
    if (answers.empty()) return 0;
    // The sum becomes a double before the division so that the fraction reaches toInt16: scores
    // 100 and 25 hand it 62.5.
    return toInt16(static_cast<double>(scoreSum) / static_cast<double>(answers.size()));
}

StationState stateOf(const StationTest& t, std::int64_t nowSeconds, int silentAfterSeconds) {
    if (t.ending) {
        switch (*t.ending) {
            case TestEnding::finished:
                return StationState::finished;
            case TestEnding::endedBySupervisor:
                return StationState::supervisor;
            case TestEnding::hangUp:
            case TestEnding::terminated:
            case TestEnding::interrupted:
                return StationState::interrupted;
        }
    }
    // The limit itself still counts as answering: with 130, a row 130 seconds old is answering and
    // one 131 seconds old is silent.
    return nowSeconds - t.lastRowSeconds > silentAfterSeconds ? StationState::silent
                                                              : StationState::answering;
}

void Room::take(const JournalRow& row) {
    const std::string_view time = row[timeColumn];
    // Compared as text over the length of `since`, so "2026-12-25" lets in a row of any hour of
    // that day.
    if (!rules_.since.empty() && time.substr(0, rules_.since.size()) < rules_.since) return;
    if (!rules_.group.empty() && row[groupColumn] != rules_.group) return;
    const auto seconds = rowTimeSeconds(time);
    if (!seconds) {
        ++skipped_;
        return;
    }
    // The index stored is the place emplace_back fills next, so map and vector must grow together;
    // a known station keeps its index.
    auto [at, added] = byStation_.try_emplace(std::string(row[stationColumn]), stations_.size());
    if (added) {
        stations_.emplace_back();
        stations_.back().firstSeen = static_cast<std::int64_t>(stations_.size());
    }
    StationTest& t = stations_[at->second];
    if (t.test != row[testColumn]) {
        // A row of an earlier test, kept while the journal was locked and
        // appended late: the station has gone on to the one it shows.
        if (!t.test.empty() && *seconds < t.firstRowSeconds) return;
        // The station's next test: it takes the place of the one before.
        const std::int64_t firstSeen = t.firstSeen;
        // A fresh entry drops the old answers, sum and ending; an ending left over would make
        // stateOf report the new test as over.
        t = StationTest{};
        t.firstSeen = firstSeen;
        t.station = row[stationColumn];
        t.test = row[testColumn];
        t.surname = row[surnameColumn];
        t.group = row[groupColumn];
        t.faculty = row[facultyColumn];
        t.topicFile = row[topicFileColumn];
        t.topicTitle = row[topicTitleColumn];
        t.firstRowSeconds = *seconds;
    }
    t.lastRowSeconds = std::max(t.lastRowSeconds, *seconds);
    if (row.isEnd) {
        t.ending = row.ending;
        t.finalRating = row.rating;
        t.asked = row.asked;
        return;
    }
    StationAnswer a;
    a.question = row.question;
    a.record = row.record;
    a.answerCount = row.answerCount;
    a.score = row.score;
    a.keyBits = row.keyBits;
    a.markBits = row.markBits;
    a.seconds = row.seconds;
    a.timedOut = row.timedOut;
    t.answers.push_back(a);
    t.scoreSum += row.score;
}

void Room::clear() {
    stations_.clear();
    byStation_.clear();
    skipped_ = 0;
}

RoomSummary summarize(const Room& room, std::int64_t nowSeconds, int silentAfterSeconds) {
    RoomSummary s;
    s.skipped = room.skipped();
    std::map<std::string, std::pair<int, long>> topics;  // tests, sum of ratings
    for (const StationTest& t : room.stations()) {
        ++s.count[static_cast<std::size_t>(stateOf(t, nowSeconds, silentAfterSeconds))];
        if (!t.rated()) continue;
        auto& [tests, sum] = topics[t.topicFile];
        ++tests;
        sum += t.rating();
    }
    // A topic is entered with its first rated test, so the divisor is at least 1: ratings 100 and
    // 50 give 150 / 2 = 75.
    for (const auto& [file, figures] : topics)
        s.topics.push_back({file, figures.first, static_cast<double>(figures.second) / figures.first});
    return s;
}

}  // namespace testoria

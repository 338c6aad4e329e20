// The shape of JOURNAL.CSV, shared by the station that appends to it and the
// tools that read it: the file's name, its columns in order, the two kinds of
// row and the ways a test ends.
//
// A question row fills the columns up to timed_out; an end row leaves those
// of the question empty and fills ending, asked, rating and protocol. For
// each answer of a question, in the order of the topic file, `key` holds "$"
// (correct) or "?" (not), `marks` "1" (marked) or "0", and `places` the digit
// of the screen row it was shown on among the answers (1 the topmost).
// answer_1 to answer_9 hold the answers' texts in that same order, as the
// topic file words them (without the marker), so the figures stay tied to
// the words when the file changes later; a question with fewer answers
// leaves the rest empty, and so does an end row.
//
// Columns are only ever added at the end: a journal begun before answer_1
// existed holds rows of the first 24 columns (the oldest row shape), which
// readers still take, and a spreadsheet that picks columns by position
// keeps its places.
#pragma once

#include <array>
#include <csignal>
#include <string_view>

namespace testoria {

inline constexpr const char* journalFileName = "JOURNAL.CSV";

enum JournalColumn {
    kindColumn,
    testColumn,
    timeColumn,
    stationColumn,
    surnameColumn,
    groupColumn,
    facultyColumn,
    blockColumn,
    topicColumn,
    topicFileColumn,
    topicTitleColumn,
    questionColumn,
    recordColumn,
    wordingColumn,
    keyColumn,
    marksColumn,
    placesColumn,
    scoreColumn,
    secondsColumn,
    timedOutColumn,
    endingColumn,
    askedColumn,
    ratingColumn,
    protocolColumn,
    firstAnswerTextColumn,
    lastAnswerTextColumn = firstAnswerTextColumn + 8,
    journalColumnCount
};

// The columns of the oldest row shape: up to protocol.
inline constexpr int journalColumnsBeforeAnswerTexts = firstAnswerTextColumn;

inline constexpr std::array<std::string_view, journalColumnCount> journalColumnNames = {
    "kind",     "test",     "time",       "station",     "surname",  "group",     "faculty",
    "block",    "topic",    "topic_file", "topic_title", "question", "record",    "wording",
    "key",      "marks",    "places",     "score",       "seconds",  "timed_out", "ending",
    "asked",    "rating",   "protocol",   "answer_1",    "answer_2", "answer_3",  "answer_4",
    "answer_5", "answer_6", "answer_7",   "answer_8",    "answer_9"};

inline constexpr std::string_view questionRowKind = "question", endRowKind = "end";
inline constexpr std::string_view yesText = "yes", noText = "no";
// The most answers a question row describes: those a question shows.
inline constexpr int journalMostAnswers = 9;
static_assert(lastAnswerTextColumn - firstAnswerTextColumn + 1 == journalMostAnswers);

enum class TestEnding { finished, endedBySupervisor, hangUp, terminated, interrupted };

inline constexpr std::array<std::string_view, 5> testEndingNames = {"finished", "supervisor", "hangup",
                                                                    "sigterm", "sigint"};

// A test interrupted by an ending signal: SIGHUP, SIGINT, else SIGTERM.
inline TestEnding endingForSignal(int signal) {
    if (signal == SIGHUP) return TestEnding::hangUp;
    if (signal == SIGINT) return TestEnding::interrupted;
    return TestEnding::terminated;
}

inline std::string_view endingName(TestEnding e) {
    return testEndingNames[static_cast<std::size_t>(e)];
}

}  // namespace testoria

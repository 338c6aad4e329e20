// The three forms of `testoria --stats`: a table for an 80-column terminal,
// CSV for a spreadsheet, and one self-contained HTML page (no script, no
// request leaves it: the histograms and bars are inline SVG; it prints well).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stats/journal_statistics.h"
#include "text/csv.h"

namespace testoria {

// What the output says it was made from: the journal's name, the filter
// and the folder the journal is in.
struct StatsHeading {
    std::string journal;
    StatsFilter filter;
    std::string folder{};
};

// The texts the table and the page share: what was read, from where and
// when; which tests were chosen; what to keep in mind about small numbers.
std::string readingText(const JournalStatistics& stats, const StatsHeading& heading);
std::string periodText(const JournalStatistics& stats);
std::string filterText(const StatsFilter& filter);
std::string topicCaution(const TopicStats& topic);           // "" when there is none
std::string questionCaution(const QuestionStats& question);  // "" when there is none
// "1 2 м/с": an answer's number and text, or its number alone.
std::string answerName(int number, const AnswerStats& answer);

// The table of each test (Moodle's grades report) as CSV: one row a rated
// test, in journal order, topic after topic: topic_file, topic_title,
// surname, group, faculty, date, time, ending, rating, questions, then one
// column for each question by its record number, q1, q2, ..., holding the
// test's score on that question of its own topic (empty where the test did
// not ask it). One table for every topic: the question columns are every
// record that any of the topics asked. The topics come in the order of
// `stats`, each with its tests as `tests` holds them (every rated test
// chosen, read with StatsReading::table). False when `tests` cannot be read
// back (its problem()); the writing stops at the first failure of `out`.
bool writeTestTableCsv(const JournalStatistics& stats, TestTableSpill& tests, std::ostream& out,
                       const CsvStyle& style = plainCsv);
// The page shows each topic's latest tests, up to this many.
inline constexpr std::size_t testsOnThePage = 500;
// The records a topic's kept tests asked, in ascending order: the table's
// question columns.
std::vector<int> testTableRecords(const TopicStats& topic);
// A test's time as the station wrote it ("2026-12-24T10:05:00+03:00") as a
// date and a time of day ("2026-12-24", "10:05:00").
struct TestTime {
    std::string date, clock;
};
TestTime splitTestTime(std::string_view time);
// The cell of a record in a test's row: its score, or the scores of a record
// asked more than once; "" where the test did not ask it.
std::string scoreCell(const TestScores& test, int record);

void writeStatsText(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out);
void writeStatsCsv(const JournalStatistics& stats, std::ostream& out, const CsvStyle& style = plainCsv);
void writeStatsHtml(const JournalStatistics& stats, const StatsHeading& heading, std::ostream& out);

// A figure with one decimal ("41.3", "-2.0"), or as many as given, the
// decimal mark given; "" for none.
std::string figureText(const std::optional<double>& value, char decimalMark = '.', int decimals = 1);
// `utf8` cut to `columns` characters (each character one column).
std::string fitColumns(std::string_view utf8, std::size_t columns);
// The characters of `utf8`; `utf8` with blanks after it up to `columns`.
std::size_t columnsOf(std::string_view utf8);
std::string padColumns(std::string_view utf8, std::size_t columns);

}  // namespace testoria

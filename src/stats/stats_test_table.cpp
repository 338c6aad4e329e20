// The table of each test, as CSV (stats_output.h).
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "stats/stats_output.h"

namespace testoria {

namespace {

void writeRow(std::ostream& out, const std::vector<std::string>& cells, const CsvStyle& style) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) row += style.separator;
        appendCsvField(row, cells[i], style.separator);
    }
    out << row << "\r\n";
}

}  // namespace

TestTime splitTestTime(std::string_view time) {
    const auto t = time.find('T');
    if (t == std::string_view::npos) return {std::string(time), {}};
    std::string_view clock = time.substr(t + 1);
    clock = clock.substr(0, std::min(clock.find_first_of("+-Z"), clock.size()));
    return {std::string(time.substr(0, t)), std::string(clock)};
}

std::vector<int> testTableRecords(const TopicStats& topic) {
    std::vector<int> records;
    for (const TestScores& t : topic.keptTests)
        for (const auto& [record, score] : t.scores) records.push_back(record);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

std::string scoreCell(const TestScores& test, int record) {
    std::string cell;
    for (const auto& [asked, score] : test.scores)
        if (asked == record) cell += (cell.empty() ? "" : " ") + std::to_string(score);
    return cell;
}

void writeTestTableCsv(const JournalStatistics& stats, std::ostream& out, const CsvStyle& style) {
    std::vector<int> records;
    for (const TopicStats& t : stats.topics)
        for (int record : testTableRecords(t)) records.push_back(record);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());

    if (style.byteOrderMark) out << byteOrderMark;
    std::vector<std::string> cells = {"topic_file", "topic_title", "surname", "group",  "faculty",
                                      "date",       "time",        "ending",  "rating", "questions"};
    const std::size_t fixed = cells.size();
    for (int record : records) cells.push_back("q" + std::to_string(record));
    writeRow(out, cells, style);
    for (const TopicStats& t : stats.topics)
        for (const TestScores& test : t.keptTests) {
            std::fill(cells.begin(), cells.end(), std::string());
            const TestTime when = splitTestTime(test.time);
            cells[0] = t.file;
            cells[1] = t.title;
            cells[2] = test.surname;
            cells[3] = test.group;
            cells[4] = test.faculty;
            cells[5] = when.date;
            cells[6] = when.clock;
            cells[7] = testEndingNames[static_cast<std::size_t>(test.ending)];
            cells[8] = std::to_string(test.rating);
            cells[9] = std::to_string(test.scores.size());
            for (const auto& [record, score] : test.scores) {
                const auto column =
                    std::lower_bound(records.begin(), records.end(), record) - records.begin();
                std::string& c = cells[fixed + static_cast<std::size_t>(column)];
                c += (c.empty() ? "" : " ") + std::to_string(score);
            }
            writeRow(out, cells, style);
        }
}

}  // namespace testoria

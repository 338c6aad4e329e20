// The table of each test, as CSV (stats_output.h).
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "stats/stats_output.h"
#include "stats/test_table_spill.h"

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

// The rows of the table as text, test after test.
class TestRows {
public:
    // `records` must be ascending and without repeats: its last entry sizes the lookup. Records 1,
    // 2, 3, 4, 9 give five columns and ten lookup entries, with columnOf_[9] = 4. Entries for
    // records not listed stay 0, the first column, so add() must be given listed records only.
    TestRows(const std::vector<int>& records, char separator)
        : columns_(records.size()),
          columnOf_(records.empty() ? 0 : static_cast<std::size_t>(records.back()) + 1),
          sep_(separator) {
        for (std::size_t c = 0; c < records.size(); ++c)
            columnOf_[static_cast<std::size_t>(records[c])] = static_cast<std::uint32_t>(c);
    }
    std::string text;

    // Prepares the two cells that all rows of a topic begin with, so it has to be called before
    // the topic's first add(). No separator follows them, since field() puts one before each cell.
    void beginTopic(const TopicStats& t) {
        topic_.clear();
        appendCsvField(topic_, t.file, sep_);
        topic_ += sep_;
        appendCsvField(topic_, t.title, sep_);
    }
    void add(const TestScores& test) {
        const TestTime when = splitTestTime(test.time);
        text += topic_;
        for (std::string_view cell :
             {std::string_view(test.surname), std::string_view(test.group), std::string_view(test.faculty),
              std::string_view(when.date), std::string_view(when.clock),
              testEndingNames[static_cast<std::size_t>(test.ending)]})
            field(cell);
        field(std::to_string(test.rating));
        field(std::to_string(test.scores.size()));
        // The scores by column, each as column * 2^32 + its place in the
        // test, so that a record asked twice has its scores in the order asked.
        cells_.clear();
        // For scores 100 on record 3 and then -33 on record 1, with columns for 1, 2, 3, 4, 9, the
        // keys are (2, 0) and (0, 1). Sorted, they give "-33" in column 0 and "100" in column 2,
        // and the row ends in "-33,,100,,".
        for (std::size_t i = 0; i < test.scores.size(); ++i)
            cells_.push_back(std::uint64_t{columnOf_[static_cast<std::size_t>(test.scores[i].first)]} << 32 |
                             i);
        std::sort(cells_.begin(), cells_.end());
        std::size_t column = 0;  // the next to be written
        for (std::size_t i = 0; i < cells_.size();) {
            const std::size_t at = cells_[i] >> 32;
            // One separator for each column passed over; field() adds the one that belongs to the
            // filled cell.
            text.append(at - column, sep_);
            column = at + 1;
            cell_.clear();
            // Moves the outer loop's index on as well, past all scores of this column: 100 and
            // then 0 on one record become "100 0".
            for (; i < cells_.size() && cells_[i] >> 32 == at; ++i) {
                if (!cell_.empty()) cell_ += ' ';
                cell_ += std::to_string(test.scores[cells_[i] & 0xFFFFFFFFu].second);
            }
            field(cell_);
        }
        // Columns after the last filled one still need their separators, or the row would be
        // shorter than the heading.
        text.append(columns_ - column, sep_);
        text += "\r\n";
    }

private:
    void field(std::string_view cell) {
        text += sep_;
        appendCsvField(text, cell, sep_);
    }

    std::size_t columns_;
    std::vector<std::uint32_t> columnOf_;  // by record
    char sep_;
    std::string topic_, cell_;
    std::vector<std::uint64_t> cells_;
};

}  // namespace

TestTime splitTestTime(std::string_view time) {
    const auto t = time.find('T');
    if (t == std::string_view::npos) return {std::string(time), {}};
    std::string_view clock = time.substr(t + 1);
    // The zone is cut off, not converted. Only the part after the T is searched, since the date
    // has hyphens of its own; with no zone the search gives npos, and min keeps the whole clock.
    clock = clock.substr(0, std::min(clock.find_first_of("+-Z"), clock.size()));
    return {std::string(time.substr(0, t)), std::string(clock)};
}

std::vector<int> testTableRecords(const TopicStats& topic) {
    std::vector<int> records;
    for (const TestScores& t : topic.keptTests)
        for (const auto& [record, score] : t.scores) records.push_back(record);
    // unique() drops only neighbouring repeats, so the sort has to come first.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

// Builds the same text as a cell in TestRows::add, by going through the test's scores once for
// each record wanted.
std::string scoreCell(const TestScores& test, int record) {
    std::string cell;
    for (const auto& [asked, score] : test.scores)
        if (asked == record) cell += (cell.empty() ? "" : " ") + std::to_string(score);
    return cell;
}

bool writeTestTableCsv(const JournalStatistics& stats, TestTableSpill& tests, std::ostream& out,
                       const CsvStyle& style) {
    const std::vector<int> records = tests.records();
    if (style.byteOrderMark) out << byteOrderMark;
    std::vector<std::string> heading = {"topic_file", "topic_title", "surname", "group",  "faculty",
                                        "date",       "time",        "ending",  "rating", "questions"};
    for (int record : records) heading.push_back("q" + std::to_string(record));
    writeRow(out, heading, style);

    // Rows are gathered and written a few hundred KiB at a time.
    constexpr std::size_t batch = 256 * 1024;
    TestRows rows(records, style.separator);
    for (const TopicStats& t : stats.topics) {
        rows.beginTopic(t);
        const bool read = tests.forEachTest(t.file, [&](const TestScores& test) {
            rows.add(test);
            if (rows.text.size() >= batch) {
                out.write(rows.text.data(), static_cast<std::streamsize>(rows.text.size()));
                rows.text.clear();
            }
            // A failed write ends the reading here, so the rest of the tests are not fetched for
            // nothing.
            return static_cast<bool>(out);
        });
        if (!read) return false;
        // Still true: the result speaks only of reading the tests back, and the caller learns of a
        // failed write from the state of `out`.
        if (!out) return true;
    }
    // Rows left below the batch size, which may come from several topics, go out here.
    out.write(rows.text.data(), static_cast<std::streamsize>(rows.text.size()));
    return true;
}

}  // namespace testoria

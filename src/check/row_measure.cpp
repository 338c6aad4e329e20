// One round of the measure walks the working file from record to record as
// the station would read it: measureQuestion reads a record from its header
// on and stops at the next header it meets, whose record is measured next
// (a record that reads on into the next one takes that one in). Where the
// walk stands before a record is only which record it is, so a walk
// started at any record goes on as the one from the start goes on once it
// gets there. The records are cut into parts, each walked on a thread of
// its own from its first record until it gets into the next part; the
// walks are then joined from the start: where the walk of one part gets
// into the next at a record the next part's walk also measured, the rest
// of that walk is taken as it is; elsewhere (the previous part read on past
// where the next walk went) the next part is walked again from there.
#include "check/row_measure.h"

#include <algorithm>
#include <optional>
#include <string>

#include "content/question_presentation.h"
#include "text/station_error.h"
#include "text/topic_records.h"

namespace testoria::check {

namespace {

// The working file of every question: the lines of the records copied,
// header first, in file order, then the closing line; its lines are the
// reads themselves, shared by every thread, looked up from the records.
class WorkingFile {
public:
    WorkingFile(const FileReads& reads, const std::vector<Record*>& copied) : reads_(reads), copied_(copied) {
        starts_.reserve(copied.size() + 1);
        std::size_t line = 0;
        for (const Record* r : copied) {
            starts_.push_back(line);
            line += r->end - r->header;
        }
        starts_.push_back(line);  // the closing line
    }
    // The lines, the closing line with them.
    std::size_t size() const { return starts_.back() + 1; }
    // Line `index` (0 for the first), of record `record` or the closing line.
    std::string_view line(std::size_t index, std::size_t record) const {
        if (record == copied_.size()) return closingLine;
        return reads_[copied_[record]->header + (index - starts_[record])].text;
    }
    // The record line `index` belongs to (copied.size() for the closing line), from
    // `record`, the one the line before it belongs to.
    std::size_t recordOf(std::size_t index, std::size_t record) const {
        while (record < copied_.size() && starts_[record + 1] <= index) ++record;
        return record;
    }
    // The number (from 1) of the header line of record `record`.
    long headerLine(std::size_t record) const { return static_cast<long>(starts_[record]) + 1; }
    // The record whose header is line `line`: the number of records for the
    // closing line, nothing for a line that begins none. `after` is the
    // record measured last, whose next one it is most of the time.
    std::optional<std::size_t> recordAt(long line, std::size_t after) const {
        if (line == static_cast<long>(size())) return copied_.size();
        if (after + 1 < copied_.size() && headerLine(after + 1) == line) return after + 1;
        const auto index = static_cast<std::size_t>(line - 1);
        auto it = std::lower_bound(starts_.begin(), starts_.end() - 1, index);
        if (it == starts_.end() - 1 || *it != index) return std::nullopt;
        return static_cast<std::size_t>(it - starts_.begin());
    }

private:
    const FileReads& reads_;
    const std::vector<Record*>& copied_;
    std::vector<std::size_t> starts_;  // the index of each record's first line
};

// One thread's place in the working file, read as the station reads it.
class WorkingLines : public QuestionLines {
public:
    explicit WorkingLines(const WorkingFile& file) : file_(file) {}
    void readLine(std::string& line) override {
        if (atEnd())
            throw StationError(errors::inputPastEnd, "Input past end of file", "",
                               static_cast<long>(file_.size()) + 1);
        record_ = file_.recordOf(next_, record_);
        line.assign(file_.line(next_++, record_));
    }
    bool atEnd() const override { return next_ == file_.size(); }
    // The header line of record `record`.
    void readHeader(std::size_t record, std::string& text) {
        next_ = static_cast<std::size_t>(file_.headerLine(record) - 1);
        record_ = record;
        readLine(text);
    }
    // The number of the line read last, 0 before the first.
    long lineNumber() const { return static_cast<long>(next_); }

private:
    const WorkingFile& file_;
    std::size_t next_ = 0, record_ = 0;
};

// One record measured in a round.
struct Step {
    std::size_t record = 0;
    QuestionRows rows;
    int wording = 0;
    std::size_t next = 0;  // the record whose header ended it
};

// A walk from one record on: the records it measured, and how it ended.
struct Walk {
    enum class End {
        reachedStop,  // got to record `at`, the first of the next part (or past the last)
        roundOver,    // the record at `at` ended the round: nothing after it is measured
        failed,       // reading record `at` failed, as the station's would: nothing more is measured
    };
    std::vector<Step> steps;
    End end = End::reachedStop;
    std::size_t at = 0;
};

class Round {
public:
    Round(const WorkingFile& file, const std::vector<Record*>& copied, int round)
        : file_(file), copied_(copied), round_(round) {}

    bool shown(std::size_t j) const {
        const Record& r = *copied_[j];
        return round_ == 2 || (r.grouped && r.digit >= round_);
    }

    // The walk from record `from` to the first shown record at or past `stop`.
    Walk walk(std::size_t from, std::size_t stop) const {
        Walk w;
        WorkingLines working(file_);
        // The header that ended the record measured last; the next is read from the lines.
        std::string header;
        std::size_t j = from;
        while (true) {
            while (j < copied_.size() && !shown(j)) ++j;
            if (j >= stop) {
                w.at = j;
                return w;
            }
            if (working.lineNumber() < file_.headerLine(j)) working.readHeader(j, header);
            const Record& r = *copied_[j];
            Step s;
            s.record = j;
            s.wording = r.digit >= 2 ? std::min(round_, r.digit) : 2;
            try {
                s.rows = measureQuestion(working, header, s.wording);
            } catch (const StationError&) {
                w.end = Walk::End::failed;
                w.at = j;
                return w;
            }
            // The header that ended it tells how many records it took.
            const std::optional<std::size_t> next = file_.recordAt(working.lineNumber(), j);
            if (!next || *next <= j) {
                w.end = Walk::End::roundOver;
                w.at = j;
                return w;
            }
            s.next = *next;
            w.steps.push_back(s);
            j = *next;
        }
    }

    // What a measured record keeps: its tallest rows, when it was read as one question.
    void keep(const Step& s) const {
        Record& r = *copied_[s.record];
        if (s.next == s.record + 1 && s.rows.answers > 0 && s.rows.lastRow > r.lastRow) {
            r.lastRow = s.rows.lastRow;
            r.tallestWording = s.wording;
        }
    }

private:
    const WorkingFile& file_;
    const std::vector<Record*>& copied_;
    int round_;
};

// One round on threads, the records cut into parts as `sharing` says.
// False when reading a record failed.
bool measureRound(const WorkingFile& file, const std::vector<Record*>& copied, int round,
                  const WorkSharing& sharing) {
    const Round walker(file, copied, round);
    const std::size_t n = copied.size();
    const std::size_t parts = sharing.parts(n, sharing.leastRecords);
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k <= parts; ++k) starts.push_back(n / parts * k);
    starts.back() = n;
    std::vector<Walk> walks(parts);
    onThreads(parts, [&](std::size_t k) { walks[k] = walker.walk(starts[k], starts[k + 1]); });

    // The walks joined from the start.
    for (std::size_t k = 0; k < parts; ++k) {
        const Walk& w = walks[k];
        for (const Step& s : w.steps) walker.keep(s);
        if (w.end == Walk::End::failed) return false;
        if (w.end == Walk::End::roundOver || w.at >= n) return true;
        // The walk got into part k + 1 (or further) at record w.at.
        std::size_t at = w.at;
        while (k + 1 < parts && at >= starts[k + 2]) ++k;  // a part read on past whole parts
        Walk& next = walks[k + 1];
        auto joined = std::find_if(next.steps.begin(), next.steps.end(),
                                   [at](const Step& s) { return s.record >= at; });
        if (joined != next.steps.end() && joined->record == at) {
            next.steps.erase(next.steps.begin(), joined);
        } else if (joined == next.steps.end() && next.at == at) {
            next.steps.clear();
        } else {
            next = walker.walk(at, starts[k + 2]);
        }
    }
    return true;
}

}  // namespace

void measureLayout(const FileReads& reads, const std::vector<Record*>& copied, const WorkSharing& sharing) {
    const WorkingFile file(reads, copied);
    int rounds = 2;
    for (const Record* r : copied)
        if (r->grouped) rounds = std::max(rounds, r->digit);
    for (int round = 2; round <= rounds; ++round)
        if (!measureRound(file, copied, round, sharing)) return;
}

}  // namespace testoria::check

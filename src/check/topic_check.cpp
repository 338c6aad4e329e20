// The check of one topic file. A pass over its lines, read as openTopic
// reads them, names the lines of what is wrong with its records; openTopic
// itself, with every question drawn (at most 1000), says whether the station
// takes the file; measureQuestion, which reads a record as presentQuestion
// does, says how many rows a question takes, once for each wording a group
// can show, on the working file of every question kept in memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <numeric>
#include <optional>

#include "check/check_support.h"
#include "check/row_measure.h"
#include "console/virtual/virtual_console.h"
#include "content/question_presentation.h"
#include "content/topic_file.h"
#include "messages/translate.h"
#include "screen/layout.h"
#include "screen/windows.h"
#include "state/file_numbers.h"
#include "text/cp866.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria::check {

namespace {

constexpr int mostDrawn = 1000;               // the room of drawnNumbers
constexpr int lastQuestionRow = lastTextRow;  // above the status line
constexpr int mostWordings = 9;               // a group's count is one digit
constexpr std::size_t linesPerRecord = 8;     // a question of a few answers, for sharing out lines

std::string numberShown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

class TopicCheck {
public:
    TopicCheck(const std::string& name, const FileReads& reads, Findings& findings)
        : name_(name), reads_(reads), findings_(findings) {}

    // What the lines of a drawable record show and miss. `lost` is the file's
    // last line when it belongs to this record: never copied, but for telling
    // whether an answer was meant to come, it counts.
    void analyse(const Record& r, const FileRead* lost) {
        RecordReading reading;
        for (std::size_t i = r.header + 1; i < r.end; ++i) readLine(r, reads_[i], reading);
        reportRecord(r, reading, lost);
    }

    void reportLayout(const Record& r) {
        if (r.lastRow <= lastQuestionRow) return;
        findings_.warning(
            name_, reads_[r.header].line,
            r.grouped && r.digit >= 3
                ? trf("question {1} with wording {2} takes rows 5 to {3}: only rows 5 to 18 are above the "
                      "status line on row 19",
                      r.number, r.tallestWording, r.lastRow)
                : trf("question {1} takes rows 5 to {2}: only rows 5 to 18 are above the status line on row "
                      "19",
                      r.number, r.lastRow));
    }

private:
    // Where the pass over one record's lines has got to.
    struct RecordReading {
        enum class Part { text, group, answers } part = Part::text;
        int wordings = 0, answers = 0;
        bool shown = true, correct = false;
        long groupLine = 0;
        std::vector<const FileRead*> wordingLines;  // the group's '#' lines
        // A lost record header or question text met among the answers: the
        // lines after it are that question's, not mistakes of their own.
        bool lostQuestion = false;
        // Answers longer than a row, which the screen cuts: correct and wrong ones.
        int correctCut = 0, wrongCut = 0;
        long firstCutLine = 0;
    };
    using Part = RecordReading::Part;

    void readLine(const Record& r, const FileRead& line, RecordReading& g) {
        const std::string_view t = line.text;
        if (r.grouped && &line == &reads_[r.groupAt]) {
            g.part = Part::group;
            g.wordings = 1;
            g.groupLine = line.line;
            g.wordingLines.push_back(&line);
            g.shown = wordingsShown(r.digit).holds(1);
            if (g.shown) checkWrap(line, soleWordingColumn, tail(t));
            return;
        }
        if (g.part != Part::answers && isAnswerLine(t)) g.part = Part::answers;
        if (g.part == Part::text) {
            checkWrap(line, textColumn, t);
        } else if (g.part == Part::group) {
            if (firstOf(t) == wordingMark) {
                ++g.wordings;
                g.wordingLines.push_back(&line);
                g.shown = wordingsShown(r.digit).holds(g.wordings);
                if (g.shown) checkWrap(line, textColumn, tail(t));
            } else if (g.shown) {
                checkWrap(line, textColumn, t);
            }
        } else {
            readAnswer(r, line, g);
        }
    }

    void readAnswer(const Record& r, const FileRead& line, RecordReading& g) {
        const std::string_view t = line.text;
        ++g.answers;
        if (g.answers == mostAnswers + 1)
            findings_.warning(name_, line.line,
                              trf("question {1} has more than nine answers: the station shows the first "
                                  "nine and skips this one and those after it",
                                  r.number));
        if (g.answers > mostAnswers) return;
        if (g.answers > 1 && !t.empty() && !isAnswerLine(t) && !g.lostQuestion)
            reportUnmarkedAnswer(r, line, g);
        bool correct = firstOf(t) == correctMark;
        if (correct) g.correct = true;
        ++(correct ? correctAnswers_ : wrongAnswers_);
        if (t.size() > answerRoom + 1) {
            ++(correct ? g.correctCut : g.wrongCut);
            if (g.firstCutLine == 0) g.firstCutLine = line.line;
        }
    }

    // Cut answers, once for each question that has them.
    void reportCuts(const Record& r, const RecordReading& g) {
        int cut = g.correctCut + g.wrongCut;
        if (cut == 0) return;
        correctCut_ += g.correctCut;
        wrongCut_ += g.wrongCut;
        std::string what =
            trn("question {2}: an answer is longer than the {3} characters a row shows and is cut",
                "question {2}: {1} answers are longer than the {3} characters a row shows and are "
                "cut",
                cut, r.number, answerRoom);
        if (g.correctCut > g.wrongCut)
            what +=
                tr("; the cut falls on the correct answers more than on the wrong ones, which gives them "
                   "away: shorten them");
        findings_.warning(name_, g.firstCutLine, what);
    }

public:
    // After every record: loudly, when the cuts fall on the correct answers
    // more than on the wrong ones, which a student learns to pick.
    void reportCutsOverall() {
        if (correctCut_ <= wrongCut_) return;
        findings_.warning(
            name_, 0,
            trf("the cuts fall on {1} of {2} correct answers but on only {3} of {4} wrong ones: a "
                "student learns to pick the cut answer; shorten the correct answers to {5} "
                "characters",
                correctCut_, correctAnswers_, wrongCut_, wrongAnswers_, answerRoom));
    }

private:
    void reportRecord(const Record& r, const RecordReading& g, const FileRead* lost) {
        long headerLine = reads_[r.header].line;
        bool answered = g.part == Part::answers || (lost && isAnswerLine(lost->text));
        if (!answered && r.end + 1 == reads_.size()) {
            findings_.error(name_, headerLine,
                            trf("question {1}, the last, has no answer line beginning with $ or ?: the "
                                "station never asks it, and a test that draws it is a question short",
                                r.number));
            return;
        }
        if (!answered) {
            findings_.error(name_, headerLine,
                            trf("question {1} has no answer line beginning with $ or ?: the station reads "
                                "on past its end into what follows",
                                r.number));
            return;
        }
        int needed = r.digit >= 2 ? r.digit : r.digit == 0 ? 2 : 1;
        if (r.grouped && g.wordings < needed)
            findings_.error(name_, g.groupLine,
                            r.digit >= 2 ? trf("the wording group announces {1} wordings but holds {2}: the "
                                               "station reads on through the answers into what follows",
                                               r.digit, g.wordings)
                                         : trf("a wording group without a digit 1 to 9 needs 2 wordings but "
                                               "holds {1}: the station reads on through the answers into "
                                               "what follows",
                                               g.wordings));
        if (r.grouped && g.wordings >= needed) reportWordings(r, g);
        reportCuts(r, g);
        if (g.answers > 0 && !g.correct)
            findings_.warning(name_, headerLine,
                              trf("question {1} has no correct answer ($): no marking rates it 100%, and "
                                  "marking nothing rates it 0%",
                                  r.number));
    }

    // An answer line, not the first, whose first character is neither $ nor
    // ?: that character is taken for a wrong answer's mark and not shown.
    void reportUnmarkedAnswer(const Record& r, const FileRead& line, RecordReading& g) {
        const std::string_view t = line.text;
        const std::string seen = check::quoted(shortened("-" + std::string(t.substr(1, answerRoom))));
        if (looksLikeHeader(t)) {
            g.lostQuestion = true;
            findings_.error(
                name_, line.line,
                trf("the line holds only a number, like the header of a question that lost its *: the "
                    "station takes it and the lines after it into question {1}, this one as an empty answer "
                    "\"-\"; write *{2}",
                    r.number, trimmed(t)));
        } else if (looksLikeQuestion(t)) {
            g.lostQuestion = true;
            findings_.error(
                name_, line.line,
                trf("the line looks like the text of a question, but it stands among the answers of "
                    "question {1}, as if the header (*number) before it were lost: the station shows it as "
                    "the answer {2} and takes the lines after it into question {1}",
                    r.number, seen));
        } else if (t[0] == '-') {
            // A dash for a wrong answer: shown as meant, but only ? is the rule.
            findings_.warning(
                name_, line.line,
                tr("the answer line begins with \"-\", which the station takes for the mark of a wrong "
                   "answer as it does ?; write ? to mark a wrong answer"));
        } else {
            findings_.error(
                name_, line.line,
                trf("the answer line begins with {1}, which is neither $ nor ?: the station takes it for "
                    "the mark of a wrong answer and the student sees {2}; write $ or ? before the answer",
                    check::quoted(t.substr(0, 1)), seen));
        }
    }

    // A group whose first line holds text (wording 1 is never shown, so it
    // may hold a teacher's note: a warning, since the student sees what the
    // group defines), or with wordings beyond those its digit lets the
    // station choose.
    void reportWordings(const Record& r, const RecordReading& g) {
        const int k = r.digit;
        const std::vector<const FileRead*>& lines = g.wordingLines;
        const bool firstHasText = hasText(tail(lines[0]->text));
        // The last wording the station can show.
        const auto lastShown = static_cast<std::size_t>(wordingsShown(k).last);
        // The wordings the teacher wrote out.
        const int written = static_cast<int>(lines.size()) - (k != 1 && !firstHasText ? 1 : 0);
        if (k != 1 && firstHasText) {
            findings_.warning(name_, lines[0]->line,
                              trf("the first line of the wording group holds text after {1}, but the station "
                                  "never shows wording 1 of a group: {2}; {3}",
                                  check::quoted(lines[0]->text.substr(0, 2)), oddsNow(k), fixFor(written)));
        } else if (lines.size() > lastShown) {
            findings_.error(name_, lines[lastShown]->line,
                            k == 1 ? trf("the first line of the wording group counts 1 wording, so the "
                                         "station never shows this one or those after it; {1}",
                                         fixFor(written))
                                   : trf("the first line of the wording group counts {1} wordings, so the "
                                         "station never shows this one or those after it: {2}; {3}",
                                         lastShown, oddsNow(k), fixFor(written)));
        }
    }

    static std::string oddsNow(int k) { return trf("it shows {1}", oddsText(k)); }

    // "a, b and c".
    static std::string listed(const std::vector<std::string>& items) {
        std::string head;
        for (std::size_t i = 0; i + 1 < items.size(); ++i) head += (i ? ", " : "") + items[i];
        if (items.empty()) return head;
        return head.empty() ? items.back() : trf("{1} and {2}", head, items.back());
    }

    // The group to write for `wordings` wordings, and the odds it gives.
    static std::string fixFor(int wordings) {
        if (wordings <= 1) return tr("for one wording write #1 and the wording on one line");
        if (wordings >= mostWordings) return trf("a group can offer at most {1} wordings", mostWordings - 1);
        std::vector<std::string> lines;
        for (int w = 2; w <= wordings + 1; ++w) lines.push_back("#" + std::to_string(w) + "...");
        return trf("for {1} wordings write #{2} on a line of its own, then {3}, and the station shows {4}",
                   wordings, wordings + 1, listed(lines), oddsText(wordings + 1));
    }

    // The odds of the wordings a group of `count` shows, from the station's
    // own choice: over the 2 * count equal parts of the random fraction's
    // range, each of which gives one wording throughout.
    static std::string oddsText(int count) {
        if (count <= 2) return tr("wording 2 every time");
        const int parts = 2 * count;
        std::map<int, int> times;
        for (int i = 0; i < parts; ++i) ++times[chosenWording(count, (i + 0.5) / parts)];
        std::vector<std::string> odds;
        for (const auto& [wording, part] : times) {
            const int d = std::gcd(part, parts);
            odds.push_back(trf("wording {1} with {2}/{3}", wording, part / d, parts / d));
        }
        return listed(odds);
    }

    static bool hasText(std::string_view text) {
        return text.find_first_not_of(' ') != std::string_view::npos;
    }

    static std::string trimmed(std::string_view text) {
        auto from = text.find_first_not_of(' ');
        if (from == std::string_view::npos) return {};
        return std::string(text.substr(from, text.find_last_not_of(' ') - from + 1));
    }

    static bool looksLikeHeader(std::string_view line) {
        std::string t = trimmed(line);
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    static bool looksLikeQuestion(std::string_view line) {
        std::string t = trimmed(line);
        return firstOf(t) == wordingMark || (!t.empty() && (t.back() == '?' || t.back() == ':'));
    }

    static std::string shortened(const std::string& text) {
        constexpr std::size_t shown = 40;
        return text.size() > shown ? text.substr(0, shown) + "..." : text;
    }

    static std::string_view tail(std::string_view wordingLine) {
        return wordingLine.size() > 2 ? wordingLine.substr(2) : std::string_view();
    }

    void checkWrap(const FileRead& line, int column, std::string_view text) {
        int rows = rowsTaken(column, text);
        if (rows > 1)
            findings_.warning(name_, line.line,
                              trf("the text is {1} characters long and wraps from column {2} onto {3} rows",
                                  text.size(), column, rows));
    }

    const std::string& name_;
    const FileReads& reads_;
    Findings& findings_;
    int correctAnswers_ = 0, wrongAnswers_ = 0, correctCut_ = 0, wrongCut_ = 0;
};

// Line 1 and the lines after it, read as openTopic reads them.
struct TopicReads {
    double count = 0;
    long countLine = 1;
    FileReads reads;
};

// `counted` is told line 1's number as soon as it is read, before the lines after it.
std::optional<TopicReads> readTopic(const std::filesystem::path& dir, const std::string& name,
                                    const ContentRead* content, Findings& findings,
                                    const std::function<void(double)>& counted) {
    TextFiles files(dir);
    if (content) files.provideContent(name, content->bytes, content->encoding);
    TopicReads topic;
    std::vector<long> longLines;
    try {
        files.openContent(name, topicFile);
        try {
            topic.count = files.readNumber(topicFile);
        } catch (const StationError& e) {
            if (e.number() != errors::inputPastEnd) throw;
            findings.error(name, 1, tr("the file is empty: line 1 must hold the number of questions"));
            return std::nullopt;
        }
        topic.countLine = files.lineNumber(topicFile);
        counted(topic.count);
        topic.reads = readToEnd(files, topicFile, longLines);
        files.close(topicFile);
    } catch (const StationError& e) {
        findings.error(name, 0, describe(e));
        return std::nullopt;
    }
    reportLongLines(findings, name, longLines);
    return topic;
}

// The number of questions on line 1, when the station can use it.
struct QuestionCount {
    bool usable = false;
    int questions = 0;
    std::string text;
    long line = 1;
};

QuestionCount questionCount(double value, long line) {
    const double rounded = roundHalfEven(value);
    QuestionCount count;
    count.usable = rounded >= 1 && rounded <= mostQuestions;
    count.questions = count.usable ? static_cast<int>(rounded) : 0;
    count.text = std::to_string(count.questions);
    count.line = line;
    return count;
}

// The records that begin among lines `from` to `to` (indices among the
// reads): their headers, with the findings on those lines.
std::vector<Record> recordsAmong(const std::string& name, const FileReads& reads, std::size_t from,
                                 std::size_t to, Findings& findings) {
    std::vector<Record> records;
    for (std::size_t i = from; i < to; ++i) {
        const FileRead& line = reads[i];
        if (line.text.empty()) {
            findings.error(
                name, line.line,
                tr("the line is empty, but the station looks at its first character: it rejects the file"));
            continue;
        }
        if (line.text[0] != headerMark) continue;
        Record r;
        r.header = i;
        std::optional<double> value;
        try {
            value = basicValue(std::string_view(line.text).substr(1));
            r.number = toInt16(*value);
        } catch (const StationError&) {
            r.fits = false;
            // A number beyond even the reader's range has no value to show.
            std::string shown = value ? numberShown(*value) : cp866ToUtf8(line.text.substr(1));
            findings.error(name, line.line,
                           trf("question number {1} is beyond 32767: the station stops reading the file "
                               "there and rejects it",
                               shown));
        }
        records.push_back(r);
    }
    return records;
}

// A wording group: a line beginning with # before any answer line.
void findGroup(const FileReads& reads, Record& r) {
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        const std::string_view t = reads[i].text;
        if (isAnswerLine(t)) return;
        if (firstOf(t) != wordingMark) continue;
        r.grouped = true;
        r.groupAt = i;
        r.digit = wordingCount(t);
        return;
    }
}

// Every line but the last is looked at: its first character decides. A
// large topic's lines, and then its records, are looked at in parts on
// threads at once; the records and findings are joined in the parts' order.
std::vector<Record> findRecords(const std::string& name, const FileReads& reads, Findings& findings,
                                const WorkSharing& sharing) {
    const std::size_t last = reads.size() - 1;
    const std::size_t lineParts = sharing.parts(last, sharing.leastRecords * linesPerRecord);
    std::vector<std::vector<Record>> found(lineParts);
    std::vector<Findings> partFindings(lineParts);
    auto lineAt = [&](std::size_t k) { return 1 + (last - 1) / lineParts * k; };
    onThreads(lineParts, [&](std::size_t k) {
        found[k] =
            recordsAmong(name, reads, lineAt(k), k + 1 == lineParts ? last : lineAt(k + 1), partFindings[k]);
    });
    std::vector<Record> records;
    std::size_t total = 0;
    for (const auto& part : found) total += part.size();
    records.reserve(total);
    for (std::size_t k = 0; k < lineParts; ++k) {
        records.insert(records.end(), found[k].begin(), found[k].end());
        for (Finding& f : partFindings[k].list()) findings.list().push_back(std::move(f));
    }
    for (std::size_t k = 0; k < records.size(); ++k)
        records[k].end = k + 1 < records.size() ? records[k + 1].header : last;
    const std::size_t recordParts = sharing.parts(records.size(), sharing.leastRecords);
    onThreads(recordParts, [&](std::size_t k) {
        const std::size_t from = records.size() / recordParts * k;
        const std::size_t to = k + 1 == recordParts ? records.size() : records.size() / recordParts * (k + 1);
        for (std::size_t j = from; j < to; ++j) findGroup(reads, records[j]);
    });
    return records;
}

// The drawable numbers: the line of the first header of each (0 for a
// number without one), and how many have one.
struct Numbered {
    std::vector<long> firstLine = std::vector<long>(mostQuestions + 1);
    int distinct = 0;
};

// Marks the records a draw can reach; gives each drawable number with the
// line of its first header.
Numbered numberRecords(const std::string& name, const FileReads& reads, std::vector<Record>& records,
                       const QuestionCount& count, Findings& findings) {
    Numbered numbered;
    for (Record& r : records) {
        if (!r.fits) continue;
        long line = reads[r.header].line;
        r.drawable = r.number >= 1 && (!count.usable || r.number <= count.questions);
        if (!r.drawable) {
            if (count.usable && r.end > r.header + 1)
                findings.warning(name, line,
                                 trf("question number {1} is outside 1 to {2} (line 1): it is never asked",
                                     r.number, count.text));
            continue;
        }
        long& first = numbered.firstLine[static_cast<std::size_t>(r.number)];
        if (first != 0) {
            findings.warning(
                name, line,
                trf("question number {1} is used again (first on line {2}): both are asked when it is "
                    "drawn, and the test's last question drops out",
                    r.number, first));
            continue;
        }
        first = line;
        ++numbered.distinct;
    }
    return numbered;
}

void checkQuestionCount(const std::string& name, const std::vector<Record>& records, const Numbered& numbered,
                        const QuestionCount& count, std::optional<int> testLength, Findings& findings) {
    const int distinct = numbered.distinct;
    if (records.empty())
        findings.error(name, 0, tr("the file holds no questions: no line after the title begins with *"));
    else if (distinct == 0)
        findings.error(name, 0,
                       trf("no question is numbered 1 to {1}: the station finds none of the drawn ones and "
                           "rejects the file",
                           count.text));
    else if (distinct < count.questions)
        findings.error(
            name, count.line,
            trf("line 1 says {1} questions, but only {2} of the numbers 1 to {1} have one: a test that "
                "draws a missing number asks fewer questions, so students get tests of unequal length; add "
                "the missing questions, or number the questions 1 to {2} and write {2} on line 1",
                count.text, distinct));
    if (testLength && count.questions < *testLength)
        findings.warning(
            name, count.line,
            trf("the file has {1} questions, fewer than the {2} a test asks (CONFIG.QZ, line 2): a test of "
                "this topic asks only {1}",
                count.text, *testLength));
}

// The drawable records, which the working file of every question holds.
std::vector<Record*> copiedRecords(std::vector<Record>& records) {
    std::vector<Record*> copied;
    for (Record& r : records)
        if (r.drawable) copied.push_back(&r);
    return copied;
}

// The working file kept in memory is only trusted when the records
// openTopic copied for its draw (of at most 1000) are those the check finds
// with the drawn numbers.
bool layoutTrusted(const State& s, const std::vector<Record*>& copied) {
    std::vector<bool> drawn(1 << 16);
    for (int k = 1; k <= s.drawnCount; ++k) drawn[static_cast<std::uint16_t>(s.drawnNumbers[k])] = true;
    const auto copiedOfDrawn = std::count_if(copied.begin(), copied.end(), [&](const Record* r) {
        return drawn[static_cast<std::uint16_t>(r->number)];
    });
    return copiedOfDrawn == s.recordsCopied;
}

}  // namespace

void checkTopicFile(const std::filesystem::path& dir, const std::string& name, std::optional<int> testLength,
                    Findings& findings, const std::filesystem::path& work, const ContentRead* content,
                    const WorkSharing& sharing) {
    // The station's verdict: openTopic with every question drawn (at most
    // 1000 at a time), on a virtual console, on a thread of its own from as
    // soon as line 1 is read, while the lines are read and the records
    // looked at; the two share nothing but the file's bytes, which neither
    // changes. A file that ends too soon for it is not judged by it.
    VirtualConsole console(dir, work);
    if (content) console.files().provideContent(name, content->bytes, content->encoding);
    Station st(console);
    st.state.topicFileName = name;
    std::future<void> verdict;  // waited for on every way out, before the station goes
    auto topicRead = readTopic(dir, name, content, findings, [&](double lineOne) {
        const QuestionCount drawn = questionCount(lineOne, 1);
        st.state.configuration.testLength = drawn.usable ? std::min(drawn.questions, mostDrawn) : 1;
        verdict = std::async(std::launch::async, [&st] { openTopic(st); });
    });
    if (!topicRead) return;
    const FileReads& reads = topicRead->reads;

    const QuestionCount count = questionCount(topicRead->count, topicRead->countLine);
    if (!count.usable)
        findings.error(name, count.line,
                       trf("line 1 must begin with the number of questions, 1 to 32767, but it reads as "
                           "{1}: the station rejects the file",
                           numberShown(topicRead->count)));
    if (reads.empty()) {
        findings.error(
            name, count.line,
            tr("the file ends after the number of questions: the title and the questions are missing"));
        return;
    }
    const FileRead& title = reads[0];
    if (title.text.size() > windowLineRoom)
        findings.warning(
            name, title.line,
            trf("the title is {1} characters long: the message line shows its first 75", title.text.size()));
    if (reads.size() == 1) {
        findings.error(name, title.line, tr("the file ends after the title: it holds no questions"));
        return;
    }

    std::vector<Record> records = findRecords(name, reads, findings, sharing);
    const Numbered numbered = numberRecords(name, reads, records, count, findings);

    // The rows of the questions are measured on a thread of their own
    // meanwhile, which writes nothing but each record's rows.
    const std::vector<Record*> copied = copiedRecords(records);
    auto layout = std::async(std::launch::async,
                             [&reads, &copied, &sharing] { measureLayout(reads, copied, sharing); });

    TopicCheck topic(name, reads, findings);
    const FileRead& lastLine = reads.back();
    const bool lost = !records.empty() && !lastLine.text.empty() && lastLine.text[0] != headerMark;
    if (lost && records.back().drawable)
        findings.error(
            name, lastLine.line,
            trf("the file ends without a closing line: the station never copies its last line, so question "
                "{1} loses this line; end the file with a line holding only *",
                records.back().number));
    for (const Record& r : records)
        if (r.drawable) topic.analyse(r, lost && &r == &records.back() ? &lastLine : nullptr);
    topic.reportCutsOverall();

    if (count.usable) checkQuestionCount(name, records, numbered, count, testLength, findings);

    verdict.get();
    layout.get();
    if (st.state.abortFlag != 0) {
        if (!findings.hasError(name))
            findings.error(name, 0,
                           trf("the station rejects the file: {1}", cp866ToUtf8(st.state.topicProblem)));
        return;
    }
    if (!layoutTrusted(st.state, copied)) return;
    for (const Record& r : records)
        if (r.drawable) topic.reportLayout(r);
}

}  // namespace testoria::check

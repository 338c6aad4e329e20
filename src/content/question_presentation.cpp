#include "content/question_presentation.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/working_file.h"
#include "screen/status_line.h"
#include "screen/text_rows.h"
#include "screen/windows.h"
#include "state/guarded.h"
#include "text/numbers.h"
#include "text/station_error.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

constexpr int questionRow = workAreaTop, questionColumn = 3;
constexpr int answerColumn = 4;  // the "-" before each answer
constexpr std::string_view answerDash = "-";

// What an answer shows after the dash that stands for its marker.
std::string_view answerShown(const std::string& answer) {
    return answer.size() > 1 ? std::string_view(answer).substr(1, answerRoom) : std::string_view();
}

void writeLineAt(Console& c, int column, std::string_view text) {
    c.tabTo(column);
    c.writeText(text);
    c.newLine();
}

// The number of a record header "*n", as the question draw reads it; 0
// where it gives none.
int headerNumber(const std::string& header) {
    try {
        return toInt16(basicValue(header.substr(1)));
    } catch (const StationError&) {
        return 0;
    }
}

// Where what a record shows goes as it is read: the screen, or a count of
// the rows it takes.
class QuestionPage {
public:
    virtual ~QuestionPage() = default;
    // A line of question text or of the wording shown, from `column` on a row of its own.
    virtual void showText(int column, std::string_view text) = 0;
    // The next answer line, marker first, in the record's order: at most mostAnswers.
    virtual void takeAnswer(const std::string& answer) = 0;
    // The wording a group whose first line counts `count` (not 1) shows.
    virtual int wordingOf(int count) = 0;
};

// The steps of reading a record, the same for the station and the check.
// `line` holds the line at hand throughout.

// From a record header in `line` through the question text, up to the
// wording group or the first answer line, which `line` then holds; false
// when a header met is the closing line: no question. `record` (when given)
// gets the number of the header met last.
bool readQuestionText(QuestionLines& lines, QuestionPage& page, std::string& line, int* record) {
    while (true) {
        const char first = firstOf(line);
        if (first == headerMark) {
            // The closing line, met before any answer line: the last record
            // has no answers, so there is no question to ask.
            if (lines.atEnd()) return false;
            if (record) *record = headerNumber(line);
            lines.readLine(line);
        } else if (first == wordingMark || isAnswerLine(line)) {
            return true;
        } else {
            page.showText(textColumn, line);
            lines.readLine(line);
        }
    }
}

std::string_view wordingText(const std::string& wordingLine) {
    return wordingLine.size() > 2 ? std::string_view(wordingLine).substr(2) : std::string_view();
}

// With `line` at a group's first line "#k": the wording shown (the sole
// one, or the one wordingOf picks, found by counting the '#' lines with the
// first as 1), its continuation lines, then nothing more up to the answers;
// `line` ends at the first answer line.
void readWording(QuestionLines& lines, QuestionPage& page, std::string& line) {
    const int k = wordingCount(line);
    if (k == 1) {
        page.showText(soleWordingColumn, wordingText(line));
    } else {
        // Read apart from `line`, which keeps the group's first line until
        // the wording is found.
        std::string wording;
        const int v = page.wordingOf(k);
        for (int w = 1; true;) {
            lines.readLine(wording);
            if (firstOf(wording) != wordingMark) continue;
            ++w;
            if (v > w) continue;
            page.showText(textColumn, wordingText(wording));
            break;
        }
    }
    while (true) {
        lines.readLine(line);
        if (isAnswerLine(line)) return;
        if (firstOf(line) == wordingMark) break;
        page.showText(textColumn, line);
    }
    do lines.readLine(line);
    while (!isAnswerLine(line));
}

// The answer lines, from the first (in `line`) up to the next record
// header, which `line` then holds; their number.
int readAnswers(QuestionLines& lines, QuestionPage& page, std::string& line) {
    page.takeAnswer(line);
    int count = 1;
    while (!lines.atEnd()) {
        lines.readLine(line);
        if (firstOf(line) == headerMark) break;
        if (count == mostAnswers) continue;  // room for nine: the rest is passed over
        ++count;
        // An empty line has no marker: an incorrect answer without text.
        page.takeAnswer(line.empty() ? std::string(1, incorrectMark) : line);
    }
    return count;
}

// The station's: the working file, the screen and the question's state.
class WorkingFileLines : public QuestionLines {
public:
    explicit WorkingFileLines(Console& c) : c_(c) {}
    void readLine(std::string& line) override { c_.readFileLine(workingFile, line); }
    bool atEnd() const override { return c_.atFileEnd(workingFile); }

private:
    Console& c_;
};

class Screen : public QuestionPage {
public:
    // `wording` 0: the wording is drawn at random.
    Screen(Station& st, int wording) : st_(st), wording_(wording) {}
    // On the screen, and into the question's wording.
    void showText(int column, std::string_view text) override {
        writeLineAt(st_.console, column, text);
        st_.state.question.wording.emplace_back(text);
    }
    // The first takes the place of the answer entry's one row.
    void takeAnswer(const std::string& answer) override {
        std::vector<std::string>& answers = st_.state.question.answerText;
        if (taken_++ == 0) answers.clear();
        answers.push_back(answer);
    }
    int wordingOf(int count) override {
        return wording_ > 0 ? wording_ : chosenWording(count, st_.console.randomFraction());
    }

private:
    Station& st_;
    int wording_;
    int taken_ = 0;
};

// The check's: the rows, without drawing.
class RowCount : public QuestionPage {
public:
    explicit RowCount(int wording) : wording_(wording) {}
    void showText(int column, std::string_view text) override { cursor.writeLine(column, text.size()); }
    void takeAnswer(const std::string& answer) override {
        widths_[taken_++] = answerDash.size() + answerShown(answer).size();
    }
    int wordingOf(int) override { return wording_; }
    // The answers below the text, in any order: each takes its rows alike.
    void showAnswers() {
        for (int i = 0; i < taken_; ++i) cursor.writeLine(answerColumn, widths_[i]);
    }
    TextCursor cursor{questionRow, questionColumn};

private:
    int wording_;
    int taken_ = 0;
    std::array<std::size_t, mostAnswers> widths_{};
};

// The body of presentQuestion and presentRecord: with `readHeader` the first
// record header is read first, else questionLine holds it; `wording` is the
// group's wording to show, 0 for one drawn at random.
void showQuestion(Station& st, bool readHeader, int wording) {
    guarded(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        ShownQuestion& q = s.question;
        clearWorkArea(st);
        q = ShownQuestion{};
        q.answerText.assign(1, std::string());  // the answer entry's one row, even if no answer comes
        c.moveCursor(questionRow, questionColumn);
        if (readHeader) s.questionLine = c.readFileLine(workingFile);
        WorkingFileLines lines(c);
        Screen screen(st, wording);
        if (!readQuestionText(lines, screen, s.questionLine, &q.shownRecord)) {
            clearWorkArea(st);
            q.answerText.clear();
            return;
        }
        // The wording has a trap of its own: after an error in it the answers still show.
        if (firstOf(s.questionLine) == wordingMark) showWording(st, wording);
        readAnswers(lines, screen, s.questionLine);
        q.answerOrigin.resize(q.answerText.size());
        for (std::size_t i = 0; i < q.answerOrigin.size(); ++i) q.answerOrigin[i] = static_cast<int>(i);
        shuffleAnswers(st);
        q.firstAnswerRow = c.cursorRow();
        for (const std::string& answer : q.answerText)
            writeLineAt(c, answerColumn, std::string(answerDash) += answerShown(answer));
        showStatusLine(st);
    });
}

}  // namespace

void presentQuestion(Station& st) {
    // Later questions begin at the header that ended the one before.
    showQuestion(st, st.state.questionNumber == 1, 0);
}

bool presentRecord(Station& st, const std::string& header, int wording) {
    st.state.abortFlag = 0;
    st.state.questionLine = header;
    showQuestion(st, false, wording);
    return st.state.abortFlag == 0;
}

void shuffleAnswers(Station& st) {
    ShownQuestion& q = st.state.question;
    const int n = std::clamp(q.answerCount(), 0, mostAnswers);
    q.answerOrigin.resize(q.answerText.size());
    // Places counted from 1, as the draw of round((n - 1) * r + 1) gives them.
    auto place = [&] {
        return static_cast<int>(roundHalfEven((n - 1) * st.console.randomFraction() + 1)) - 1;
    };
    for (int i = 0; i < n; ++i) {
        int a = place();
        int b = place();
        std::swap(q.answerText[a], q.answerText[b]);
        std::swap(q.answerOrigin[a], q.answerOrigin[b]);
    }
}

int chosenWording(int count, double r) {
    return std::max(2, static_cast<int>(roundHalfEven(count * r)));
}

void showWording(Station& st, int wording) {
    guarded(st, [&] {
        WorkingFileLines lines(st.console);
        Screen screen(st, wording);
        readWording(lines, screen, st.state.questionLine);
    });
}

QuestionRows measureQuestion(QuestionLines& lines, std::string& line, int wording) {
    RowCount rows(wording);
    if (!readQuestionText(lines, rows, line, nullptr)) return {};
    if (firstOf(line) == wordingMark) readWording(lines, rows, line);
    const int answers = readAnswers(lines, rows, line);
    rows.showAnswers();
    return {answers, rows.cursor.row() - 1};
}

}  // namespace testoria

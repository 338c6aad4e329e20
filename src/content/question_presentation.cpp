#include "content/question_presentation.h"

#include <algorithm>
#include <string>
#include <utility>

#include "content/working_file.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "state/guarded.h"
#include "text/numbers.h"
#include "text/station_error.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

constexpr int questionRow = workAreaTop, questionColumn = 3;
constexpr int answerColumn = 4;  // the "-" before each answer

void writeLineAt(Console& c, int column, std::string_view text) {
    c.tabTo(column);
    c.writeText(text);
    c.newLine();
}

// A line of the question's text: on the screen, and into its wording.
void writeTextLine(Console& c, ShownQuestion& q, int column, const std::string& text) {
    writeLineAt(c, column, text);
    q.wording.push_back(text);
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

}  // namespace

namespace {

// The answer lines, from the first (in questionLine) up to the next record
// header, which questionLine then holds; each in its place in the record.
void readAnswers(Console& c, State& s) {
    ShownQuestion& q = s.question;
    q.answerText.assign(1, s.questionLine);
    while (!c.atFileEnd(workingFile)) {
        s.questionLine = c.readFileLine(workingFile);
        if (firstOf(s.questionLine) == headerMark) break;
        if (q.answerCount() == mostAnswers) continue;  // room for nine: the rest is passed over
        // An empty line has no marker: an incorrect answer without text.
        q.answerText.push_back(s.questionLine.empty() ? std::string(1, incorrectMark) : s.questionLine);
    }
    q.answerOrigin.resize(q.answerText.size());
    for (std::size_t i = 0; i < q.answerOrigin.size(); ++i) q.answerOrigin[i] = static_cast<int>(i);
}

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
        while (true) {
            char first = firstOf(s.questionLine);
            if (first == headerMark) {
                if (c.atFileEnd(workingFile)) {
                    // The closing line, met before any answer line: the last
                    // record has no answers, so there is no question to ask.
                    clearWorkArea(st);
                    q.answerText.clear();
                    return;
                }
                q.shownRecord = headerNumber(s.questionLine);
                s.questionLine = c.readFileLine(workingFile);
            } else if (first == wordingMark) {
                showWording(st, wording);
                break;
            } else if (isAnswerLine(s.questionLine)) {
                break;
            } else {
                writeTextLine(c, q, textColumn, s.questionLine);
                s.questionLine = c.readFileLine(workingFile);
            }
        }
        readAnswers(c, s);
        shuffleAnswers(st);
        q.firstAnswerRow = c.cursorRow();
        for (const std::string& answer : q.answerText) {
            writeLineAt(c, answerColumn,
                        "-" + (answer.size() > 1 ? answer.substr(1, answerRoom) : std::string()));
        }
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

namespace {

// Wording `v` of a group of two or more, read on from the working file;
// questionLine held wording 1, which a larger group never shows.
void showChosenWording(Console& c, ShownQuestion& q, int v) {
    int w = 1;
    while (true) {
        std::string line = c.readFileLine(workingFile);
        if (firstOf(line) != wordingMark) continue;
        ++w;
        if (v > w) continue;
        writeTextLine(c, q, textColumn, line.size() > 2 ? line.substr(2) : std::string());
        return;
    }
}

// Continuation lines of the shown wording, then nothing more up to the
// answers; questionLine ends on the first answer line.
void showContinuationLines(Console& c, State& s) {
    while (true) {
        s.questionLine = c.readFileLine(workingFile);
        if (isAnswerLine(s.questionLine)) return;
        if (firstOf(s.questionLine) == wordingMark) break;
        writeTextLine(c, s.question, textColumn, s.questionLine);
    }
    do s.questionLine = c.readFileLine(workingFile);
    while (!isAnswerLine(s.questionLine));
}

}  // namespace

int chosenWording(int count, double r) {
    return std::max(2, static_cast<int>(roundHalfEven(count * r)));
}

void showWording(Station& st, int wording) {
    guarded(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        int k = wordingCount(s.questionLine);
        if (k == 1) {
            writeTextLine(c, s.question, soleWordingColumn,
                          s.questionLine.size() > 2 ? s.questionLine.substr(2) : std::string());
        } else {
            showChosenWording(c, s.question, wording > 0 ? wording : chosenWording(k, c.randomFraction()));
        }
        showContinuationLines(c, s);
    });
}

}  // namespace testoria

/*
 * Turns a topic file into a bank and keeps what the questions alone would lose. The lines are read
 * in CP866, with the count first, the title second and the closing line last; what lies between is
 * cut into records at the header marks. questionsOfRecord sorts a record's lines into header,
 * plain text, wordings and answers, and gives one question for each wording shown. bankFromTopic
 * then compares the record with what topicRecord would write from the question, and stores the
 * original lines where they differ. The layout as a whole is marked present unless the file's
 * frame has the standard form.
 */
#include "banks/bank_from_topic.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "banks/topic_from_bank.h"
#include "console/file_opening.h"
#include "console/text_files.h"
#include "content/question_presentation.h"
#include "messages/error_text.h"
#include "messages/translate.h"
#include "text/cp866.h"
#include "text/station_error.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

struct Line {
    std::string text;  // CP866
    long number = 0;
};

struct Wording {
    std::vector<std::string> lines;
};

// One record: the plain lines before its group, the group's wordings, the
// answer lines.
struct Record {
    std::string header;
    std::vector<std::string> plain;
    int announced = -1;  // the group's count; -1 without a group
    std::vector<Wording> wordings;
    std::vector<std::string> answers;
};

// Sorts the lines by what has come before them: after the first answer line the rest are answers
// too, whatever they begin with; after a wording mark, lines belong to the latest wording; before
// either they are plain. `lines` must hold at least the header.
Record recordOf(const std::vector<std::string>& lines) {
    Record r;
    r.header = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        if (!r.answers.empty() || isAnswerLine(text)) {
            r.answers.push_back(text);
        } else if (firstOf(text) == wordingMark) {
            // The first mark's count holds for the whole group; later marks just begin a new
            // wording.
            if (r.announced < 0) r.announced = wordingCount(text);
            // The mark and the character after it are dropped, and a line with nothing more begins
            // a wording with an empty first line.
            r.wordings.push_back({{text.size() > 2 ? text.substr(2) : std::string()}});
        } else if (r.announced >= 0) {
            r.wordings.back().lines.push_back(text);
        } else {
            r.plain.push_back(text);
        }
    }
    return r;
}

// CP866 text as UTF-8 without the blanks around it.
std::string trimmedUtf8(const std::string& cp866) {
    std::string text = cp866ToUtf8(cp866);
    auto start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The lines that hold text.
std::vector<std::string> utf8Lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (auto text = trimmedUtf8(l); !text.empty()) out.push_back(std::move(text));
    return out;
}

// The wordings the station may show (wordingsShown), as indexes.
std::vector<std::size_t> shownWordings(const Record& r, const std::string& number, long line,
                                       std::vector<BankNote>* notes) {
    std::vector<std::size_t> shown;
    if (r.announced >= 0) {
        const WordingRange range = wordingsShown(r.announced);
        const int last = range.last;
        // The range counts wordings from 1 and the result from 0. With a range of 2 to 4 and three
        // wordings held, the indexes are 1 and 2, and the note below reports the shortage.
        for (int w = range.first; w <= last && w <= static_cast<int>(r.wordings.size()); ++w)
            shown.push_back(static_cast<std::size_t>(w - 1));
        if (static_cast<int>(r.wordings.size()) < last && notes)
            notes->push_back({line, true,
                              trf("record {1}: its wording group counts {2} wordings but holds {3}; the "
                                  "station reads on into the next records there",
                                  number, last, r.wordings.size())});
    }
    return shown;
}

// Whether the file's lines end in CR LF (as its first line end tells) and
// whether its last line has a line end: what the station's reading does not
// say, from the file's first and last bytes.
void lineEndsOf(const std::filesystem::path& path, TopicLayout& layout) {
    // If the file cannot be opened, or no LF is found in its first 64 KiB, the layout keeps the
    // values it came with.
    int fd = -1;
    try {
        fd = openRegularFile(path, FileAccess::read, path.string());
    } catch (const StationError&) {
        return;
    }
    char buffer[65536];
    ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        std::string_view head(buffer, static_cast<std::size_t>(n));
        auto lf = head.find('\n');
        // An LF as the very first byte has nothing before it and counts as a plain LF.
        if (lf != std::string_view::npos) layout.crlf = lf > 0 && head[lf - 1] == '\r';
    }
    off_t size = ::lseek(fd, 0, SEEK_END);
    char last = 0;
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1)
        layout.endsWithLineEnd = last == '\n' || last == '\r';
    ::close(fd);
}

// The record's lines as bytes with CR LF ends, for comparison with what topicRecord gives.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace

std::vector<BankQuestion> questionsOfRecord(const std::vector<std::string>& cp866Lines, long line,
                                            std::vector<BankNote>* notes) {
    std::vector<BankQuestion> questions;
    if (cp866Lines.empty()) return questions;
    Record r = recordOf(cp866Lines);
    // The header mark is cut off, so the header must have at least one character.
    std::string number = trimmedUtf8(r.header.substr(1));
    if (r.answers.empty()) {
        if (notes)
            notes->push_back(
                {line, true,
                 trf("record {1} has no answer lines: the station runs it on into the next record; skipped",
                     number)});
        return questions;
    }
    BankQuestion question;
    question.line = line;
    for (const auto& a : r.answers) {
        // Checked before adding, so the note comes once, at the first answer too many, and the
        // loop ends there.
        if (question.answers.size() == static_cast<std::size_t>(mostAnswers)) {
            if (notes)
                notes->push_back(
                    {line, false,
                     trf("record {1} has more than {2} answers: only the first {2} are shown and taken",
                         number, mostAnswers)});
            break;
        }
        question.answers.push_back({trimmedUtf8(a.empty() ? a : a.substr(1)), firstOf(a) == correctMark});
    }
    // Counted over the answers taken, so a correct mark beyond the limit has no say. Exactly one
    // correct answer makes a multiple choice; none, or two and more, makes a multiple response.
    std::size_t correct = 0;
    for (const auto& a : question.answers) correct += a.correct ? 1 : 0;
    question.kind = correct == 1 ? QuestionKind::multipleChoice : QuestionKind::multipleResponse;
    question.text = utf8Lines(r.plain);
    question.comment = trf("question {1}", number);
    std::vector<std::size_t> shown = shownWordings(r, number, line, notes);
    // Empty without a group, and also when the group holds none of the wordings in range; the
    // question then has its plain lines alone.
    if (shown.empty()) {
        questions.push_back(std::move(question));
        return questions;
    }
    for (std::size_t w : shown) {
        // Each variant copies the answers, kind and plain lines and adds its own wording after
        // them. The comment is replaced when there is a choice of wordings: indexes 1 and 2 are
        // named as wordings 2 to 3.
        BankQuestion variant = question;
        for (const auto& l : utf8Lines(r.wordings[w].lines)) variant.text.push_back(l);
        if (shown.size() > 1)
            variant.comment =
                trf("question {1}, wording {2}: the station shows one of wordings {3} to {4} at random",
                    number, w + 1, shown.front() + 1, shown.back() + 1);
        questions.push_back(std::move(variant));
    }
    return questions;
}

Bank bankFromTopic(const std::filesystem::path& dir, const std::string& name) {
    Bank bank;
    std::vector<Line> lines;
    TopicLayout& layout = bank.layout;
    try {
        TextFiles files(dir);
        files.openContent(name, 1);
        while (!files.atEnd(1)) {
            std::string text = files.readLine(1);
            lines.push_back({std::move(text), files.lineNumber(1)});
        }
        layout.encoding = files.encoding(1);
        files.close(1);
        lineEndsOf(files.resolve(name), layout);
    } catch (const StationError& e) {
        // The lines read so far are dropped: a bank with an error note and no questions is
        // returned.
        bank.notes.push_back({e.line(), true, describe(e)});
        return bank;
    }
    if (lines.size() > 1) bank.title = cp866ToUtf8(lines[1].text);
    layout.countLine = lines.empty() ? std::string() : cp866ToUtf8(lines[0].text);
    layout.titleLine = bank.title;
    std::size_t i = 2;
    // The last line is never copied by the station: it is the closing line.
    std::size_t end = lines.size() > 2 ? lines.size() - 1 : lines.size();
    // Lines between the title and the first header belong to no record and are kept in the layout.
    for (; i < end && firstOf(lines[i].text) != headerMark; ++i)
        layout.before.push_back(cp866ToUtf8(lines[i].text));
    if (lines.size() > 2) layout.closing.push_back(cp866ToUtf8(lines.back().text));
    // Stays true while the questions alone can give the frame back: CP866, CR LF throughout as far
    // as examined, a line end at the close, nothing before the first record and a closing "*".
    bool canonical = layout.encoding == ContentEncoding::cp866 && layout.crlf && layout.endsWithLineEnd &&
                     layout.before.empty() && layout.closing == std::vector<std::string>{"*"};
    int position = 0;
    while (i < end) {
        std::vector<std::string> record{lines[i].text};
        long line = lines[i].number;
        for (++i; i < end && firstOf(lines[i].text) != headerMark; ++i) record.push_back(lines[i].text);
        ++layout.records;
        std::vector<BankQuestion> questions = questionsOfRecord(record, line, &bank.notes);
        if (questions.empty()) {
            // The skipped record is counted in layout.records but gets no position, so the bank
            // cannot account for it.
            canonical = false;
            continue;
        }
        ++position;
        // Compared byte for byte with the record that would be written at this position. A record
        // that gives several questions does not qualify, as they have to be joined into one again.
        bool asImported = questions.size() == 1 &&
                          joined(record) == topicRecord(questions.front(), position, nullptr, nullptr);
        int parts = static_cast<int>(questions.size());
        for (int part = 0; part < parts; ++part) {
            BankQuestion& q = questions[static_cast<std::size_t>(part)];
            q.category = bank.title;
            if (!asImported) {
                q.layout.parts = parts;
                q.layout.part = part;
                // The lines are stored once, with the first part. A record with three wordings
                // gives parts 3 and part 0, 1 and 2, and only part 0 holds the lines.
                if (part == 0)
                    for (const auto& l : record) q.layout.lines.push_back(cp866ToUtf8(l));
            }
            bank.questions.push_back(std::move(q));
        }
    }
    std::string lost;
    // The count line must be the bare number, so " 12" does not match "12". Records that differ do
    // not clear this flag, since their lines travel with their questions.
    canonical = canonical && layout.countLine == std::to_string(position) &&
                topicTitleLine(bank.title) == utf8ToCp866(layout.titleLine) &&
                static_cast<long>(position) == layout.records;
    layout.present = !canonical;
    return bank;
}

}  // namespace testoria

#include "banks/topic_from_bank.h"

#include "content/question_presentation.h"
#include "messages/translate.h"
#include "screen/text_rows.h"
#include "text/content_encoding.h"
#include "text/cp866.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

// The longest plain line, shown from column 2 up to column 79.
constexpr std::size_t textRoom = 78;
constexpr std::size_t titleRoom = 75;
// The rows above the status line.
constexpr int firstTextRow = 5, lastTextRow = 18;

// Lines of at most `room` characters, broken at blanks (a longer word is
// cut), none beginning with a record's, wording's or answer's mark.
std::vector<std::string> wrapped(const std::string& text, std::size_t room) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    auto flush = [&] {
        if (!line.empty()) lines.push_back(line);
        line.clear();
    };
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        std::size_t lead = line.empty() ? 0 : 1;
        if (line.size() + lead + word.size() <= room) {
            line += (lead ? " " : "") + word;
            continue;
        }
        flush();
        while (word.size() > room) {
            lines.push_back(word.substr(0, room));
            word.erase(0, room);
        }
        line = word;
    }
    flush();
    for (auto& l : lines) {
        char c = firstOf(l);
        if (c == headerMark || c == wordingMark || c == correctMark || c == incorrectMark) {
            l.insert(0, 1, ' ');
            if (l.size() > room) l.resize(room);  // rare: a long word behind the mark
        }
    }
    return lines;
}

}  // namespace

// As the station reads a UTF-8 topic: no character becomes a control code
// (an arrow is "->", never the Ctrl-Z whose picture it is).
std::string cp866For(std::string_view utf8, std::string& lost) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const Utf8Step step = utf8Step(utf8.substr(i));
        const std::string_view character = utf8.substr(i, step.length);
        i += step.length;
        if (step.kind != Utf8Step::character) {
            out += '?';
            continue;
        }
        const char32_t cp = step.codePoint;
        if (cp < 32 || cp == 127) {
            out += ' ';
            continue;
        }
        const Cp866Character shown = contentCharacter(cp);
        if (shown.view() == "?" && cp != '?' && lost.find(character) == std::string::npos)
            lost += (lost.empty() ? "" : " ") + std::string(character);
        out += shown.view();
    }
    return out;
}

namespace {

void addLine(std::string& to, const std::string& text) {
    to += text + "\r\n";
}

// The text of a record; returns the row its first answer will be shown on.
int writeText(std::string& record, const std::vector<std::string>& text) {
    if (text.size() == 1 && rowsTaken(soleWordingColumn, text[0]) == 1) {
        addLine(record, std::string(1, wordingMark) + "1" + text[0]);
        return firstTextRow + 1;
    }
    int row = text.empty() ? firstTextRow : firstTextRow + 1;  // plain text starts a row lower
    for (const auto& paragraph : text)
        for (const auto& l : wrapped(paragraph, textRoom)) {
            addLine(record, l);
            ++row;
        }
    return row;
}

// One question's record, numbered `number`, with its notes.
std::string recordOf(const BankQuestion& q, int number, std::vector<BankNote>& notes) {
    std::string lost;
    std::vector<std::string> text;
    for (const auto& paragraph : q.text) text.push_back(cp866For(paragraph, lost));
    std::string record = std::string(1, headerMark) + std::to_string(number) + "\r\n";
    int row = writeText(record, text);
    for (const BankAnswer& a : q.answers) {
        std::string answer = cp866For(a.text, lost);
        if (answer.size() > answerRoom) {
            notes.push_back({q.line, false,
                             trf("an answer longer than {1} characters is cut to them: \"{2}\"", answerRoom,
                                 cp866ToUtf8(answer.substr(0, answerRoom)))});
            answer.resize(answerRoom);
        }
        addLine(record, std::string(1, a.correct ? correctMark : incorrectMark) + answer);
    }
    row += static_cast<int>(q.answers.size());
    if (!lost.empty()) notes.push_back({q.line, false, trf("code page 866 has no {1}: shown as ?", lost)});
    if (row - 1 > lastTextRow)
        notes.push_back({q.line, false,
                         tr("the question and its answers need more rows than the screen has above the "
                            "status line: shorten it")});
    return record;
}

}  // namespace

TopicFileText topicFromBank(const std::string& title, const std::vector<BankQuestion>& questions) {
    TopicFileText file;
    std::string body;
    for (const BankQuestion& q : questions) {
        if (q.answers.size() > static_cast<std::size_t>(mostAnswers)) {
            file.notes.push_back({q.line, false,
                                  trf("{1} answers: the station shows at most {2}; the question is skipped",
                                      q.answers.size(), mostAnswers)});
            continue;
        }
        if (file.questions == mostQuestions) {
            file.notes.push_back(
                {q.line, false,
                 trf("a topic file holds at most {1} questions; the rest are skipped", mostQuestions)});
            break;
        }
        body += recordOf(q, ++file.questions, file.notes);
    }
    std::string lost;
    std::string heading = cp866For(title, lost);
    if (heading.size() > titleRoom) {
        file.notes.push_back({0, false, trf("the title is cut to the {1} characters that fit", titleRoom)});
        heading.resize(titleRoom);
    }
    if (!lost.empty()) file.notes.push_back({0, false, trf("code page 866 has no {1}: shown as ?", lost)});
    addLine(file.bytes, std::to_string(file.questions));
    addLine(file.bytes, heading);
    file.bytes += body;
    addLine(file.bytes, std::string(1, headerMark));
    return file;
}

}  // namespace testoria

#include "banks/aiken_reader.h"

#include <optional>

#include "messages/translate.h"
#include "text/line_ends.h"

namespace testoria {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<char> latinLetter(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return c;
    return std::nullopt;
}

// "B. text" or "B) text": the letter, with the text in `text`.
std::optional<char> answerLetter(std::string_view line, std::string_view& text) {
    if (line.size() < 3 || (line[1] != '.' && line[1] != ')') || !isBlank(line[2])) return std::nullopt;
    auto letter = latinLetter(line[0]);
    if (letter) text = trimmed(line.substr(2));
    return letter;
}

bool isAnswerKey(std::string_view line) {
    if (line.size() < 7) return false;
    for (std::size_t i = 0; i < 7; ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != "ANSWER:"[i]) return false;
    }
    return true;
}

// Reads line by line; a question ends at its ANSWER line or a blank line.
class Reader {
public:
    explicit Reader(Bank& bank) : bank_(bank) {}

    void line(std::string_view text, long number) {
        if (text.empty()) return end();
        if (isAnswerKey(text)) return key(trimmed(text.substr(7)), number);
        if (!broken_) textOrAnswer(text, number);
    }

    // The question so far ends here without its ANSWER line.
    void end() {
        if (!current_.text.empty())
            fail(current_.line, current_.answers.empty()
                                    ? tr("a question without answers; skipped")
                                    : tr("the question ends without its ANSWER line; skipped"));
        reset();
    }

private:
    void reset() {
        current_ = BankQuestion{};
        broken_ = false;
    }

    void fail(long line, std::string what) {
        if (!broken_) bank_.notes.push_back({line, true, std::move(what)});
        broken_ = true;
    }

    void key(std::string_view key, long number) {
        auto letter = key.size() == 1 ? latinLetter(key[0]) : std::nullopt;
        if (current_.answers.empty()) {
            fail(number, tr("an ANSWER line without a question and answers before it; skipped"));
        } else if (!letter || static_cast<std::size_t>(*letter - 'A') >= current_.answers.size()) {
            fail(number, trf("ANSWER {1}: no answer has that letter; skipped", key));
        } else if (!broken_) {
            current_.answers[static_cast<std::size_t>(*letter - 'A')].correct = true;
            bank_.questions.push_back(current_);
        }
        reset();
    }

    void textOrAnswer(std::string_view text, long number) {
        std::string_view answer;
        auto letter = answerLetter(text, answer);
        if (current_.text.empty()) {
            current_.line = number;
            current_.text.emplace_back(text);
        } else if (letter && *letter - 'A' == static_cast<int>(current_.answers.size())) {
            current_.answers.push_back({std::string(answer), false});
        } else if (current_.answers.empty()) {
            current_.text.emplace_back(text);
        } else if (letter) {
            fail(number, trf("answer {1} where answer {2} should come; the question is skipped", *letter,
                             static_cast<char>('A' + current_.answers.size())));
        } else {
            fail(number,
                 tr("a line among the answers that is no answer (a letter, \". \" or \") \" and the text); "
                    "the question is skipped"));
        }
    }

    Bank& bank_;
    BankQuestion current_;
    bool broken_ = false;  // the current question has been given up; wait for its end
};

}  // namespace

Bank readAiken(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Bank bank;
    Reader reader(bank);
    // Lines as every reader of the station splits them (a lone CR ends one too).
    forEachLine(text, false, [&](long number, std::string_view line) { reader.line(trimmed(line), number); });
    reader.end();
    return bank;
}

}  // namespace testoria

/*
 * Reads a question bank in the Aiken format line by line and hands each question to a BankSink.
 * Lines of text open a question, lettered lines add its answers and an ANSWER line closes it. What
 * does not fit that order is reported to the sink and skipped, and reading goes on. Call finish
 * after the last feed, or a question still open is never reported.
 */
#include "banks/aiken_reader.h"

#include <optional>
#include <string>

#include "banks/bank_lines.h"
#include "messages/translate.h"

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

// Folds to upper case, so 'b' gives 'B'. Only ASCII letters pass; a Cyrillic letter that looks the
// same does not.
std::optional<char> latinLetter(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return c;
    return std::nullopt;
}

// "B. text", "B) text" or "B)text": the answer's text.
std::optional<std::string_view> answerText(std::string_view line) {
    // The line comes in trimmed, so three characters mean that some text follows the mark. A bare
    // "B." is not an answer.
    if (line.size() < 3 || (line[1] != '.' && line[1] != ')') || !latinLetter(line[0])) return std::nullopt;
    return trimmed(line.substr(2));
}

// Compares without regard to case: "Answer: b" is a key too.
bool isAnswerKey(std::string_view line) {
    if (line.size() < 7) return false;
    for (std::size_t i = 0; i < 7; ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != "ANSWER:"[i]) return false;
    }
    return true;
}

}  // namespace

// What is kept between lines. `current` has a meaning only while `open` is true.
struct AikenReader::State {
    explicit State(BankSink& s) : sink(s) {}

    BankSink& sink;
    BankLines lines;
    long number = 0;
    BankQuestion current;
    bool open = false;  // a question has begun

    // Leaves `open` alone; the callers decide whether a question goes on.
    void refuse(long line, std::string what) {
        sink.note({line, true, std::move(what)});
        sink.skipped(QuestionKind::broken, line);
    }

    void line(long lineNumber, std::string_view raw) {
        number = lineNumber;
        // Tabs and control characters show as blanks at the station.
        std::string shown(raw);
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // non-ASCII text would turn into blanks.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        std::string_view text = trimmed(shown);
        // An empty line does not end a question.
        if (text.empty()) return;
        if (isAnswerKey(text)) return key(trimmed(text.substr(7)));
        auto answer = answerText(text);
        if (!open) {
            if (answer) return refuse(number, tr("an answer before its question; skipped"));
            begin(text);
        } else if (answer) {
            current.answers.push_back({std::string(*answer), false});
        } else if (current.answers.empty()) {
            // Until the first answer, each further line adds to the question's text.
            current.text.emplace_back(text);
        } else {
            // Reported at the line where the unfinished question began; the present line then
            // opens the next one.
            refuse(current.line,
                   trf("the question ends without its ANSWER line: a new question begins at line "
                       "{1}; skipped",
                       number));
            begin(text);
        }
    }

    void begin(std::string_view text) {
        current = BankQuestion{};
        current.kind = QuestionKind::multipleChoice;
        current.line = number;
        current.text.emplace_back(text);
        open = true;
    }

    void key(std::string_view key) {
        if (!open) return refuse(number, tr("an ANSWER line without a question before it; skipped"));
        // Cleared before the checks, so a refused question is closed too.
        open = false;
        auto letter = key.size() == 1 ? latinLetter(key[0]) : std::nullopt;
        if (current.answers.size() < 2)
            return refuse(number, tr("a question needs at least two answers; skipped"));
        // Letters count the answers in the order read, A being 0. With three answers, D gives 3
        // and is refused, as is a key of several letters.
        if (!letter || static_cast<std::size_t>(*letter - 'A') >= current.answers.size())
            return refuse(number, trf("ANSWER {1}: no answer has that letter; skipped", key));
        current.answers[static_cast<std::size_t>(*letter - 'A')].correct = true;
        sink.question(std::move(current));
    }

    void end() {
        if (open) refuse(current.line, tr("the question ends without its ANSWER line; skipped"));
        open = false;
    }
};

AikenReader::AikenReader(BankSink& sink) : state_(std::make_unique<State>(sink)) {}
// Defined here, where State is complete, as the unique_ptr needs to delete it.
AikenReader::~AikenReader() = default;

void AikenReader::feed(std::string_view bytes) {
    State& s = *state_;
    s.lines.feed(bytes, [&](long number, std::string_view line) { s.line(number, line); });
}

void AikenReader::finish() {
    State& s = *state_;
    // The last line may be the ANSWER line, so it must be handled before end() looks for an open
    // question.
    s.lines.finish([&](long number, std::string_view line) { s.line(number, line); });
    s.end();
}

void readAiken(std::string_view text, BankSink& sink) {
    AikenReader reader(sink);
    reader.feed(text);
    reader.finish();
}

Bank readAiken(std::string_view text) {
    Bank bank;
    BankCollector collector(bank);
    readAiken(text, collector);
    return bank;
}

}  // namespace testoria

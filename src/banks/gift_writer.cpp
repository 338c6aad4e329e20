#include "banks/gift_writer.h"

#include "banks/bank_texts.h"
#include "banks/moodle_grades.h"
#include "messages/translate.h"

namespace testoria {

namespace {

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '~' || c == '=' || c == '#' || c == '{' || c == '}' || c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// A text Moodle would take for HTML or for a format mark is said to be plain.
bool needsPlain(std::string_view text) {
    return text.starts_with('[') || text.find_first_of("<&") != std::string_view::npos;
}

// A comment line: its text on one line.
std::string comment(std::string_view text) {
    std::string out = "// ";
    for (char c : text) out += c == '\n' || c == '\r' ? ' ' : c;
    return out + "\n";
}

void layoutComments(std::string& out, const std::vector<std::string>& items) {
    for (const auto& item : items) out += "//@ " + item + "\n";
}

// The answers in braces: "=" and "~" with one correct answer, else weights.
std::string answersOf(const BankQuestion& q, std::size_t correct) {
    std::size_t wrong = q.answers.size() - correct;
    std::string text = " {\n";
    for (const auto& a : q.answers) {
        if (correct == 1 && q.answers.size() > 1)
            // A text that begins with % would read as a weight: it gets its weight written out.
            text += std::string(a.correct ? "\t=" : "\t~") +
                    (a.text.starts_with('%') ? (a.correct ? "%100%" : "%0%") : "");
        else
            text += a.correct ? "\t~%" + gradeShare(correct) + "%" : "\t~%-" + gradeShare(wrong) + "%";
        text += (needsPlain(a.text) ? "[plain]" : "") + escaped(a.text) + "\n";
    }
    return text + "}\n\n";
}

// The question named `number`, its text line by line.
std::string questionOf(const BankQuestion& q, int number, std::size_t correct) {
    std::string text = q.comment.empty() ? "" : comment(q.comment);
    layoutComments(text, layoutItems(q.layout));
    text += "::" + std::to_string(number) + "::";
    bool plain = false;
    for (const auto& line : q.text) plain = plain || needsPlain(line);
    if (plain) text += "[plain]";
    for (std::size_t i = 0; i < q.text.size(); ++i) {
        // A line that begins with // (after blanks) would read as a comment:
        // it goes on the line before it after a \n.
        std::string_view line = q.text[i];
        bool joined =
            i > 0 && line.substr(std::min(line.find_first_not_of(" \t"), line.size())).starts_with("//");
        if (i > 0) text += joined ? "\\n" : "\n";
        text += escaped(q.text[i]);
    }
    return text + answersOf(q, correct);
}

}  // namespace

GiftText writeGift(const Bank& bank, const std::string& source) {
    GiftText gift;
    gift.text = comment(trf("Questions of {1}, written by testoria", source));
    layoutComments(gift.text, layoutItems(bank.layout));
    if (!bank.title.empty()) {
        // A "/" inside a category's name is written twice; nothing else is
        // escaped there, as Moodle takes the line as it stands.
        std::string category;
        for (char c : bank.title) category += c == '/' ? "//" : std::string(1, c);
        gift.text += "$CATEGORY: " + category + "\n";
    }
    gift.text += "\n";
    for (const BankQuestion& q : bank.questions) {
        std::size_t correct = 0;
        for (const auto& a : q.answers) correct += a.correct ? 1 : 0;
        if (auto why = whyMoodleCannotTake(q, "GIFT")) {
            gift.notes.push_back({q.line, false, *why});
            continue;
        }
        gift.text += questionOf(q, ++gift.questions, correct);
    }
    return gift;
}

}  // namespace testoria

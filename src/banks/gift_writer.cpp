#include "banks/gift_writer.h"

#include <charconv>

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

// 100 / n with at most five decimals, as Moodle lists its grades: 50,
// 33.33333, 12.5.
std::string share(std::size_t n) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, 100.0 / static_cast<double>(n),
                                   std::chars_format::fixed, 5);
    std::string text(buffer, ec == std::errc{} ? end : buffer);
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
    return text;
}

// A comment line: its text on one line.
std::string comment(std::string_view text) {
    std::string out = "// ";
    for (char c : text) out += c == '\n' || c == '\r' ? ' ' : c;
    return out + "\n";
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
            text += a.correct ? "\t~%" + share(correct) + "%" : "\t~%-" + share(wrong) + "%";
        // As in a question's text, a "[" first would read as a format.
        text += (a.text.starts_with('[') ? "[plain]" : "") + escaped(a.text) + "\n";
    }
    return text + "}\n\n";
}

// The question named `number`, its text lines joined by \n.
std::string questionOf(const BankQuestion& q, int number, std::size_t correct) {
    std::string text = q.comment.empty() ? "" : comment(q.comment);
    text += "::" + std::to_string(number) + "::";
    // A text that begins with "[" would read as a format: it is said to be plain.
    if (!q.text.empty() && q.text[0].starts_with('[')) text += "[plain]";
    for (std::size_t i = 0; i < q.text.size(); ++i) text += (i ? "\\n" : "") + escaped(q.text[i]);
    return text + answersOf(q, correct);
}

}  // namespace

GiftText writeGift(const Bank& bank, const std::string& source) {
    GiftText gift;
    gift.text = comment(trf("Questions of {1}, written by testoria", source));
    if (!bank.title.empty()) {
        // A "/" inside a category's name is written twice.
        std::string category;
        for (char c : escaped(bank.title)) category += c == '/' ? "//" : std::string(1, c);
        gift.text += "$CATEGORY: " + category + "\n";
    }
    gift.text += "\n";
    for (const BankQuestion& q : bank.questions) {
        std::size_t correct = 0;
        for (const auto& a : q.answers) correct += a.correct ? 1 : 0;
        if (correct == 0) {
            gift.notes.push_back({q.line, false,
                                  tr("a question without a correct answer cannot be written in GIFT (Moodle "
                                     "needs one); left out")});
            continue;
        }
        if (q.answers.size() == 1)
            gift.notes.push_back(
                {q.line, false,
                 tr("a question with one answer: Moodle asks for at least two when it imports the file")});
        gift.text += questionOf(q, ++gift.questions, correct);
    }
    return gift;
}

}  // namespace testoria

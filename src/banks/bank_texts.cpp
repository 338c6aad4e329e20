/*
 * Fits texts and answer weights between Moodle's banks and the station. Texts become plain lines,
 * by way of the HTML reader where the format or the look of the text calls for it. For questions
 * coming in, the weights can be checked against Moodle's own rules and then reduced to right or
 * wrong, with a note where partial credit is lost. For questions going out, a reason is given when
 * Moodle could not take them. A refusal is returned as text, and an empty optional means there is
 * none.
 */
#include "banks/bank_texts.h"

#include <algorithm>
#include <cmath>

#include "answering/checking.h"
#include "banks/html_text.h"
#include "banks/moodle_grades.h"
#include "messages/translate.h"

namespace testoria {

namespace {

// A blank, or a control character, which the station shows as one.
bool isBlank(char c) {
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative and pass for
    // control characters. A line feed is left out because it separates lines.
    return c == ' ' || (static_cast<unsigned char>(c) < 32 && c != '\n');
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// HTML goes straight to plainLinesOfHtml; text in Moodle's own format does so when it looks like
// HTML, and is otherwise split like plain text.
std::vector<std::string> linesOf(std::string_view text, TextFormat format) {
    if (format == TextFormat::html || (format == TextFormat::moodle && looksLikeHtml(text))) {
        if (format == TextFormat::html) return plainLinesOfHtml(text);
        // Moodle's own format breaks the line where the text does.
        std::string html;
        html.reserve(text.size());
        for (char c : text) {
            if (c == '\n')
                html += "<br>";
            else
                html += c;
        }
        return plainLinesOfHtml(html);
    }
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // With pos equal to the size one more pass runs, for the piece after a final line feed; it is
    // empty and is dropped.
    while (pos <= text.size()) {
        std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
        // Blanks at the front go until a first line has been kept; later lines keep their indent.
        // "  a\n  b \n\nc" gives "a", "  b" and "c".
        if (lines.empty())
            while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
        if (!line.empty()) {
            std::string kept(line);
            for (char& c : kept)
                if (isBlank(c)) c = ' ';
            lines.push_back(std::move(kept));
        }
        pos = end + 1;
    }
    return lines;
}

std::string oneLine(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        std::string_view t = trimmed(l);
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

std::pair<std::string, std::string> trueFalseWords(const std::vector<std::string>& text) {
    for (const auto& line : text)
        for (char c : line) {
            // Looking at single bytes is enough: in UTF-8 these two values occur just as the first
            // byte of a character. One such letter in any line decides for the Russian words.
            auto lead = static_cast<unsigned char>(c);
            if (lead == 0xD0 || lead == 0xD1) return {"Верно", "Неверно"};  // U+0400 to U+047F
        }
    return {"True", "False"};
}

// Weights are in percent. A question without answers is not judged here.
std::optional<std::string> whyMoodleRefusesWeights(const std::vector<WeightedAnswer>& answers, bool single) {
    if (answers.empty()) return std::nullopt;
    if (single) {
        double most = answers.front().weight;
        for (const auto& a : answers) most = std::max(most, a.weight);
        // The small margin lets through a weight that rounding left just under 100.
        if (most >= 100 - 1e-6) return std::nullopt;
        return trf(
            "no answer of the question is worth 100% (the most is {1}%): Moodle refuses a single-answer "
            "question without a fully right answer; skipped",
            gradeText(most));
    }
    double total = 0;
    // Negative weights are passed over: 50, 50 and -100 add up to 100. The margin of half a
    // percent takes in rounded shares, such as three of 33.3 with a total of 99.9, while 50 and 49
    // are refused.
    for (const auto& a : answers) total += a.weight > 0 ? a.weight : 0;
    if (std::abs(total - 100) < 0.5) return std::nullopt;
    return trf(
        "the weights of the right answers add up to {1}%, not 100%: Moodle refuses such a multiple-answer "
        "question; skipped",
        gradeText(total));
}

void takeSingleAnswer(BankQuestion& q, const std::vector<WeightedAnswer>& answers, BankSink& sink) {
    // Counted before the loop below, since the score of a partly right answer depends on all the
    // full ones.
    std::size_t full = 0;
    for (const auto& a : answers) full += a.weight >= 100 ? 1 : 0;
    int n = static_cast<int>(answers.size());
    for (const auto& a : answers) {
        q.answers.push_back({a.text, a.weight >= 100});
        if (a.weight > 0 && a.weight < 100) {
            // Picked alone: the full-credit answers and this one are judged wrongly.
            int mismatches = static_cast<int>(full) + 1;
            int score = questionRating(n - mismatches, mismatches, 1);
            sink.note(
                {a.line, false,
                 trf("the answer \"{1}\" is worth {2}% in Moodle, but the station has no partial credit and "
                     "counts it wrong: a student who picks it scores {3}%",
                     a.text, gradeText(a.weight), score)});
        }
    }
}

std::optional<std::string> whyMoodleCannotTake(const BankQuestion& q, const char* format) {
    // The first reason found is returned. A question with no answers at all ends here too, so the
    // check for fewer than two below meets exactly one.
    if (std::none_of(q.answers.begin(), q.answers.end(), [](const auto& a) { return a.correct; }))
        return trf(
            "a question without a correct answer cannot be written in {1} (Moodle needs one); left out",
            format);
    if (std::any_of(q.answers.begin(), q.answers.end(), [](const auto& a) { return a.text.empty(); }))
        return tr(
            "a question with an empty answer cannot be written for Moodle, which takes an answer without "
            "text for none; left out");
    if (q.answers.size() < 2) return tr("a question with one answer: Moodle asks for at least two; left out");
    // A topic shows nine; the shares of more are not all among Moodle's grades.
    if (q.answers.size() > 9) return tr("a question with more than nine answers; left out");
    return std::nullopt;
}

}  // namespace testoria

#include "banks/gift_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <utility>

#include "messages/translate.h"
#include "text/line_ends.h"

namespace testoria {

namespace {

// Escaped special characters are held as these bytes while the question is
// taken apart, so that they never act as marks; they become the characters
// again in the texts.
constexpr std::string_view escapable = "~=#{}:\\";
constexpr char firstEscape = '\x01';

bool isEscape(char c) {
    return c >= firstEscape && c < firstEscape + static_cast<char>(escapable.size());
}

std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) out += isEscape(c) ? escapable[static_cast<std::size_t>(c - firstEscape)] : c;
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// One question of the file: its text with escapes turned into their bytes,
// and the source line of every byte.
struct Block {
    std::string text;
    std::vector<long> lineOf;
    long lineAt(std::size_t pos) const {
        if (lineOf.empty()) return 0;
        return lineOf[std::min(pos, lineOf.size() - 1)];
    }
};

void append(Block& block, std::string_view line, long number) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            char next = line[i + 1];
            auto at = escapable.find(next);
            if (at != std::string_view::npos) {
                c = static_cast<char>(firstEscape + at);
                ++i;
            } else if (next == 'n') {
                c = '\n';
                ++i;
            }
        } else if (isEscape(c)) {
            c = ' ';  // a control byte of the file itself
        }
        block.text += c;
        block.lineOf.push_back(number);
    }
    block.text += '\n';
    block.lineOf.push_back(number);
}

// The blocks between blank lines, without the comment lines.
std::vector<Block> blocksOf(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Block> blocks;
    Block current;
    auto finish = [&] {
        if (!current.text.empty()) blocks.push_back(std::move(current));
        current = Block{};
    };
    // Lines as every reader of the station splits them (a lone CR ends one too).
    forEachLine(text, false, [&](long number, std::string_view line) {
        std::string_view content = trimmed(line);
        if (content.empty()) {
            finish();
        } else if (!content.starts_with("//")) {
            append(current, line, number);
        }
    });
    finish();
    return blocks;
}

// HTML of an [html] text as plain lines: <br> and paragraph ends break the
// line, other tags go, the common entities become their characters.
std::string plainFromHtml(std::string_view html) {
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<') {
            std::size_t close = html.find('>', i);
            if (close == std::string_view::npos) break;
            std::string tag = lowered(html.substr(i + 1, close - i - 1));
            if (tag.starts_with("br") || tag == "/p" || tag == "/div" || tag.starts_with("/h") ||
                tag == "/li")
                out += '\n';
            i = close + 1;
            continue;
        }
        if (html[i] == '&') {
            static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> entities{{
                {"&amp;", "&"},
                {"&lt;", "<"},
                {"&gt;", ">"},
                {"&quot;", "\""},
                {"&#39;", "'"},
                {"&apos;", "'"},
                {"&nbsp;", " "},
            }};
            bool found = false;
            for (const auto& [name, value] : entities) {
                if (html.substr(i).starts_with(name)) {
                    out += value;
                    i += name.size();
                    found = true;
                    break;
                }
            }
            if (found) continue;
        }
        out += html[i++];
    }
    return out;
}

// Lines of a text, each trimmed and with runs of blanks made one; empty
// lines go.
std::vector<std::string> paragraphs(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        for (char c : trimmed(text.substr(pos, end - pos))) {
            if (isBlank(c)) {
                if (!line.empty() && line.back() != ' ') line += ' ';
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

std::string oneLine(std::string_view text) {
    std::string out;
    for (const auto& p : paragraphs(text)) out += (out.empty() ? "" : " ") + p;
    return out;
}

std::optional<double> weightValue(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The text format a text begins with, if any.
std::optional<std::string_view> formatAt(std::string_view text) {
    for (std::string_view format : {"[html]", "[moodle]", "[plain]", "[markdown]"})
        if (lowered(text.substr(0, format.size())) == format) return format;
    return std::nullopt;
}

class Reader {
public:
    explicit Reader(Bank& bank) : bank_(bank) {}

    void read(const Block& block) {
        block_ = &block;
        std::string_view s = block.text;
        std::size_t pos = skipBlanks(0);
        if (s.substr(pos).starts_with("$CATEGORY:")) {
            std::size_t end = s.find('\n', pos);
            category(s.substr(pos + 10, end - pos - 10));
            pos = skipBlanks(end);
            if (pos >= s.size()) return;
        }
        question(pos);
    }

private:
    std::size_t skipBlanks(std::size_t pos) const {
        while (pos < block_->text.size() && isBlank(block_->text[pos])) ++pos;
        return pos;
    }

    void note(std::size_t pos, bool error, std::string what) {
        bank_.notes.push_back({block_->lineAt(pos), error, std::move(what)});
    }

    void skipped(std::size_t pos, const std::string& kind) {
        note(pos, false,
             trf("a {1} question: the station asks only multiple choice questions; skipped", kind));
    }

    // "$course$/top/Physics/Kinematics" gives "Kinematics"; "//" is a "/"
    // inside a name.
    void category(std::string_view path) {
        std::string text = unescaped(trimmed(path)), last;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '/') {
                last += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '/') {
                last += '/';
                ++i;
            } else if (i + 1 < text.size()) {
                last.clear();
            }
        }
        if (!last.empty() && !last.starts_with("$")) bank_.title = oneLine(last);
    }

    void question(std::size_t pos) {
        std::string_view s = block_->text;
        std::size_t start = pos;
        if (s.substr(pos).starts_with("::")) {
            std::size_t close = s.find("::", pos + 2);
            if (close == std::string_view::npos) {
                note(pos, true,
                     tr("the question name opened with :: is not closed with ::; the question is skipped"));
                return;
            }
            pos = skipBlanks(close + 2);
        }
        bool html = false;
        if (auto format = formatAt(s.substr(pos))) {
            html = *format == "[html]";
            pos += format->size();
        }
        std::size_t open = s.find('{', pos);
        if (open == std::string_view::npos) {
            if (s.find('}', pos) != std::string_view::npos) {
                note(s.find('}', pos), true,
                     tr("a } without its {: write \\} for the character itself; the question is skipped"));
                return;
            }
            skipped(start, tr("description (a text without answers)"));
            return;
        }
        std::size_t close = s.find('}', open + 1);
        std::size_t nested = s.find('{', open + 1);
        if (close == std::string_view::npos) {
            note(open, true, tr("the answers opened with { are not closed with }; the question is skipped"));
            return;
        }
        if (nested < close) {
            note(nested, true,
                 tr("a { inside the answers: write \\{ for the character itself; the question is skipped"));
            return;
        }
        if (s.find_first_of("{}", close + 1) != std::string_view::npos) {
            note(s.find_first_of("{}", close + 1), true,
                 tr("a second pair of braces: one question holds one set of answers; the question is "
                    "skipped"));
            return;
        }
        std::string before(s.substr(pos, open - pos)), after(trimmed(s.substr(close + 1)));
        std::string text =
            trimmed(before).empty() || after.empty() ? before + after : before + "_____ " + after;
        answers(start, open, s.substr(open + 1, close - open - 1), text, html);
    }

    // The kind of a question other than multiple choice, by its answers.
    static std::optional<std::string> otherKind(std::string_view body) {
        std::string head = lowered(trimmed(body.substr(0, body.find('#'))));
        if (body.empty()) return tr("essay");
        if (body.front() == '#') return tr("numerical");
        if (head == "t" || head == "f" || head == "true" || head == "false") return tr("true/false");
        if (body.find('~') != std::string_view::npos) return std::nullopt;
        if (body.find("->") != std::string_view::npos) return tr("matching");
        return tr("short answer");
    }

    // One answer: its mark ("=" or "~"), then "%weight%", the text and "#feedback".
    std::optional<BankAnswer> answer(char mark, std::string_view text, std::size_t at, bool html) {
        double weight = mark == '=' ? 100 : 0;
        if (!text.empty() && text.front() == '%') {
            std::size_t percent = text.find('%', 1);
            auto value =
                percent == std::string_view::npos ? std::nullopt : weightValue(text.substr(1, percent - 1));
            if (!value) {
                note(at, true,
                     tr("an answer weight is not a number between two % signs, as in ~%50%; the question is "
                        "skipped"));
                return std::nullopt;
            }
            weight = *value;
            text.remove_prefix(percent + 1);
        }
        text = trimmed(text.substr(0, text.find('#')));
        if (auto format = formatAt(text)) {
            text = text.substr(format->size());
            html = *format == "[html]";
        }
        std::string shown = oneLine(html ? plainFromHtml(unescaped(text)) : unescaped(text));
        if (shown.empty()) {
            note(at, true, tr("an answer without text; the question is skipped"));
            return std::nullopt;
        }
        return BankAnswer{shown, weight > 0};
    }

    void answers(std::size_t start, std::size_t open, std::string_view part, const std::string& text,
                 bool html) {
        if (auto general = part.find("####"); general != std::string_view::npos)
            part = part.substr(0, general);
        std::string_view body = trimmed(part);
        if (auto kind = otherKind(body)) return skipped(open, *kind);
        std::size_t offset = static_cast<std::size_t>(body.data() - block_->text.data());
        if (body.front() != '~' && body.front() != '=') {
            note(offset, true,
                 tr("text before the first answer: begin every answer with = or ~; the question is skipped"));
            return;
        }
        BankQuestion question;
        question.line = block_->lineAt(start);
        question.text = paragraphs(html ? plainFromHtml(unescaped(text)) : unescaped(text));
        for (std::size_t i = 0; i < body.size();) {
            std::size_t end = std::min(body.find_first_of("~=", i + 1), body.size());
            auto a = answer(body[i], body.substr(i + 1, end - i - 1), offset + i, html);
            if (!a) return;
            question.answers.push_back(std::move(*a));
            i = end;
        }
        bank_.questions.push_back(std::move(question));
    }

    Bank& bank_;
    const Block* block_ = nullptr;
};

}  // namespace

Bank readGift(std::string_view text) {
    Bank bank;
    Reader reader(bank);
    for (const Block& block : blocksOf(text)) reader.read(block);
    return bank;
}

}  // namespace testoria

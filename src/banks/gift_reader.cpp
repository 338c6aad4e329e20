/*
 * Turns GIFT text into questions, notes and counts of skipped questions, all handed to a BankSink.
 * Bytes pass through BankLines as numbered lines; State::line gathers them into a block, and a
 * blank line or the end of the file sends the block to read, then on to question, answers and
 * answer. Escapes become single control bytes while a line is appended, so the later steps find
 * marks by plain searching and restore the characters only in finished texts. A question that
 * cannot be asked is noted, counted and dropped whole. finish has to follow the last feed, as the
 * last block may have no blank line after it.
 */
#include "banks/gift_reader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>

#include "banks/bank_lines.h"
#include "banks/bank_texts.h"
#include "banks/moodle_grades.h"
#include "messages/translate.h"

namespace testoria {

namespace {

// Escaped special characters are held as these bytes while the question is
// taken apart, so that they never act as marks; they become the characters
// again in the texts.
constexpr std::string_view escapable = "~=#{}:\\";
// Byte firstEscape + i stands for escapable[i], so the seven characters take the bytes 1 to 7: ~
// is 1, the backslash 7. The run must stay below 9, the tab, which is an ordinary blank in texts.
constexpr char firstEscape = '\x01';
// The marks of the comments our export writes about the topic file.
constexpr std::string_view layoutComment = "//@ ";

// Bytes of UTF-8 letters fall outside the range whether char is signed or not.
bool isEscape(char c) {
    return c >= firstEscape && c < firstEscape + static_cast<char>(escapable.size());
}

// For pieces already cut out of the block: once the characters are back, a written ~ can no longer
// be told from a mark.
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) out += isEscape(c) ? escapable[static_cast<std::size_t>(c - firstEscape)] : c;
    return out;
}

// The text with each escape as the file wrote it: a backslash and the character.
std::string asWritten(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (isEscape(c)) {
            out += '\\';
            out += escapable[static_cast<std::size_t>(c - firstEscape)];
        } else {
            out += c;
        }
    }
    return out;
}

// A line end counts as a blank, so trimming and skipping blanks cross the lines of a block.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result is a view into the same buffer, not a copy; answers computes an offset from that.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only ASCII letters change, and the length stays the same; UTF-8 letters pass through untouched.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// One question of the file: its text with escapes turned into their bytes,
// and the source line where each of its lines begins.
struct Block {
    std::string text;
    std::vector<std::pair<std::size_t, long>> lineStarts;  // offset in text, source line
    long lineAt(std::size_t pos) const {
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos,
                                   [](std::size_t p, const auto& start) { return p < start.first; });
        return it == lineStarts.begin() ? 0 : std::prev(it)->second;
    }
    // Text and starts go together, since the starts are offsets into the text.
    void clear() {
        text.clear();
        lineStarts.clear();
    }
};

// Adds a line with its blanks as written and records where it begins. A backslash before one of
// the escapable characters takes that character with it as one byte; before other characters, or
// at the end of the line, it stays a plain backslash.
void append(Block& block, std::string_view line, long number) {
    block.lineStarts.emplace_back(block.text.size(), number);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            char next = line[i + 1];
            auto at = escapable.find(next);
            if (at != std::string_view::npos) {
                c = static_cast<char>(firstEscape + at);
                ++i;
            } else if (next == 'n') {
                // This new line gets no entry in lineStarts: what follows it still belongs to the
                // same source line.
                c = '\n';
                ++i;
            }
        } else if (isEscape(c)) {
            // Left as it is, a raw byte 1 would come out of unescaped as a ~ that the file never
            // held.
            c = ' ';  // a control byte of the file itself
        }
        block.text += c;
    }
    block.text += '\n';
}

// from_chars reads a minus but no plus, so "+16.66667" loses its plus first. The whole text must
// be a number: "50x", "33,3" and an empty text give nothing.
std::optional<double> weightValue(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

using Format = TextFormat;

// The text format a text begins with, if any, and its length.
std::optional<std::pair<Format, std::size_t>> formatAt(std::string_view text) {
    // The marks are in lower case because the text is lowered before comparing, so "[HTML]" counts
    // too. A mark must stand at the very beginning; callers drop the blanks before it.
    static constexpr std::pair<std::string_view, Format> formats[] = {{"[html]", Format::html},
                                                                      {"[moodle]", Format::moodle},
                                                                      {"[plain]", Format::plain},
                                                                      {"[markdown]", Format::markdown}};
    for (const auto& [mark, format] : formats)
        if (lowered(text.substr(0, mark.size())) == mark) return std::pair{format, mark.size()};
    return std::nullopt;
}

}  // namespace

// What must outlast a single call of feed: the block being gathered, the layout comments waiting
// for their question, and the category in force.
struct GiftReader::State {
    explicit State(BankSink& s) : sink(s) {}

    // Held by reference, so the sink must outlive the reader.
    BankSink& sink;
    BankLines fileLines;
    long lineNumber = 0;
    Block block;
    LayoutItems items;
    bool topicTaken = false;
    // The last name of the path and the whole path. Both stay in force for later blocks until
    // another category line, and are empty together.
    std::string category, categoryPath;
    // Set by read. The helpers that turn a position into a line look through it, so they may run
    // only under read.
    const Block* current = nullptr;

    // The trimmed text only decides what the line is; the untrimmed one is appended, so
    // indentation reaches the block. A comment neither ends the block nor enters it, and may
    // therefore stand among the answers.
    void line(long number, std::string_view text) {
        lineNumber = number;
        std::string_view content = trimmed(text);
        if (content.empty()) return endBlock();
        if (content.starts_with("//")) {
            // Tested on the untrimmed line: an indented "//@ " is an ordinary comment.
            if (text.starts_with(layoutComment)) items.add(text.substr(layoutComment.size()));
            return;
        }
        append(block, text, lineNumber);
    }

    // Several blank lines in a row, or comments alone, leave the text empty and nothing is read;
    // layout comments gathered so far then wait for the next block.
    void endBlock() {
        if (!block.text.empty()) read(block);
        block.clear();
    }

    void note(std::size_t pos, bool error, std::string what) {
        sink.note({current->lineAt(pos), error, std::move(what)});
    }

    // Gives an error and counts the question as broken, whatever its kind. Callers return its
    // call, which ends the question at once.
    void refuse(std::size_t pos, std::string what) {
        note(pos, true, std::move(what));
        sink.skipped(QuestionKind::broken, current->lineAt(pos));
    }

    // Gives a warning, not an error, and counts the question under its own kind; the caller passes
    // the kind's name already translated.
    void skip(std::size_t pos, QuestionKind kind, const std::string& name) {
        note(pos, false,
             trf("a question of the kind {1}: the station asks only multiple choice and true/false "
                 "questions; skipped",
                 name));
        sink.skipped(kind, current->lineAt(pos));
    }

    std::size_t skipBlanks(std::size_t pos) const {
        while (pos < current->text.size() && isBlank(current->text[pos])) ++pos;
        return pos;
    }

    void read(const Block& b) {
        current = &b;
        if (!topicTaken) {
            // Set even if no topic layout is found, so that one cannot reach the sink after the
            // first block.
            topicTaken = true;
            if (auto layout = items.takeTopic()) sink.topicLayout(*layout);
        }
        std::string_view s = b.text;
        std::size_t pos = skipBlanks(0);
        // "$CATEGORY:" is 10 characters long, hence the 10. Each turn moves pos past one category
        // line, so several in a row leave the last one standing.
        while (s.substr(pos).starts_with("$CATEGORY:")) {
            std::size_t end = std::min(s.find('\n', pos), s.size());
            setCategory(s.substr(pos + 10, end - pos - 10));
            pos = skipBlanks(end);
        }
        // A block of category lines alone is no question and draws no note.
        if (pos < s.size()) question(pos);
        items.takeRecord();  // comments of a block that held no question stay with it
    }

    // "$course$/top/Physics/Kinematics" gives "Kinematics"; "//" is a "/"
    // inside a name. The line is taken as it stands, as Moodle takes it and
    // as the writer writes it: a backslash there escapes nothing.
    void setCategory(std::string_view path) {
        // Walking "$course$/top/A", last holds "$course$", then "top", then "A": a single slash
        // starts a new name. One at the very end does not, so "top/A/" still gives "A".
        std::string text = asWritten(trimmed(path)), last;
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
        std::string name(trimmed(last));
        // A path that ends in a word such as "$course$" names no category, and the path is dropped
        // with it.
        category = name.starts_with("$") ? std::string() : name;
        categoryPath = category.empty() ? std::string() : text;
    }

    void question(std::size_t pos) {
        std::string_view s = current->text;
        // Kept at the question's first character, name included, for its line number, while pos
        // moves on over the name and the format mark.
        std::size_t start = pos;
        if (s.substr(pos).starts_with("::")) {
            std::size_t close = s.find("::", pos + 2);
            if (close == std::string_view::npos)
                return refuse(pos, tr("the question name opened with :: is not closed with ::; the question "
                                      "is skipped"));
            pos = skipBlanks(close + 2);
        }
        Format format = Format::moodle;
        if (auto f = formatAt(s.substr(pos))) {
            format = f->first;
            pos += f->second;
        }
        std::size_t open = s.find('{', pos);
        if (open == std::string_view::npos) {
            // Looked for first, so that a question that lost its { is reported as such and not
            // taken for a description.
            if (s.find('}', pos) != std::string_view::npos)
                return refuse(s.find('}', pos),
                              tr("a } without its {: write \\} for the character itself; the question is "
                                 "skipped"));
            return skip(start, QuestionKind::description, tr("description (a text without answers)"));
        }
        // The count includes the brace at open itself; past this point the text holds no other {
        // after it.
        if (std::count(s.begin() + static_cast<std::ptrdiff_t>(open), s.end(), '{') > 1)
            return runTogether(start);
        std::size_t close = s.find('}', open + 1);
        if (close == std::string_view::npos)
            return refuse(open,
                          tr("the answers opened with { are not closed with }; the question is skipped"));
        if (s.find('}', close + 1) != std::string_view::npos)
            return refuse(s.find('}', close + 1),
                          tr("a } after the answers: write \\} for the character itself; the question is "
                             "skipped"));
        // Answers amid the text stand for a missing word.
        std::string before(s.substr(pos, open - pos)), after(s.substr(close + 1));
        // With "Grant is " before and " in Grant's tomb." after, the gap is marked. With the
        // answers at the end only a line end follows them, and the parts are simply joined.
        std::string text =
            trimmed(before).empty() || trimmed(after).empty() ? before + after : before + "_____" + after;
        answers(start, open, s.substr(open + 1, close - open - 1), linesOf(unescaped(text), format));
    }

    // Several questions in one block: Moodle takes them for one, the later
    // ones becoming part of its text; each is counted, and the fix is said.
    void runTogether(std::size_t start) {
        std::string_view s = current->text;
        // One note for the block, but one count for each {. Position s.size() - 1 is the last
        // line's own line end, so it gives the block's last line.
        std::vector<long> lines;
        for (std::size_t at = s.find('{', start); at != std::string_view::npos; at = s.find('{', at + 1))
            lines.push_back(current->lineAt(at));
        note(
            start, true,
            trf("{1} questions stand here without a blank line between them (lines {2} to {3}): Moodle takes "
                "them for one question, the later ones as part of its text; put a blank line after each "
                "question's closing }; skipped",
                lines.size(), current->lineAt(start), current->lineAt(s.size() - 1)));
        for (long l : lines) sink.skipped(QuestionKind::runTogether, l);
    }

    // The kind of question the answers make.
    static QuestionKind kindOf(std::string_view body) {
        body = trimmed(body);
        if (body.empty()) return QuestionKind::essay;
        if (body.front() == '#') return QuestionKind::numerical;
        // Cut at the first # so that the feedback in "FALSE#no#yes" does not hide the word.
        std::string head = lowered(trimmed(body.substr(0, body.find('#'))));
        if (head == "t" || head == "f" || head == "true" || head == "false") return QuestionKind::trueFalse;
        // Any "~" answer makes a multiple choice question, whatever its texts hold.
        if (body.find('~') != std::string_view::npos)
            return body.find('=') != std::string_view::npos ? QuestionKind::multipleChoice
                                                            : QuestionKind::multipleResponse;
        // Matching answers also begin with =, so they must be tested before short answers.
        if (body.find("->") != std::string_view::npos && body.front() == '=') return QuestionKind::matching;
        if (body.front() == '=') return QuestionKind::shortAnswer;
        return QuestionKind::broken;
    }

    void answers(std::size_t start, std::size_t open, std::string_view part, std::vector<std::string> text) {
        // General feedback goes before the kind is judged: a = or ~ in it would otherwise read as
        // an answer.
        if (auto general = part.find("####"); general != std::string_view::npos)
            part = part.substr(0, general);
        QuestionKind kind = kindOf(part);
        switch (kind) {
            case QuestionKind::essay:
                return skip(open, kind, tr("essay"));
            case QuestionKind::numerical:
                return skip(open, kind, tr("numerical"));
            case QuestionKind::matching:
                return skip(open, kind, tr("matching"));
            case QuestionKind::shortAnswer:
                return skip(open, kind, tr("short answer"));
            case QuestionKind::broken:
                return refuse(open, tr("text before the first answer: begin every answer with = or ~; the "
                                       "question is skipped"));
            default:
                break;
        }
        BankQuestion q;
        q.line = current->lineAt(start);
        q.text = std::move(text);
        q.kind = kind;
        q.category = category;
        q.categoryPath = categoryPath;
        q.layout = items.takeRecord();
        if (kind == QuestionKind::trueFalse) {
            // kindOf let through only the four words, so what is not "t" or "true" is false.
            std::string head = lowered(trimmed(part.substr(0, part.find('#'))));
            bool isTrue = head == "t" || head == "true";
            auto [yes, no] = trueFalseWords(q.text);
            // The word for true comes first in either case; only the correct flag moves.
            q.answers = {{yes, isTrue}, {no, !isTrue}};
            sink.question(std::move(q));
            return;
        }
        std::string_view body = trimmed(part);
        // Works only while body is a view into current->text; a copy of the part would break it.
        // It lets each answer be reported at its own line.
        std::size_t offset = static_cast<std::size_t>(body.data() - current->text.data());
        std::vector<WeightedAnswer> parsed;
        // The search starts at i + 1 to step over the mark. In "=a ~b" the first turn takes "a "
        // and ends at 3, the second takes "b" and ends at 5, the size.
        for (std::size_t i = 0; i < body.size();) {
            std::size_t end = std::min(body.find_first_of("~=", i + 1), body.size());
            auto a = answer(body[i], body.substr(i + 1, end - i - 1), offset + i);
            // answer has already given the note, so one bad answer drops the question without a
            // second one.
            if (!a) return;
            parsed.push_back(std::move(*a));
            i = end;
        }
        if (parsed.size() < 2)
            return refuse(open,
                          tr("a multiple choice question with one answer: Moodle asks for at least two; "
                             "skipped"));
        // Checked before takeSingleAnswer, which writes notes on partial credit: a refused
        // question should not draw those as well.
        if (auto why = whyMoodleRefusesWeights(parsed, kind == QuestionKind::multipleChoice))
            return refuse(open, *why);
        if (kind == QuestionKind::multipleChoice)
            takeSingleAnswer(q, parsed, sink);
        else
            for (const auto& a : parsed) q.answers.push_back({a.text, a.weight > 0});
        bool anyCorrect =
            std::any_of(q.answers.begin(), q.answers.end(), [](const auto& a) { return a.correct; });
        if (!anyCorrect)
            return refuse(open, tr("no answer of the question is worth anything (none weighs more than 0%); "
                                   "skipped"));
        sink.question(std::move(q));
    }

    // One answer: its mark ("=" or "~"), then "%weight%", the text and "#feedback".
    std::optional<WeightedAnswer> answer(char mark, std::string_view text, std::size_t at) {
        // The mark gives the weight unless one is written out: "=a" weighs 100, "=%50%a" weighs
        // 50.
        double weight = mark == '=' ? 100 : 0;
        std::string_view rest = trimmed(text);
        if (!rest.empty() && rest.front() == '%') {
            std::size_t percent = rest.find('%', 1);
            // A % at the start always opens a weight; without a second % the question is refused,
            // not read as text.
            auto value =
                percent == std::string_view::npos ? std::nullopt : weightValue(rest.substr(1, percent - 1));
            if (!value) {
                refuse(at,
                       tr("an answer weight is not a number between two % signs, as in ~%50%; the question "
                          "is skipped"));
                return std::nullopt;
            }
            if (!isMoodleGrade(*value)) {
                refuse(at,
                       trf("the weight {1} is not one of Moodle's grades (100, 90, 83.33333, 80, 75, 70, "
                           "66.66667, 60, 50, 40, 33.33333, 30, 25, 20, 16.66667, 14.28571, 12.5, 11.11111, "
                           "10, 5, 0 or the same below 0): Moodle refuses the question; skipped",
                           rest.substr(1, percent - 1)));
                return std::nullopt;
            }
            weight = *value;
            rest.remove_prefix(percent + 1);
        }
        // Feedback is cut after the weight is off. An escaped # is still a control byte here and
        // stays in the answer.
        rest = trimmed(rest.substr(0, rest.find('#')));
        Format format = Format::moodle;
        if (auto f = formatAt(rest)) {
            format = f->first;
            rest.remove_prefix(f->second);
        }
        std::string shown = oneLine(linesOf(unescaped(rest), format));
        // Tested on the finished text, so an answer that holds only feedback or blanks is caught
        // too.
        if (shown.empty()) {
            refuse(at, tr("an answer without text; the question is skipped"));
            return std::nullopt;
        }
        return WeightedAnswer{shown, weight, current->lineAt(at)};
    }
};

GiftReader::GiftReader(BankSink& sink) : state_(std::make_unique<State>(sink)) {}
// Defined here because deleting State through the unique_ptr needs its full definition.
GiftReader::~GiftReader() = default;

// The sink is called from within this call, as soon as a block is complete.
void GiftReader::feed(std::string_view bytes) {
    State& s = *state_;
    s.fileLines.feed(bytes, [&](long number, std::string_view line) { s.line(number, line); });
}

void GiftReader::finish() {
    State& s = *state_;
    // Must come before endBlock: a last line without a line end is still to join the block.
    s.fileLines.finish([&](long number, std::string_view line) { s.line(number, line); });
    s.endBlock();
}

void readGift(std::string_view text, BankSink& sink) {
    GiftReader reader(sink);
    reader.feed(text);
    reader.finish();
}

// The collector fills bank by reference, and everything has arrived when the inner call returns.
Bank readGift(std::string_view text) {
    Bank bank;
    BankCollector collector(bank);
    readGift(text, collector);
    return bank;
}

}  // namespace testoria

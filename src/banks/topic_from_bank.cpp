/*
 * Turns bank questions into the CP866 text of a topic, then into the encoding and line ends of the
 * source layout. TopicWriter takes the questions in order: one that still matches the record it
 * carries is written with that record's own lines, another is built anew by topicRecord, which
 * converts, wraps and cuts. Call finish after the last question and before heading and closing,
 * because these depend on the record count or on whether anything changed. HeaderNumbers renumbers
 * the body if it did. inLayoutEncoding comes last, since the earlier steps work on CP866 marks and
 * CR LF.
 */
#include "banks/topic_from_bank.h"

#include <array>

#include "banks/bank_from_topic.h"
#include "content/question_presentation.h"
#include "messages/translate.h"
#include "screen/layout.h"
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
constexpr int firstTextRow = workAreaTop;

bool isMark(char c) {
    return c == headerMark || c == wordingMark || c == correctMark || c == incorrectMark;
}

// Appends `line` to the record as rows of at most `room` characters: broken
// at the last blank that fits, the blanks there dropped (a word longer than
// a row is cut), a row that
// would begin with a record's, wording's or answer's mark shown a column
// further on, nothing else changed. Returns the rows. Each character is
// looked at once or twice and copied once, so a line of any length takes
// time and memory in proportion to it.
int addRows(std::string& record, std::string_view line, std::size_t room) {
    int rows = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        bool marked = isMark(line[pos]);
        // The blank put before a mark uses up a column, so with room 78 such a row holds 77
        // characters of the line.
        std::size_t fits = marked ? room - 1 : room;
        std::size_t end = line.size(), next = line.size();
        if (line.size() - pos > fits) {
            // The search starts one past the last character that fits, so a word ending exactly at
            // the edge stays on its row. For 70 letters followed by " tail of it" and 78 columns,
            // line[78] is the blank after "of", and the row is full.
            std::size_t cut = pos + fits;
            while (cut > pos && line[cut] != ' ') --cut;
            // No blank after pos: the word is cut at the full width. end and next are equal here,
            // so no character is dropped.
            if (cut == pos) {
                end = next = pos + fits;
            } else {
                // The blanks at the break go with it: the next row begins
                // with the next word.
                for (end = cut; end > pos && line[end - 1] == ' ';) --end;
                for (next = cut + 1; next < line.size() && line[next] == ' ';) ++next;
            }
        }
        // A break after nothing but blanks trims back to pos: no row is written, and pos only
        // moves past them.
        if (end > pos) {
            if (marked) record += ' ';
            record.append(line.substr(pos, end - pos));
            record += "\r\n";
            ++rows;
        }
        pos = next;
    }
    return rows;
}

void addLine(std::string& to, const std::string& text) {
    to += text;
    to += "\r\n";
}

// The text of a record; returns the row its first answer will be shown on.
int writeText(std::string& record, const std::vector<std::string>& text) {
    // The width is measured from the column of a sole wording; a single line that needs a second
    // row there goes out as plain text instead.
    if (text.size() == 1 && rowsTaken(soleWordingColumn, text[0]) == 1) {
        addLine(record, std::string(1, wordingMark) + "1" + text[0]);
        return firstTextRow + 1;
    }
    int row = text.empty() ? firstTextRow : firstTextRow + 1;  // plain text starts a row lower
    for (const auto& l : text) {
        std::string_view line = l;
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        // A line of blanks alone is empty by now, so addRows writes nothing for it and the row
        // stays the same.
        row += addRows(record, line, textRoom);
    }
    return row;
}

// Source line and layout are left out, so a question that only moved within the bank still counts
// as the same. The order of the answers matters.
bool sameQuestion(const BankQuestion& a, const BankQuestion& b) {
    if (a.text != b.text || a.answers.size() != b.answers.size()) return false;
    for (std::size_t i = 0; i < a.answers.size(); ++i)
        if (a.answers[i].text != b.answers[i].text || a.answers[i].correct != b.answers[i].correct)
            return false;
    return true;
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
        // Bytes that form no character give one "?" per step and are not listed in lost.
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
        // A real question mark also comes out as "?", so the code point tells it from a missing
        // character. Each missing character is listed once.
        if (shown.view() == "?" && cp != '?' && lost.find(character) == std::string::npos)
            lost += (lost.empty() ? "" : " ") + std::string(character);
        out += shown.view();
    }
    return out;
}

std::string CutTally::warning() const {
    // Counts are compared, not shares: one cut on each side gives no warning, while 2 correct
    // against 0 wrong does.
    if (correctCut <= wrongCut) return {};
    return trf(
        "the cuts fall on {1} of {2} correct answers but on only {3} of {4} wrong ones: a student learns "
        "to pick the cut answer; shorten the correct answers to {5} characters",
        correctCut, correct, wrongCut, wrong, answerRoom);
}

std::string topicRecord(const BankQuestion& q, int number, std::vector<BankNote>* notes, CutTally* tally) {
    std::string lost;
    std::vector<std::string> text;
    for (const auto& line : q.text) text.push_back(cp866For(line, lost));
    std::string record = std::string(1, headerMark) + std::to_string(number) + "\r\n";
    int row = writeText(record, text);
    int correctCut = 0, wrongCut = 0;
    for (const BankAnswer& a : q.answers) {
        std::string answer = cp866For(a.text, lost);
        // Measured after conversion, when an ellipsis has already become three dots. A CP866
        // character is one byte, so the cut cannot split one.
        if (answer.size() > answerRoom) {
            answer.resize(answerRoom);
            ++(a.correct ? correctCut : wrongCut);
        }
        if (tally) ++(a.correct ? tally->correct : tally->wrong);
        addLine(record, std::string(1, a.correct ? correctMark : incorrectMark) + answer);
    }
    // Must stay before the return for null notes, or a caller who wants only the tally would lose
    // the cuts.
    if (tally) {
        tally->correctCut += correctCut;
        tally->wrongCut += wrongCut;
    }
    // row is now the one after the last answer, hence row - 1 in the check below: a first answer
    // on row 5 and four answers give 9, with the last answer on row 8.
    row += static_cast<int>(q.answers.size());
    if (!notes) return record;
    if (int cut = correctCut + wrongCut; cut > 0) {
        std::string what =
            trn("an answer is longer than the {2} characters a row shows and is cut",
                "{1} answers are longer than the {2} characters a row shows and are cut", cut, answerRoom);
        // One correct answer cut and no wrong one adds this hint; one correct and two wrong do
        // not.
        if (correctCut > wrongCut)
            what +=
                tr("; the cut falls on the correct answers more than on the wrong ones, which gives them "
                   "away: shorten them");
        notes->push_back({q.line, false, std::move(what)});
    }
    if (!lost.empty()) notes->push_back({q.line, false, trf("code page 866 has no {1}: shown as ?", lost)});
    if (row - 1 > lastTextRow)
        notes->push_back({q.line, false,
                          tr("the question and its answers need more rows than the screen has above the "
                             "status line: shorten it")});
    return record;
}

// For a title of blanks alone find_first_not_of gives npos, which std::min turns into the length,
// so the heading comes out empty.
std::string topicTitleLine(const std::string& title, std::vector<BankNote>* notes) {
    std::string lost;
    std::string heading = cp866For(title, lost);
    if (heading.size() > titleRoom) {
        if (notes)
            notes->push_back({0, false, trf("the title is cut to the {1} characters that fit", titleRoom)});
        heading.resize(titleRoom);
    }
    // Blanks around it would move it off the centre of the message line.
    heading.erase(0, std::min(heading.find_first_not_of(' '), heading.size()));
    while (!heading.empty() && heading.back() == ' ') heading.pop_back();
    if (!lost.empty() && notes)
        notes->push_back({0, false, trf("code page 866 has no {1}: shown as ?", lost)});
    return heading;
}

void TopicWriter::fresh(const BankQuestion& q, std::string& out, std::vector<BankNote>& notes) {
    // Counted up first, so the new count is also the record's number, starting at 1.
    out += topicRecord(q, ++records_, &notes, &tally_);
}

void TopicWriter::writeRecord(const std::vector<std::string>& lines, const BankQuestion& q,
                              std::string& out) {
    // The lines go out as they are, old header number included, so answers are counted here but
    // never cuts.
    ++records_;
    for (const auto& a : q.answers) ++(a.correct ? tally_.correct : tally_.wrong);
    for (const auto& l : lines) addLine(out, l);
}

void TopicWriter::flushPending(std::string& out, std::vector<BankNote>& notes) {
    if (pending_.empty()) return;
    // The rest of the record did not come, so its kept lines cannot be used. Each question
    // received so far becomes a record of its own, and the topic no longer counts as unchanged.
    Pending p = std::move(pending_.front());
    pending_.clear();
    asBefore_ = false;
    for (const auto& q : p.received) fresh(q, out, notes);
}

TopicWriter::Taken TopicWriter::add(const BankQuestion& q, std::string& out, std::vector<BankNote>& notes) {
    // Checked before anything is written or kept, so a skipped question takes no number and leaves
    // a pending record waiting.
    if (q.answers.size() > static_cast<std::size_t>(mostAnswers)) {
        notes.push_back({q.line, false,
                         trf("{1} answers: the station shows at most {2}; the question is skipped",
                             q.answers.size(), mostAnswers)});
        asBefore_ = false;
        return Taken::tooManyAnswers;
    }
    if (records_ + static_cast<int>(pending_.empty() ? 0 : 1) >= mostQuestions) {
        // One note stands for all questions past the limit, though each of them returns topicFull.
        if (!toldFull_)
            notes.push_back(
                {q.line, false,
                 trf("a topic file holds at most {1} questions; the rest are skipped", mostQuestions)});
        toldFull_ = true;
        asBefore_ = false;
        return Taken::topicFull;
    }
    if (!pending_.empty()) {
        Pending& p = pending_.front();
        // Stays below expected.size(): a record is kept only when it gives two or more questions,
        // and is cleared as soon as the last one arrives.
        std::size_t next = p.received.size();
        if (q.layout.part == static_cast<int>(next) && sameQuestion(q, p.expected[next])) {
            p.received.push_back(q);
            if (p.received.size() == p.expected.size()) {
                // p refers into pending_, so the record is written before the clear. It counts as
                // one record however many questions it gave.
                writeRecord(p.lines, p.expected.front(), out);
                pending_.clear();
            }
            return Taken::written;
        }
        // q does not continue the kept record. That one is settled first to keep the bank's order,
        // then q is judged by itself.
        flushPending(out, notes);
    }
    if (!q.layout.lines.empty() && q.layout.part == 0) {
        std::vector<std::string> lines;
        for (const auto& l : q.layout.lines) lines.push_back(utf8ToCp866(l));
        if (firstOf(lines.front()) == headerMark) {
            // The carried lines are read again and must give as many questions as before, the
            // first equal to q. After an edit in the bank they do not, and q is written anew.
            std::vector<BankQuestion> expected = questionsOfRecord(lines, q.line);
            if (static_cast<int>(expected.size()) == q.layout.parts && sameQuestion(q, expected.front())) {
                if (expected.size() == 1) {
                    writeRecord(lines, q, out);
                } else {
                    // Nothing reaches out yet, although the result is written: with three
                    // questions the lines go out once, when parts 1 and 2 have matched too.
                    pending_.push_back({std::move(lines), std::move(expected), {q}});
                }
                return Taken::written;
            }
        }
    }
    // This question had a record and is now written differently. One without a layout leaves the
    // flag alone; heading compares the record count as well.
    if (!q.layout.lines.empty() || q.layout.part > 0) asBefore_ = false;
    fresh(q, out, notes);
    return Taken::written;
}

void TopicWriter::finish(std::string& out, std::vector<BankNote>& notes) {
    flushPending(out, notes);
}

std::string TopicWriter::heading(const std::string& title, const TopicLayout& layout, bool titleGiven,
                                 std::vector<BankNote>& notes) const {
    std::string out;
    // The old count line holds only while the number of records is unchanged. Otherwise both lines
    // are made anew, and only then can the title add notes.
    if (layout.present && asBefore_ && records_ == layout.records && !titleGiven) {
        addLine(out, utf8ToCp866(layout.countLine));
        addLine(out, utf8ToCp866(layout.titleLine));
    } else {
        addLine(out, std::to_string(records_));
        addLine(out, topicTitleLine(title, &notes));
    }
    // These lines are kept even under a new count and title.
    if (layout.present)
        for (const auto& l : layout.before) addLine(out, utf8ToCp866(l));
    return out;
}

std::string TopicWriter::closing(const TopicLayout& layout) const {
    std::string out;
    // Closing lines that begin with a header mark survive changes to the records; others are kept
    // only for an unchanged topic.
    bool kept = layout.present && !layout.closing.empty() &&
                (asBefore_ || firstOf(utf8ToCp866(layout.closing.front())) == headerMark);
    if (!kept) {
        addLine(out, std::string(1, headerMark));
        return out;
    }
    for (const auto& l : layout.closing) addLine(out, utf8ToCp866(l));
    // Takes off the CR LF that addLine put after the last line; a kept closing has at least one
    // line, so it is there.
    if (!layout.endsWithLineEnd) out.resize(out.size() - 2);
    return out;
}

std::string HeaderNumbers::feed(std::string_view records) {
    // An unfinished line waits here for the next piece, even one split between CR and LF. Fed
    // "*7", CR LF, "$a", CR, this returns "*1" with its line end and keeps "$a" and the CR.
    carry_.append(records);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t end; (end = carry_.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
        // The whole line is replaced, old number and all. Wrapped text cannot be mistaken for a
        // header, as addRows puts a blank before a leading mark. A closing mark line fed here
        // would get a number too.
        if (carry_[pos] == headerMark)
            out += std::string(1, headerMark) + std::to_string(++next_);
        else
            out.append(carry_, pos, end - pos);
        out += "\r\n";
    }
    carry_.erase(0, pos);
    return out;
}

// Gives back the unended tail unchanged, even if it begins with a header mark.
std::string HeaderNumbers::finish() {
    std::string rest;
    rest.swap(carry_);
    return rest;
}

namespace {

// CP866 bytes in a one-byte code page: each character as that page has it,
// "?" where it has not.
std::string inCodePage(std::string_view cp866, ContentEncoding encoding) {
    static const auto table = [](ContentEncoding e) {
        std::array<char, 256> bytes{};
        for (int b = 0; b < 256; ++b)
            bytes[static_cast<std::size_t>(b)] = b < 128 ? static_cast<char>(b) : '?';
        for (int b = 128; b < 256; ++b)
            if (auto cp = codePointOf(e, static_cast<unsigned char>(b))) {
                // Turns the page's table round: the Cyrillic capital A is 0xC0 in windows-1251 and
                // 0x80 in CP866, so bytes[0x80] becomes 0xC0. Codes below 128 already stand for
                // themselves and are left alone.
                int code = cp866ByteFor(*cp);
                if (code >= 128) bytes[static_cast<std::size_t>(code)] = static_cast<char>(b);
            }
        return bytes;
    };
    // Both tables are built on the first call and shared by later ones.
    static const std::array<char, 256> windows1251 = table(ContentEncoding::windows1251),
                                       koi8r = table(ContentEncoding::koi8r);
    const auto& bytes = encoding == ContentEncoding::koi8r ? koi8r : windows1251;
    std::string out(cp866);
    for (char& c : out) c = bytes[static_cast<unsigned char>(c)];
    return out;
}

}  // namespace

// A piece must not end between a CR and its LF, since the pair is looked for within one piece. The
// UTF-8 mark is left to the caller, so it is not repeated for each piece.
std::string inLayoutEncoding(std::string_view cp866, const TopicLayout& layout) {
    ContentEncoding encoding = layout.present ? layout.encoding : ContentEncoding::cp866;
    bool lf = layout.present && !layout.crlf;
    if (encoding == ContentEncoding::cp866 && !lf) return std::string(cp866);
    std::string out;
    out.reserve(cp866.size() + cp866.size() / 2);
    std::size_t pos = 0;
    while (pos < cp866.size()) {
        std::size_t end = cp866.find("\r\n", pos);
        // A last line without a line end is converted too and gets none.
        if (end == std::string_view::npos) end = cp866.size();
        std::string_view line = cp866.substr(pos, end - pos);
        switch (encoding) {
            case ContentEncoding::utf8:
            case ContentEncoding::utf8WithMark:
                out += cp866ToUtf8(line);
                break;
            case ContentEncoding::windows1251:
            case ContentEncoding::koi8r:
                out += inCodePage(line, encoding);
                break;
            case ContentEncoding::cp866:
                out += line;
                break;
        }
        if (end < cp866.size()) out += lf ? "\n" : "\r\n";
        pos = end + 2;
    }
    return out;
}

TopicFileText topicFromBank(const std::string& title, const std::vector<BankQuestion>& questions,
                            const TopicLayout& layout) {
    TopicFileText file;
    TopicWriter writer;
    std::string body;
    for (const BankQuestion& q : questions) writer.add(q, body, file.notes);
    writer.finish(body, file.notes);
    // Comes after finish, when the record count is final; title notes therefore follow those of
    // the questions.
    std::string heading = writer.heading(title, layout, false, file.notes);
    if (!writer.asBefore()) {
        HeaderNumbers numbers;
        // The two calls may run in either order: each line of body ends in CR LF, so finish has
        // nothing to return.
        body = numbers.feed(body) + numbers.finish();
    }
    std::string bytes = heading + body + writer.closing(layout);
    file.bytes = inLayoutEncoding(bytes, layout);
    // Added after the conversion, which would otherwise treat its bytes as CP866 text.
    if (layout.present && layout.encoding == ContentEncoding::utf8WithMark) file.bytes.insert(0, utf8Mark);
    file.questions = writer.records();
    if (std::string warning = writer.tally().warning(); !warning.empty())
        file.notes.push_back({0, false, warning});
    return file;
}

}  // namespace testoria

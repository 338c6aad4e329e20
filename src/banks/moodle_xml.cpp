/*
 * Reads Moodle XML into a BankSink and writes a Bank as Moodle XML. For reading, libxml2's text
 * reader steps through the top level and expands one <question> at a time, so the whole file need
 * not be in memory; XmlQuestions checks it and sends the sink a question, or a note and a count.
 * It carries the category and the waiting layout comments from one element to the next, so the
 * order of the file matters. For writing, Writer builds the document in memory, and questions
 * Moodle cannot take become notes.
 */
#include "banks/moodle_xml.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

#include "banks/bank_texts.h"
#include "banks/moodle_grades.h"
#include "banks/xml_library.h"
#include "messages/translate.h"
#include "text/content_encoding.h"

namespace testoria {

namespace {

// Null gives an empty view. The view borrows the text, so it must not be used after the text is
// freed.
std::string_view asView(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view{};
}

const xmlChar* asXml(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// xmlGetProp returns a copy that the caller must free, so it is copied once more before that. A
// missing attribute and an empty one both give "".
std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = libxml().xmlGetProp(node, asXml(name));
    std::string out(asView(value));
    libxml().xmlFree(value);
    return out;
}

// Looks at direct children only and returns the first match. It accepts null, so calls can be
// nested without a check between them.
const xmlNode* child(const xmlNode* node, std::string_view name) {
    for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && asView(c->name) == name) return c;
    return nullptr;
}

// The text of an element, strict UTF-8: what a broken file holds otherwise
// becomes "?".
std::string content(const xmlNode* node) {
    if (!node) return {};
    xmlChar* text = libxml().xmlNodeGetContent(node);
    std::string_view raw = asView(text);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        Utf8Step step = utf8Step(raw.substr(i));
        if (step.kind == Utf8Step::character)
            out.append(raw.substr(i, step.length));
        else
            out += '?';
        // Moves on by at least one byte, or a step of length 0 would keep the loop here for ever.
        i += std::max<std::size_t>(step.length, 1);
    }
    libxml().xmlFree(text);
    return out;
}

std::string trimmedText(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

TextFormat formatOf(const std::string& name) {
    if (name == "html") return TextFormat::html;
    if (name == "plain_text") return TextFormat::plain;
    if (name == "markdown") return TextFormat::markdown;
    // A missing or unknown format name counts as Moodle's own format.
    return TextFormat::moodle;
}

// The lines of an element that holds <text> and says its format.
std::vector<std::string> textLines(const xmlNode* holder) {
    return linesOf(content(child(holder, "text")), formatOf(attribute(holder, "format")));
}

std::optional<double> numberOf(std::string_view text) {
    std::string t = trimmedText(text);
    // from_chars takes no leading plus sign, so it is removed first.
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The number must fill the whole text: " +50 " gives 50, but "50%" gives nothing.
    if (ec != std::errc{} || end != t.data() + t.size() || t.empty()) return std::nullopt;
    return value;
}

// The last part of a category path, in which "//" stands for a slash within a name: "a/b//c" gives
// "b/c". A single slash at the end is passed over, so "a/b/" gives "b". A last part that begins
// with "$", such as "$course$", gives no name.
std::string lastPart(std::string_view path) {
    std::string last;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
            last += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == '/') {
            last += '/';
            ++i;
        } else if (i + 1 < path.size()) {
            last.clear();
        }
    }
    last = trimmedText(last);
    return last.starts_with('$') ? std::string() : last;
}

// The name of a kind of question the station does not ask, for the notes.
std::optional<std::pair<QuestionKind, std::string>> otherKind(const std::string& type) {
    if (type == "shortanswer") return std::pair{QuestionKind::shortAnswer, tr("short answer")};
    if (type == "numerical") return std::pair{QuestionKind::numerical, tr("numerical")};
    if (type == "matching") return std::pair{QuestionKind::matching, tr("matching")};
    if (type == "essay") return std::pair{QuestionKind::essay, tr("essay")};
    if (type == "description")
        return std::pair{QuestionKind::description, tr("description (a text without answers)")};
    if (type == "cloze" || type == "multianswer")
        return std::pair{QuestionKind::embedded, tr("embedded answers (cloze)")};
    // The kinds the station asks and wholly unknown ones both end here; question() tells them
    // apart.
    return std::nullopt;
}

class XmlQuestions {
public:
    explicit XmlQuestions(BankSink& sink) : sink_(sink) {}

    void comment(std::string_view text) {
        // Other comments are dropped. The items gathered here wait for the next <question>.
        if (text.starts_with("@ ")) items_.add(itemOfXmlComment(text.substr(2)));
    }

    void question(const xmlNode* node) {
        long line = libxml().xmlGetLineNo(node);
        // The topic's items are taken once, at the first <question> of whatever type, a category
        // included, and before takeRecord gets at what was gathered.
        if (!topicTaken_) {
            topicTaken_ = true;
            if (auto layout = items_.takeTopic()) sink_.topicLayout(*layout);
        }
        // Taken before the type is known, so that comments before a category or a skipped question
        // do not wait for the next one.
        RecordLayout layout = items_.takeRecord();
        std::string type = attribute(node, "type");
        if (type == "category") {
            std::string path = trimmedText(content(child(child(node, "category"), "text")));
            // A category is no question: it sets the name and path for the questions after it,
            // until the next category. A path without a usable last part clears both.
            category_ = lastPart(path);
            categoryPath_ = category_.empty() ? std::string() : path;
            return;
        }
        if (auto other = otherKind(type)) return skip(line, other->first, other->second);
        if (type != "multichoice" && type != "truefalse")
            return skip(line, QuestionKind::other, trf("\"{1}\"", type));
        BankQuestion q;
        q.line = line;
        q.category = category_;
        q.categoryPath = categoryPath_;
        q.layout = std::move(layout);
        q.text = textLines(child(node, "questiontext"));
        std::vector<WeightedAnswer> answers;
        for (const xmlNode* c = node->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE || asView(c->name) != "answer") continue;
            std::string fraction = attribute(c, "fraction");
            // An answer without a fraction weighs 0. An unreadable fraction, or one outside
            // Moodle's list, refuses the whole question, and the note names the line of the
            // answer.
            auto weight = fraction.empty() ? std::optional<double>(0) : numberOf(fraction);
            if (!weight || !isMoodleGrade(*weight))
                return refuse(libxml().xmlGetLineNo(c),
                              trf("the fraction \"{1}\" is not one of Moodle's grades: Moodle refuses the "
                                  "question; skipped",
                                  fraction));
            answers.push_back({oneLine(textLines(c)), *weight, libxml().xmlGetLineNo(c)});
        }
        // Leaves before the checks below, so a true/false question needs neither <single> nor
        // weights that add up.
        if (type == "truefalse") return trueFalse(std::move(q), answers);
        q.kind = QuestionKind::multipleChoice;
        std::string single = trimmedText(content(child(node, "single")));
        // Without <single>, or with other content, the question stays one with a single right
        // answer.
        if (single == "false" || single == "0") q.kind = QuestionKind::multipleResponse;
        if (answers.size() < 2)
            return refuse(line,
                          tr("a multiple choice question with one answer: Moodle asks for at least two; "
                             "skipped"));
        for (const auto& a : answers)
            if (a.text.empty()) return refuse(a.line, tr("an answer without text; the question is skipped"));
        // Runs after the checks for too few answers and empty texts, so a question with several
        // troubles gets the note of the first one.
        if (auto why = whyMoodleRefusesWeights(answers, q.kind == QuestionKind::multipleChoice))
            return refuse(line, *why);
        if (q.kind == QuestionKind::multipleChoice)
            takeSingleAnswer(q, answers, sink_);
        else
            for (const auto& a : answers) q.answers.push_back({a.text, a.weight > 0});
        // Any weight above 0 counts as correct in a multiple response question, so weights of 50,
        // 50 and -100 give two right answers and a wrong one.
        if (std::none_of(q.answers.begin(), q.answers.end(), [](const auto& a) { return a.correct; }))
            return refuse(line, tr("no answer of the question is worth anything (none weighs more than 0%); "
                                   "skipped"));
        sink_.question(std::move(q));
    }

    // An error of the XML itself: nothing after it can be read.
    void broken(long line, const std::string& what) {
        sink_.note({line, true, trf("the XML is broken here ({1}); nothing after it is read", what)});
    }

private:
    void skip(long line, QuestionKind kind, const std::string& name) {
        // The false marks a mere warning; refuse() passes true for an error. Both also report the
        // kind and line to the sink, for the counts.
        sink_.note({line, false,
                    trf("a question of the kind {1}: the station asks only multiple choice and true/false "
                        "questions; skipped",
                        name)});
        sink_.skipped(kind, line);
    }

    void refuse(long line, std::string what) {
        sink_.note({line, true, std::move(what)});
        sink_.skipped(QuestionKind::broken, line);
    }

    // Finds the right answer by its English word, in any case of letters, and then builds both
    // answers anew, true first, whatever their order in the file. If both words carry a positive
    // weight, the later one decides.
    void trueFalse(BankQuestion q, const std::vector<WeightedAnswer>& answers) {
        bool isTrue = false, found = false;
        // `found` is kept apart from isTrue, because a right "false" leaves isTrue as it began.
        for (const auto& a : answers) {
            std::string text = a.text;
            for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            if (a.weight > 0 && (text == "true" || text == "false")) {
                isTrue = text == "true";
                found = true;
            }
        }
        if (!found)
            return refuse(q.line, tr("a true/false question without a right answer (\"true\" or \"false\" of "
                                     "fraction 100); skipped"));
        // Needs the question's text, so it must run before q is moved into the sink.
        auto [yes, no] = trueFalseWords(q.text);
        q.kind = QuestionKind::trueFalse;
        q.answers = {{yes, isTrue}, {no, !isTrue}};
        sink_.question(std::move(q));
    }

    // Held by reference: the sink must outlive this object.
    BankSink& sink_;
    LayoutItems items_;
    bool topicTaken_ = false;
    std::string category_, categoryPath_;
};

struct ReaderFree {
    void operator()(xmlTextReader* r) const { libxml().xmlFreeTextReader(r); }
};

// Hands libxml2 the next piece. `context` is the ReadPiece given to xmlReaderForIO; 0 bytes end
// the input, and any negative result becomes -1, libxml2's sign for a failed read.
int readCallback(void* context, char* buffer, int size) {
    const ReadPiece& read = *static_cast<const ReadPiece*>(context);
    long n = read(buffer, static_cast<std::size_t>(size > 0 ? size : 0));
    return n < 0 ? -1 : static_cast<int>(n);
}

// The parser's first error, kept for the note.
struct ErrorSink {
    std::string message;
    long line = 0;
};

void onError(void* arg, const char* msg, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator) {
    auto* errors = static_cast<ErrorSink*>(arg);
    // Keeps the first error, since later ones often just follow from it. Warnings and validity
    // errors pass by.
    if (severity != XML_PARSER_SEVERITY_ERROR || !errors->message.empty() || !msg) return;
    // libxml2 ends its messages with a line break, which would split the note.
    errors->message = trimmedText(msg);
    errors->line = libxml().xmlTextReaderLocatorLineNumber(locator);
}

// The parser's last error, for one the reader's handler did not see: a text
// beyond the parser's bound on a text's length is one (a large picture kept
// in the question as base64, say).
ErrorSink lastError(long questionLine) {
    ErrorSink error;
    // The line where the question was met stands in when the library knows no line of its own.
    error.line = questionLine;
    const xmlError* last = libxml().xmlGetLastError();
    if (!last || !last->message) {
        error.message = tr("it cannot be read");
        return error;
    }
    error.message = trimmedText(last->message);
    if (last->code == XML_ERR_NO_MEMORY)
        error.message =
            trf("a text in the question at line {1} is longer than the XML reader takes, {2} bytes",
                questionLine, XML_MAX_TEXT_LENGTH);
    if (last->line > 0) error.line = last->line;
    return error;
}

}  // namespace

// Questions go to the sink as they are read, so those before a broken place stay with it, and the
// note about the error comes after them.
void readMoodleXml(const ReadPiece& read, BankSink& sink) {
    XmlQuestions questions(sink);
    // Nothing outside the file is ever read: no network, no external
    // entities or DTDs; the parser's own limits on sizes and depth stay.
    std::unique_ptr<xmlTextReader, ReaderFree> reader(
        libxml().xmlReaderForIO(readCallback, nullptr, const_cast<ReadPiece*>(&read), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOCDATA));
    if (!reader) {
        questions.broken(0, tr("it cannot be read"));
        return;
    }
    ErrorSink errors;
    libxml().xmlTextReaderSetErrorHandler(reader.get(), onError, &errors);
    // libxml2 keeps its last error beyond a single parse; without the reset, lastError could
    // report one from an earlier read.
    libxml().xmlResetLastError();
    int status = libxml().xmlTextReaderRead(reader.get());
    bool quiz = false;
    // The status is 1 while there is a node, 0 at the end and negative on an error.
    while (status == 1) {
        int type = libxml().xmlTextReaderNodeType(reader.get());
        int depth = libxml().xmlTextReaderDepth(reader.get());
        std::string_view name = asView(libxml().xmlTextReaderConstLocalName(reader.get()));
        // The root is checked before anything inside it, so another kind of XML file gives one
        // note and nothing else.
        if (depth == 0 && type == XML_READER_TYPE_ELEMENT) {
            if (name != "quiz") {
                questions.broken(libxml().xmlTextReaderGetParserLineNumber(reader.get()),
                                 tr("a Moodle XML file holds <quiz>"));
                return;
            }
            quiz = true;
        }
        // Only comments directly under <quiz> count; those inside a question lie deeper.
        if (depth == 1 && type == XML_READER_TYPE_COMMENT)
            questions.comment(asView(libxml().xmlTextReaderConstValue(reader.get())));
        if (depth == 1 && type == XML_READER_TYPE_ELEMENT && name == "question") {
            // Taken before the expansion, which reads on to the end of the question.
            long line = libxml().xmlTextReaderGetParserLineNumber(reader.get());
            xmlNode* node = libxml().xmlTextReaderExpand(reader.get());
            if (!node) {
                // The parser stops inside the question; what stopped it may
                // not reach the reader's error handler.
                if (errors.message.empty()) errors = lastError(line);
                status = -1;
                break;
            }
            // The node belongs to the reader and lasts until its next step, so whatever is kept
            // must be copied out here.
            questions.question(node);
            // Steps over the expanded subtree, which Read would enter. The status already belongs
            // to the next node, so the Read at the end of the loop must be left out.
            status = libxml().xmlTextReaderNext(reader.get());
            continue;
        }
        status = libxml().xmlTextReaderRead(reader.get());
    }
    if (status < 0 || !errors.message.empty())
        questions.broken(errors.line, errors.message.empty() ? tr("it cannot be read") : errors.message);
    else if (!quiz)
        questions.broken(0, tr("a Moodle XML file holds <quiz>"));
}

Bank readMoodleXml(std::string_view text) {
    Bank bank;
    BankCollector collector(bank);
    std::size_t pos = 0;
    readMoodleXml(
        [&](char* buffer, std::size_t size) {
            // At the end of the text n is 0, which tells the parser that the input is over.
            std::size_t n = std::min(size, text.size() - pos);
            std::memcpy(buffer, text.data() + pos, n);
            pos += n;
            return static_cast<long>(n);
        },
        collector);
    return bank;
}

namespace {

struct WriterFree {
    void operator()(xmlTextWriter* w) const { libxml().xmlFreeTextWriter(w); }
};
struct BufferFree {
    void operator()(xmlBuffer* b) const { libxml().xmlBufferFree(b); }
};

// A comment as XML allows it: no "--" in it and no "-" at its end.
std::string commentText(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A blank goes between two hyphens: "a--b" becomes "a- -b".
        if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
        out += c == '\n' ? ' ' : c;
    }
    if (out.ends_with('-')) out += ' ';
    // The leading blank also keeps a comment that begins with "@ " from being read back as a
    // layout item, since XmlQuestions::comment looks for the mark at the very start.
    return " " + out + " ";
}

// A thin cover over libxml2's text writer. Each start() needs its end(), and attributes must
// follow start() before any text or child. After finish() the writer is gone and no other method
// may be called.
class Writer {
public:
    Writer()
        : buffer_(libxml().xmlBufferCreate()), writer_(libxml().xmlNewTextWriterMemory(buffer_.get(), 0)) {
        libxml().xmlTextWriterSetIndent(writer_.get(), 1);
        libxml().xmlTextWriterSetIndentString(writer_.get(), asXml("  "));
    }
    void start(const char* name) { libxml().xmlTextWriterStartElement(writer_.get(), asXml(name)); }
    void end() { libxml().xmlTextWriterEndElement(writer_.get()); }
    void attribute(const char* name, const std::string& value) {
        libxml().xmlTextWriterWriteAttribute(writer_.get(), asXml(name), asXml(value.c_str()));
    }
    void element(const char* name, const std::string& text) {
        libxml().xmlTextWriterWriteElement(writer_.get(), asXml(name), asXml(text.c_str()));
    }
    void comment(const std::string& text) {
        libxml().xmlTextWriterWriteComment(writer_.get(), asXml(text.c_str()));
    }
    // <NAME format="plain_text"><text>TEXT</text></NAME>
    void text(const char* name, const std::string& value) {
        start(name);
        attribute("format", "plain_text");
        element("text", value);
        end();
    }
    void document() { libxml().xmlTextWriterStartDocument(writer_.get(), "1.0", "UTF-8", nullptr); }
    std::string finish() {
        libxml().xmlTextWriterEndDocument(writer_.get());
        // Freeing the writer flushes what it still holds into the buffer, so this must come before
        // the buffer is read.
        writer_.reset();
        return std::string(reinterpret_cast<const char*>(libxml().xmlBufferContent(buffer_.get())),
                           static_cast<std::size_t>(libxml().xmlBufferLength(buffer_.get())));
    }

private:
    // Declared before writer_, which is built on it; members are destroyed in reverse order, so
    // the writer goes while its buffer still exists.
    std::unique_ptr<xmlBuffer, BufferFree> buffer_;
    std::unique_ptr<xmlTextWriter, WriterFree> writer_;
};

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// One question as "multichoice", numbered `number`.
void writeQuestion(Writer& w, const BankQuestion& q, int number, std::size_t correct) {
    if (!q.comment.empty()) w.comment(commentText(q.comment));
    // Written before <question>, not inside it, because the reader looks for such comments
    // directly under <quiz>.
    for (const auto& item : layoutItems(q.layout)) w.comment("@ " + xmlCommentText(item));
    w.start("question");
    w.attribute("type", "multichoice");
    w.start("name");
    w.element("text", std::to_string(number));
    w.end();
    w.text("questiontext", joinedLines(q.text));
    w.element("defaultgrade", "1");
    w.element("penalty", "0.3333333");
    w.element("hidden", "0");
    bool single = correct == 1;
    w.element("single", single ? "true" : "false");
    w.element("shuffleanswers", "true");
    w.element("answernumbering", "none");
    // With 2 right and 3 wrong answers each right one weighs 50 and each wrong one -33.33333; with
    // a single right one the weights are 100 and 0.
    std::size_t wrong = q.answers.size() - correct;
    for (const auto& a : q.answers) {
        w.start("answer");
        std::string fraction =
            single ? (a.correct ? "100" : "0") : (a.correct ? gradeShare(correct) : "-" + gradeShare(wrong));
        w.attribute("fraction", fraction);
        w.attribute("format", "plain_text");
        w.element("text", a.text);
        w.text("feedback", "");
        w.end();
    }
    w.end();
}

}  // namespace

XmlText writeMoodleXml(const Bank& bank, const std::string& source) {
    XmlText xml;
    Writer w;
    w.document();
    w.start("quiz");
    w.comment(commentText(trf("Questions of {1}, written by testoria", source)));
    // Must come before the first <question>, the category included, as the reader takes the
    // topic's items there.
    for (const auto& item : layoutItems(bank.layout)) w.comment("@ " + xmlCommentText(item));
    if (!bank.title.empty()) {
        std::string category;
        // Slashes are doubled so that they do not split the path: "A/B" becomes
        // "$course$/top/A//B", which lastPart reads back as "A/B".
        for (char c : bank.title) category += c == '/' ? "//" : std::string(1, c);
        w.start("question");
        w.attribute("type", "category");
        w.start("category");
        w.element("text", "$course$/top/" + category);
        w.end();
        w.end();
    }
    for (const BankQuestion& q : bank.questions) {
        std::size_t correct = 0;
        for (const auto& a : q.answers) correct += a.correct ? 1 : 0;
        if (auto why = whyMoodleCannotTake(q, "Moodle XML")) {
            xml.notes.push_back({q.line, false, *why});
            continue;
        }
        // The number grows only for questions that are written, so the names run on without gaps
        // where one was left out.
        writeQuestion(w, q, ++xml.questions, correct);
    }
    w.end();
    xml.text = w.finish();
    return xml;
}

}  // namespace testoria

/*
 * Turns a question bank into topic files (runImport) and a topic file into a bank (runExport),
 * with messages on `err`. On import readBank feeds the file to a format reader, which calls back
 * into ImportSink; the sink sorts questions into topics and spools their records to scratch files.
 * Only after sink.finish() are the record counts known, so writeOneTopic or writeSplitTopics runs
 * after it and sends heading, records and closing through writeTopic. Export reads the topic into
 * a Bank in memory, lets a writer make the text and puts it out in one go. An error note turns the
 * exit status into a failure even when the output was written.
 */
#include "banks/question_banks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "banks/aiken_reader.h"
#include "banks/bank_files.h"
#include "banks/bank_from_topic.h"
#include "banks/gift_reader.h"
#include "banks/gift_writer.h"
#include "banks/moodle_xml.h"
#include "banks/topic_from_bank.h"
#include "messages/translate.h"
#include "text/content_encoding.h"
#include "text/exit_status.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

// The topics of a catalog: blocks 1 to 9 of topics 1 to 9.
constexpr int topicsPerBlock = 9, mostTopics = 81;
// Lines named in the summary for each kind; the rest are counted.
constexpr std::size_t namedLines = 10;

// The questions of one kind in the summary: how many, and the lines of the
// first few (so that a bank of a million skipped questions holds no list of
// a million lines).
struct NamedLines {
    // Keeps counting past the cap on `first`; lineList tells from the difference that lines were
    // left out. After twelve calls count is 12 and `first` holds ten lines.
    std::size_t count = 0;
    std::vector<long> first;
    void add(long line) {
        ++count;
        if (first.size() < namedLines) first.push_back(line);
    }
    bool empty() const { return count == 0; }
};

void report(std::ostream& err, const std::string& file, const BankNote& note) {
    std::string where = note.line > 0 ? file + ":" + std::to_string(note.line) : file;
    err << (note.error ? trf("{1}: error: {2}", where, note.what)
                       : trf("{1}: warning: {2}", where, note.what))
        << "\n";
}

// An absent path counts as the standard stream, so a caller may dereference the path once this has
// returned false.
bool isStandard(const std::optional<fs::path>& path) {
    return !path || *path == standardStream;
}

// The lines of the first byte that is not strict UTF-8, fed in pieces.
class Utf8Watch {
public:
    // Characters may be cut between pieces: of a two-byte letter whose first byte ends a piece,
    // that byte waits in tail_ and is joined to the next piece.
    void feed(std::string_view bytes) {
        if (bad_) return;
        // Declared outside the if because `bytes` may view it for the rest of the call.
        std::string joined;
        if (!tail_.empty()) {
            joined = tail_ + std::string(bytes);
            bytes = joined;
            tail_.clear();
        }
        for (std::size_t i = 0; i < bytes.size();) {
            Utf8Step step = utf8Step(bytes.substr(i));
            if (step.kind == Utf8Step::incomplete) {
                tail_ = std::string(bytes.substr(i));
                return;
            }
            // The line is kept at the first bad byte and later pieces are ignored, so the earliest
            // fault is the one reported.
            if (step.kind != Utf8Step::character) {
                bad_ = line_;
                return;
            }
            if (step.codePoint == U'\n') ++line_;
            i += step.length;
        }
    }
    // The line of the first bad byte, or 0.
    long finish() {
        // Bytes still waiting here mean the file ended in the middle of a character. Call this
        // only after the last piece.
        if (!bad_ && !tail_.empty()) bad_ = line_;
        return bad_;
    }

private:
    std::string tail_;
    long line_ = 1, bad_ = 0;
};

// One topic on its way: its records wait in a scratch file until the count
// that heads them is known.
struct Topic {
    std::string category;
    TopicWriter writer;
    ScratchBytes body;
    std::string pending;  // records not yet in the scratch file
};

// Receives the bank from a reader and keeps the counts for the summary. The order is: questions,
// skips and notes while reading, then finish() once, then the topics, title and layout are used.
// It holds references to the request and the error stream, which must outlive it.
class ImportSink : public BankSink {
public:
    ImportSink(const BankImport& request, std::ostream& err, std::string file)
        : request_(request), err_(err), file_(std::move(file)) {}

    void question(BankQuestion q) override {
        // Counted before anything can turn the question away, so the "of" figure in the summary
        // covers questions left out as well.
        ++inFile_;
        Topic* topic = topicFor(q.category, q.categoryPath, q.line);
        // A null topic means the category lies past the last one a catalog holds.
        if (!topic) return beyondCatalog_.add(q.line);
        std::vector<BankNote> notes;
        // add() puts the record into `pending`; its result decides which count in the summary the
        // question goes to.
        switch (topic->writer.add(q, topic->pending, notes)) {
            case TopicWriter::Taken::written:
                ++written_;
                if (q.kind == QuestionKind::trueFalse) ++converted_;
                break;
            case TopicWriter::Taken::tooManyAnswers:
                tooMany_.add(q.line);
                break;
            case TopicWriter::Taken::topicFull:
                beyondFull_.add(q.line);
                break;
        }
        for (const auto& n : notes) note(n);
        // After a question at most 65536 bytes wait per topic, so even 81 topics hold only about 5
        // MB between them, however large the bank.
        if (topic->pending.size() > 65536) {
            topic->body.write(topic->pending);
            topic->pending.clear();
        }
    }
    void skipped(QuestionKind kind, long line) override {
        ++inFile_;
        skips_[kind].add(line);
    }
    void note(BankNote n) override {
        // Stays set once an error has come; runImport reads it at the end for the exit status.
        errors_ = errors_ || n.error;
        report(err_, file_, n);
    }
    void topicLayout(const TopicLayout& layout) override {
        // A layout describes one topic file, so it cannot apply when the questions are spread over
        // several.
        if (!request_.split) layout_ = layout;
    }

    // The topics, their records all written.
    std::vector<std::unique_ptr<Topic>>& finish() {
        for (auto& t : topics_) {
            std::vector<BankNote> notes;
            // The writer may still add to `pending`, so the last write to the scratch file has to
            // follow this call.
            t->writer.finish(t->pending, notes);
            for (const auto& n : notes) note(n);
            t->body.write(t->pending);
            t->pending.clear();
            if (std::string warning = t->writer.tally().warning(); !warning.empty())
                note({0, false, request_.split ? t->category + ": " + warning : warning});
        }
        return topics_;
    }

    const TopicLayout& layout() const { return layout_; }
    bool errors() const { return errors_; }
    int written() const { return written_; }
    // Questions outside every category count as one category with an empty name, so 1 does not
    // prove that the bank names any.
    std::size_t categories() const { return categoriesSeen_.size(); }
    // Holds the category that was last seen for the first time; it is the only one just when
    // categories() is 1.
    const std::string& onlyCategory() const { return lastCategory_; }

    // "written 39 of 52; 8 true/false converted; 5 short-answer skipped (lines ...)"
    std::string summary() const {
        std::string text = trf("written {1} of {2}", written_, inFile_);
        if (converted_ > 0)
            text += "; " + trn("{1} true/false converted", "{1} true/false converted", converted_);
        // The map goes by the order of QuestionKind, not by the order of the file. Refused
        // questions get a wording of their own, since their kind is not the reason they are
        // missing.
        for (const auto& [kind, lines] : skips_)
            text += "; " +
                    (kind == QuestionKind::broken ? refusedText(lines) : skippedText(kindName(kind), lines));
        if (!tooMany_.empty()) text += "; " + skippedText(tr("with more than nine answers"), tooMany_);
        if (!beyondFull_.empty())
            text += "; " +
                    trn("{1} past the {2} questions a topic holds skipped (line {3}; --split makes a topic "
                        "for each category)",
                        "{1} past the {2} questions a topic holds skipped (lines {3}; --split makes a "
                        "topic for each category)",
                        beyondFull_.count, mostQuestions, lineList(beyondFull_));
        if (!beyondCatalog_.empty())
            text +=
                "; " + trn("{1} in the categories past the {2} topics a catalog holds skipped (line {3})",
                           "{1} in the categories past the {2} topics a catalog holds skipped (lines {3})",
                           beyondCatalog_.count, mostTopics, lineList(beyondCatalog_));
        return text;
    }

private:
    static std::string kindName(QuestionKind kind) {
        switch (kind) {
            case QuestionKind::shortAnswer:
                return tr("short-answer");
            case QuestionKind::numerical:
                return tr("numerical");
            case QuestionKind::matching:
                return tr("matching");
            case QuestionKind::essay:
                return tr("essay");
            case QuestionKind::description:
                return tr("description");
            case QuestionKind::embedded:
                return tr("embedded-answers");
            case QuestionKind::runTogether:
                return tr("without a blank line between them");
            default:
                break;
        }
        return tr("other");
    }

    static std::string lineList(const NamedLines& lines) {
        std::string list;
        for (std::size_t i = 0; i < lines.first.size(); ++i)
            list += (i ? ", " : "") + std::to_string(lines.first[i]);
        // With twelve skipped lines this gives the first ten and then ", ...".
        if (lines.count > lines.first.size()) list += ", ...";
        return list;
    }
    static std::string skippedText(const std::string& kind, const NamedLines& lines) {
        return trn("{1} {2} skipped (line {3})", "{1} {2} skipped (lines {3})", lines.count, kind,
                   lineList(lines));
    }
    static std::string refusedText(const NamedLines& lines) {
        return trn("{1} refused as Moodle refuses it (line {2})",
                   "{1} refused as Moodle refuses them (lines {2})", lines.count, lineList(lines));
    }

    // Categories are told apart by their whole path; a topic is titled by
    // the last part.
    Topic* topicFor(const std::string& category, const std::string& path, long line) {
        // "Физика/Тест 1" and "Химия/Тест 1" are two keys and so two topics, though both are
        // titled "Тест 1". Without a path the name itself is the key.
        const std::string& key = path.empty() ? category : path;
        // The number of categories seen so far becomes the index of a new one: 0 for the first, 1
        // for the second. A known key keeps its index, so a category that comes back later in the
        // bank goes on in its topic.
        if (categoriesSeen_.emplace(key, categoriesSeen_.size()).second) lastCategory_ = category;
        std::size_t index = 0;
        if (request_.split) {
            index = categoriesSeen_[key];
            // The 82nd category has index 81 and is the first refused. It is still entered in the
            // map, so its later questions are refused too, and the error is told only once.
            if (index >= static_cast<std::size_t>(mostTopics)) {
                if (!toldTooManyTopics_)
                    note({line, true,
                          trf("more than {1} categories: a catalog holds {2} blocks of {2} topics; the "
                              "questions "
                              "of the categories after them are skipped",
                              mostTopics, topicsPerBlock)});
                toldTooManyTopics_ = true;
                return nullptr;
            }
        }
        // New categories come one at a time, so at most one topic is added here. Without --split
        // the index stays 0, and the one topic takes the first question's category.
        while (topics_.size() <= index) {
            topics_.push_back(std::make_unique<Topic>());
            topics_.back()->category = category;
        }
        return topics_[index].get();
    }

    const BankImport& request_;
    std::ostream& err_;
    std::string file_;
    // Held by pointer, so a Topic stays where it is while the vector grows.
    std::vector<std::unique_ptr<Topic>> topics_;
    std::map<std::string, std::size_t> categoriesSeen_;
    std::string lastCategory_;
    TopicLayout layout_;
    std::map<QuestionKind, NamedLines> skips_;
    NamedLines tooMany_, beyondFull_, beyondCatalog_;
    int inFile_ = 0, written_ = 0, converted_ = 0;
    bool errors_ = false, toldTooManyTopics_ = false;
};

// Reads the bank into the sink; false when the file cannot be read (said on `err`).
bool readBank(const BankImport& request, BankSink& sink, const std::string& file, std::ostream& err) {
    InputFile input;
    bool ok = input.open(request.input, request.standardInput);
    if (ok && request.format == BankFormat::xml) {
        // The XML parser asks for the pieces as it needs them.
        readMoodleXml([&](char* buffer, std::size_t size) { return input.read(buffer, size); }, sink);
        // readMoodleXml returns nothing, so a failed read shows only in the input's problem text.
        ok = input.problem().empty();
    } else if (ok) {
        // Used for GIFT and Aiken only; an XML file names its own encoding, which is the parser's
        // matter.
        Utf8Watch utf8;
        std::unique_ptr<GiftReader> gift;
        std::unique_ptr<AikenReader> aiken;
        if (request.format == BankFormat::gift)
            gift = std::make_unique<GiftReader>(sink);
        else
            aiken = std::make_unique<AikenReader>(sink);
        std::vector<char> buffer(65536);
        long n = 0;
        // A read gives 0 at the end and a negative number on an error, and `ok` below tells the
        // two apart.
        while ((n = input.read(buffer.data(), buffer.size())) > 0) {
            std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
            utf8.feed(piece);
            if (gift) gift->feed(piece);
            if (aiken) aiken->feed(piece);
        }
        ok = n == 0;
        // A byte that is not UTF-8 refuses the whole file. Questions before it may already be in
        // the sink, but the false result makes runImport stop before it writes a topic.
        if (long line = utf8.finish(); ok && line) {
            sink.note({line, true,
                       tr("the file is not UTF-8 text: save it as UTF-8 (Unicode) and import it again")});
            return false;
        }
        // Only a file read to its end may close the last question; after a read error that
        // question could be cut short.
        if (ok && gift) gift->finish();
        if (ok && aiken) aiken->finish();
    }
    if (!ok) err << "testoria: " << trf("cannot read {1}: {2}", file, input.problem()) << "\n";
    return ok;
}

// Why the topic to `where` could not be written: its records' temporary
// file, or the output itself.
void cannotWrite(std::ostream& err, const std::string& where, const Topic& topic,
                 const std::string& problem) {
    // When the scratch file failed, its own problem is told and `problem` is not used, so callers
    // may pass an empty one.
    err << "testoria: "
        << (topic.body.ok() ? trf("cannot write {1}: {2}", where, problem)
                            : trf("cannot write {1}: its records could not be kept in a temporary file: {2}",
                                  where, topic.body.problem()))
        << "\n";
}

// The whole topic file, in pieces, to `write`; nothing is written when its
// records could not all be kept.
bool writeTopic(Topic& topic, const std::string& title, const TopicLayout& layout, bool titleGiven,
                const std::function<bool(std::string_view)>& write, std::vector<BankNote>& notes) {
    // Tested first, so that a topic with lost records does not even get its heading.
    if (!topic.body.ok()) return false;
    std::string heading = inLayoutEncoding(topic.writer.heading(title, layout, titleGiven, notes), layout);
    // Added after the conversion, so the mark stands as the very first bytes and is not itself
    // converted.
    if (layout.present && layout.encoding == ContentEncoding::utf8WithMark) heading.insert(0, utf8Mark);
    if (!write(heading)) return false;
    HeaderNumbers numbers;
    // Records that are as before keep the numbers they came with; otherwise the pieces pass
    // through `numbers` on their way out.
    bool renumber = !topic.writer.asBefore();
    if (!topic.body.replay([&](std::string_view piece) {
            return write(inLayoutEncoding(renumber ? numbers.feed(piece) : std::string(piece), layout));
        }))
        return false;
    // What feed() still holds back at the end of the records must come out before the closing
    // part.
    if (!write(inLayoutEncoding(numbers.finish(), layout))) return false;
    return write(inLayoutEncoding(topic.writer.closing(layout), layout));
}

// A private folder that holds a topic file read from the standard input, so
// that it is read as the station reads every topic file; removed with it.
class StandardInputTopic {
public:
    static constexpr const char* name = "STDIN.QZ";

    explicit StandardInputTopic(std::istream& in) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "testoria-export-XXXXXX").string();
        // mkdtemp fills in the X's of `pattern` itself, so the string holds the real folder name
        // afterwards. It makes the folder open to its owner only. Without a temporary directory it
        // is not called, and the message then comes from `ec`.
        if (ec || ::mkdtemp(pattern.data()) == nullptr) {
            problem_ = ec ? ec.message() : std::strerror(errno);
            return;
        }
        // Set before the copying starts, so the destructor removes the folder even when the copy
        // fails.
        folder_ = pattern;
        InputFile input;
        input.open(standardStream, &in);
        PendingFile topic(folder_ / name);
        std::vector<char> buffer(65536);
        long n = 0;
        while ((n = input.read(buffer.data(), buffer.size())) > 0)
            topic.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        // A read error comes first, and a copy with any problem is not committed. An empty
        // problem() is the sign that folder() holds a complete topic.
        problem_ = n < 0 ? input.problem() : topic.problem();
        if (problem_.empty() && !topic.commit(false)) problem_ = topic.problem();
    }
    ~StandardInputTopic() {
        // The form with an error code does not throw when the removal fails, as a destructor must
        // not.
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    // A copy would remove the folder while the other object still needs it.
    StandardInputTopic(const StandardInputTopic&) = delete;
    StandardInputTopic& operator=(const StandardInputTopic&) = delete;

    const fs::path& folder() const { return folder_; }
    const std::string& problem() const { return problem_; }

private:
    fs::path folder_;
    std::string problem_;
};

// Block digit, then topic digit: index 0 is "11.QZ", 10 is "22.QZ" (10 / 9 + 1 and 10 % 9 + 1), 80
// is "99.QZ". An index of 81 or more would give a third digit.
std::string topicName(std::size_t index) {
    return std::to_string(index / topicsPerBlock + 1) + std::to_string(index % topicsPerBlock + 1) + ".QZ";
}

}  // namespace

namespace {

using Topics = std::vector<std::unique_ptr<Topic>>;

// The name of the bank's file, which titles what the bank does not name;
// standard input has none.
std::string fileTitle(const BankImport& request) {
    return request.input == standardStream ? std::string() : request.input.stem().string();
}

// The bank's one topic to the output file or to standard output.
bool writeOneTopic(const BankImport& request, ImportSink& sink, Topic& topic, std::ostream& out,
                   std::ostream& err) {
    // A title given by the user wins, then the bank's one named category, then the file's name.
    // The check for an empty name matters because a bank without categories also counts as having
    // one.
    std::string title = request.title                                            ? *request.title
                        : sink.categories() == 1 && !sink.onlyCategory().empty() ? sink.onlyCategory()
                                                                                 : fileTitle(request);
    // A topic of our export keeps its own title.
    if (title.empty() && !request.title && !sink.layout().present)
        sink.note({0, false,
                   tr("the topic has no title: the bank names no category, and standard input has no file "
                      "name; give --title")});
    if (sink.categories() > 1)
        sink.note(
            {0, false,
             trf("the bank holds {1} categories, all written into this one topic; --split writes a topic "
                 "for each",
                 sink.categories())});
    std::vector<BankNote> notes;
    bool ok = true;
    if (isStandard(request.output)) {
        auto write = [&](std::string_view piece) {
            return static_cast<bool>(out.write(piece.data(), static_cast<std::streamsize>(piece.size())));
        };
        ok = writeTopic(topic, title, sink.layout(), request.title.has_value(), write, notes);
        // Output waits in the stream's buffer, so a failure may show only after the flush; the
        // stream is tested after it.
        out.flush();
        ok = ok && static_cast<bool>(out);
        if (!ok && topic.body.ok()) err << "testoria: " << tr("cannot write to standard output") << "\n";
        if (!ok && !topic.body.ok()) cannotWrite(err, tr("the standard output"), topic, {});
    } else {
        PendingFile target(*request.output);
        auto write = [&](std::string_view piece) { return target.write(piece); };
        // commit() is reached only when the whole topic was written, so a partial one does not
        // replace the target.
        ok = writeTopic(topic, title, sink.layout(), request.title.has_value(), write, notes) &&
             target.commit(request.force);
        if (!ok) cannotWrite(err, request.output->string(), topic, target.problem());
    }
    // Told through the sink, not straight to `err`, so that an error among them also reaches the
    // exit status.
    for (const auto& n : notes) sink.note(n);
    return ok;
}

// The catalog lines of the split topics: the blocks, then each block's topics.
void catalogLines(const BankImport& request, const Topics& topics, std::ostream& out) {
    std::string block = request.title ? *request.title : fileTitle(request);
    // Rounds up: 18 topics make 2 blocks, 19 make 3. With more than one block its number is added
    // to the name.
    std::size_t blocks = (topics.size() + topicsPerBlock - 1) / topicsPerBlock;
    for (std::size_t b = 0; b < blocks; ++b)
        out << b + 1 << " " << block << (blocks > 1 ? " " + std::to_string(b + 1) : std::string()) << "\n";
    out << "#\n";
    for (std::size_t i = 0; i < topics.size(); ++i) {
        // A topic without records gets no line, but its number is not given to the next one. If
        // the second topic is empty the lines are 1 and 3, which matches the files 11.QZ and
        // 13.QZ.
        if (topics[i]->writer.records() > 0)
            out << i % topicsPerBlock + 1 << " "
                << (topics[i]->category.empty() ? block : topics[i]->category) << "\n";
        // Outside the check for records, so a block is closed even when its last topic is empty.
        // Ten topics give a "#" after the ninth and another after the tenth.
        if (i % topicsPerBlock == topicsPerBlock - 1 || i + 1 == topics.size()) out << "#\n";
    }
    out.flush();
}

// A topic for each category, all written before any is put in place.
bool writeSplitTopics(const BankImport& request, ImportSink& sink, Topics& topics, std::ostream& out,
                      std::ostream& err) {
    // With no output named the topics go to the current folder; standard output takes the catalog
    // lines only.
    fs::path dir = isStandard(request.output) ? fs::path(".") : *request.output;
    auto cannot = [&](std::size_t i, const std::string& problem) {
        cannotWrite(err, (dir / topicName(i)).string(), *topics[i], problem);
        return false;
    };
    // Looks at the names of all topics before writing any, so one file in the way stops the import
    // with nothing changed.
    for (std::size_t i = 0; i < topics.size() && !request.force; ++i)
        if (standsThere(dir / topicName(i))) {
            err << "testoria: "
                << trf("{1} exists: give --force to replace it", (dir / topicName(i)).string()) << "\n";
            return false;
        }
    // The block's name titles the questions outside every category too.
    const std::string block = request.title ? *request.title : fileTitle(request);
    if (block.empty())
        sink.note({0, false,
                   tr("the block of the catalog lines has no name: standard input has no file name; give "
                      "--title")});
    // The index travels with the file because empty topics are left out, so a place in this list
    // is not the topic's number.
    std::vector<std::pair<std::size_t, std::unique_ptr<PendingFile>>> files;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        Topic& topic = *topics[i];
        if (topic.writer.records() == 0) continue;
        std::string title = topic.category.empty() ? block : topic.category;
        files.emplace_back(i, std::make_unique<PendingFile>(dir / topicName(i)));
        PendingFile& target = *files.back().second;
        std::vector<BankNote> notes;
        // An empty layout and no title of the user's own: the heading takes the category, or the
        // block's name, as its title.
        bool ok = writeTopic(
            topic, title, TopicLayout{}, false, [&](std::string_view piece) { return target.write(piece); },
            notes);
        for (const auto& n : notes) sink.note(n);
        if (!ok) return cannot(i, target.problem());
    }
    for (auto& [i, file] : files)
        if (!file->commit(request.force)) return cannot(i, file->problem());
    // Printed only after all commits succeeded, so the catalog lines do not name a file that could
    // not be put in place.
    catalogLines(request, topics, out);
    return true;
}

}  // namespace

int runImport(const BankImport& request, std::ostream& out, std::ostream& err) {
    std::string file = request.input.string();
    // Asked before the bank is read, so a long import does not fail at its end. With --split the
    // file names depend on the categories, and writeSplitTopics asks for itself.
    if (!request.split && !isStandard(request.output) && !request.force && standsThere(*request.output)) {
        err << "testoria: " << trf("{1} exists: give --force to replace it", request.output->string())
            << "\n";
        return exitError;
    }
    // In force before the reading begins, because the sink writes to its scratch files while the
    // bank is still being read.
    FileSizeLimitAsError sizeLimit;
    ImportSink sink(request, err, file);
    if (!readBank(request, sink, file, err)) return exitError;
    Topics& topics = sink.finish();
    // Also guards topics.front() below: the list is empty when no question reached a topic, and a
    // written question proves there is one.
    if (sink.written() == 0) {
        err << sink.summary() << "\n";
        err << "testoria: " << trf("{1} holds no question the station can ask: nothing written", file)
            << "\n";
        return exitError;
    }
    bool ok = request.split ? writeSplitTopics(request, sink, topics, out, err)
                            : writeOneTopic(request, sink, *topics.front(), out, err);
    if (!ok) return exitError;
    err << sink.summary() << "\n";
    // Error notes make the status a failure although the good questions were written, so a script
    // notices that something was lost.
    return sink.errors() ? exitError : exitSuccess;
}

int runExport(const BankExport& request, std::ostream& out, std::ostream& err) {
    if (!isStandard(request.output) && !request.force && standsThere(*request.output)) {
        err << "testoria: " << trf("{1} exists: give --force to replace it", request.output->string())
            << "\n";
        return exitError;
    }
    fs::path dir = request.topicFile.parent_path();
    // A bare file name has no parent path; the current folder stands in for it.
    if (dir.empty()) dir = ".";
    std::string name = request.topicFile.filename().string(), file = request.topicFile.string();
    // Lives to the end of the function, so the folder is still there when bankFromTopic reads from
    // it. It is built in place because the class cannot be copied.
    std::optional<StandardInputTopic> piped;
    if (request.standardInput) {
        piped.emplace(*request.standardInput);
        if (!piped->problem().empty()) {
            err << "testoria: " << trf("cannot read {1}: {2}", file, piped->problem()) << "\n";
            return exitError;
        }
        dir = piped->folder();
        // `name` changes to the file in the private folder, while `file` stays as the user gave it
        // and is what the messages show.
        name = StandardInputTopic::name;
    }
    Bank bank = bankFromTopic(dir, name);
    std::string text;
    int questions = 0;
    std::vector<BankNote> notes = bank.notes;
    if (request.format == BankFormat::xml) {
        XmlText xml = writeMoodleXml(bank, name);
        text = std::move(xml.text);
        questions = xml.questions;
        notes.insert(notes.end(), xml.notes.begin(), xml.notes.end());
    } else {
        GiftText gift = writeGift(bank, name);
        text = std::move(gift.text);
        questions = gift.questions;
        notes.insert(notes.end(), gift.notes.begin(), gift.notes.end());
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const BankNote& a, const BankNote& b) { return a.line < b.line; });
    bool errors = false;
    for (const auto& n : notes) {
        report(err, file, n);
        errors = errors || n.error;
    }
    if (questions == 0) {
        err << "testoria: " << trf("{1} holds no question that can be written: nothing written", file)
            << "\n";
        return exitError;
    }
    FileSizeLimitAsError sizeLimit;
    if (isStandard(request.output)) {
        out << text;
        out.flush();
        if (!out) {
            err << "testoria: " << tr("cannot write to standard output") << "\n";
            return exitError;
        }
    } else {
        PendingFile target(*request.output);
        // commit() is not tried when the write failed, so an incomplete bank does not take the
        // target's place.
        if (!target.write(text) || !target.commit(request.force)) {
            err << "testoria: " << trf("cannot write {1}: {2}", request.output->string(), target.problem())
                << "\n";
            return exitError;
        }
    }
    err << trn("{1} question written", "{1} questions written", questions) << "\n";
    return errors ? exitError : exitSuccess;
}

}  // namespace testoria

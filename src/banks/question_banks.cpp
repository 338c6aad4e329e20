#include "banks/question_banks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

#include "banks/aiken_reader.h"
#include "banks/bank_from_topic.h"
#include "banks/gift_reader.h"
#include "banks/gift_writer.h"
#include "banks/topic_from_bank.h"
#include "console/file_opening.h"
#include "messages/error_text.h"
#include "messages/translate.h"
#include "text/content_encoding.h"
#include "text/station_error.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

// The whole file, opened as the station opens its content files (a regular
// file, never waited on, within the station's bound), or what is wrong in
// `problem`.
std::optional<std::string> readWhole(const fs::path& path, std::string& problem) {
    int fd = -1;
    try {
        fd = openRegularFile(path, FileAccess::read, path.string());
    } catch (const StationError& e) {
        problem = describe(e);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = std::strerror(errno);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > static_cast<std::size_t>(maxReadBytes)) {
            problem = trf("larger than {1} MiB", maxReadBytes / (1024 * 1024));
            break;
        }
    }
    ::close(fd);
    if (!problem.empty()) return std::nullopt;
    return text;
}

// All of a standard input, within the same bound.
std::optional<std::string> readWhole(std::istream& in, std::string& problem) {
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > static_cast<std::size_t>(maxReadBytes)) {
            problem = trf("larger than {1} MiB", maxReadBytes / (1024 * 1024));
            return std::nullopt;
        }
    }
    if (in.bad()) {
        problem = tr("the standard input cannot be read");
        return std::nullopt;
    }
    return text;
}

// Replaces `path` by `bytes` in one step: a new file beside it, then a rename.
bool writeReplacing(const fs::path& path, const std::string& bytes, std::string& problem) {
    fs::path temporary = path;
    temporary += ".new-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (!ok) problem = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        problem = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

// A private folder that holds a topic file read from the standard input, so
// that it is read as the station reads every topic file; removed with it.
class StandardInputTopic {
public:
    static constexpr const char* name = "STDIN.QZ";

    explicit StandardInputTopic(const std::string& bytes, std::string& problem) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "testoria-export-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) {
            problem = ec ? ec.message() : std::strerror(errno);
            return;
        }
        folder_ = pattern;
        if (!writeReplacing(folder_ / name, bytes, problem)) {
            fs::remove_all(folder_, ec);
            folder_.clear();
        }
    }
    ~StandardInputTopic() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    StandardInputTopic(const StandardInputTopic&) = delete;
    StandardInputTopic& operator=(const StandardInputTopic&) = delete;

    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
};

// The line of the first byte that is not strict UTF-8, or 0.
long firstNonUtf8Line(std::string_view text) {
    long line = 1;
    for (std::size_t i = 0; i < text.size();) {
        Utf8Step step = utf8Step(text.substr(i));
        if (step.kind != Utf8Step::character) return line;
        if (step.codePoint == U'\n') ++line;
        i += step.length;
    }
    return 0;
}

void report(std::ostream& err, const std::string& file, const BankNote& note) {
    std::string where = note.line > 0 ? file + ":" + std::to_string(note.line) : file;
    err << (note.error ? trf("{1}: error: {2}", where, note.what)
                       : trf("{1}: warning: {2}", where, note.what))
        << "\n";
}

bool anyError(const std::vector<BankNote>& notes) {
    for (const auto& n : notes)
        if (n.error) return true;
    return false;
}

// Writes `bytes` to the output file or to `out`.
bool deliver(const std::optional<fs::path>& output, const std::string& bytes, std::ostream& out,
             std::ostream& err) {
    if (!output) {
        out << bytes;
        out.flush();
        return static_cast<bool>(out);
    }
    std::string problem;
    if (writeReplacing(*output, bytes, problem)) return true;
    err << "testoria: " << trf("cannot write {1}: {2}", output->string(), problem) << "\n";
    return false;
}

}  // namespace

int runImport(const BankImport& request, std::ostream& out, std::ostream& err) {
    std::string file = request.input.string(), problem;
    auto text = request.standardInput ? readWhole(*request.standardInput, problem)
                                      : readWhole(request.input, problem);
    if (!text) {
        err << "testoria: " << trf("cannot read {1}: {2}", file, problem) << "\n";
        return 1;
    }
    if (long line = firstNonUtf8Line(*text)) {
        report(
            err, file,
            {line, true, tr("the file is not UTF-8 text: save it as UTF-8 (Unicode) and import it again")});
        return 1;
    }
    Bank bank = request.format == BankFormat::gift ? readGift(*text) : readAiken(*text);
    std::string title = request.title ? *request.title : bank.title;
    if (title.empty()) title = request.input.stem().string();
    TopicFileText topic = topicFromBank(title, bank.questions);
    auto notes = bank.notes;
    notes.insert(notes.end(), topic.notes.begin(), topic.notes.end());
    std::stable_sort(notes.begin(), notes.end(),
                     [](const BankNote& a, const BankNote& b) { return a.line < b.line; });
    for (const auto& n : notes) report(err, file, n);
    if (topic.questions == 0) {
        err << "testoria: " << trf("{1} holds no question the station can ask: nothing written", file)
            << "\n";
        return 1;
    }
    if (!deliver(request.output, topic.bytes, out, err)) return 1;
    err << trn("{1} question written", "{1} questions written", topic.questions) << "\n";
    return anyError(notes) ? 1 : 0;
}

int runExport(const BankExport& request, std::ostream& out, std::ostream& err) {
    fs::path dir = request.topicFile.parent_path();
    if (dir.empty()) dir = ".";
    std::string name = request.topicFile.filename().string(), file = request.topicFile.string();
    std::optional<StandardInputTopic> piped;
    if (request.standardInput) {
        std::string problem;
        auto bytes = readWhole(*request.standardInput, problem);
        if (bytes) piped.emplace(*bytes, problem);
        if (!bytes || piped->folder().empty()) {
            err << "testoria: " << trf("cannot read {1}: {2}", file, problem) << "\n";
            return 1;
        }
        dir = piped->folder();
        name = StandardInputTopic::name;
    }
    Bank bank = bankFromTopic(dir, name);
    GiftText gift = writeGift(bank, name);
    auto notes = bank.notes;
    notes.insert(notes.end(), gift.notes.begin(), gift.notes.end());
    std::stable_sort(notes.begin(), notes.end(),
                     [](const BankNote& a, const BankNote& b) { return a.line < b.line; });
    for (const auto& n : notes) report(err, file, n);
    if (gift.questions == 0) {
        err << "testoria: " << trf("{1} holds no question that can be written in GIFT: nothing written", file)
            << "\n";
        return 1;
    }
    if (!deliver(request.output, gift.text, out, err)) return 1;
    err << trn("{1} question written", "{1} questions written", gift.questions) << "\n";
    return anyError(notes) ? 1 : 0;
}

}  // namespace testoria

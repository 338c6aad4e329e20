#include "check/check_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <thread>

#include "messages/translate.h"
#include "text/cp866.h"

namespace testoria::check {

void Findings::add(Severity severity, const std::string& file, long line, std::string what) {
    list_.push_back(Finding{file, line, severity, std::move(what)});
}

bool Findings::hasError(const std::string& file) const {
    return std::any_of(list_.begin(), list_.end(),
                       [&](const Finding& f) { return f.severity == Severity::error && f.file == file; });
}

bool Findings::hasErrorAt(const std::string& file, long line) const {
    return std::any_of(list_.begin(), list_.end(), [&](const Finding& f) {
        return f.severity == Severity::error && f.file == file && f.line == line;
    });
}

namespace {

// How many lines `text` holds at the least, from its LFs or its CRs,
// whichever are more (CR LF, LF and lone CRs all end lines), counted in
// parts at once for a large one: the room the reads of a file need is
// about as many.
std::size_t lineEnds(std::string_view text) {
    const WorkSharing sharing;
    const std::size_t parts = sharing.parts(text.size(), sharing.leastBytes);
    std::vector<std::size_t> lineFeeds(parts), returns(parts);
    onThreads(parts, [&](std::size_t k) {
        const std::size_t from = text.size() / parts * k;
        const std::size_t to = k + 1 == parts ? text.size() : text.size() / parts * (k + 1);
        lineFeeds[k] = static_cast<std::size_t>(std::count(text.begin() + from, text.begin() + to, '\n'));
        returns[k] = static_cast<std::size_t>(std::count(text.begin() + from, text.begin() + to, '\r'));
    });
    return std::max(std::accumulate(lineFeeds.begin(), lineFeeds.end(), std::size_t{0}),
                    std::accumulate(returns.begin(), returns.end(), std::size_t{0}));
}

}  // namespace

FileReads readToEnd(TextFiles& files, int number, std::vector<long>& longLines, long previousLine) {
    FileReads reads;
    // Only a line longer than a read gives two reads with one number.
    auto note = [&](long lineNumber) {
        if (lineNumber == previousLine && (longLines.empty() || longLines.back() != lineNumber))
            longLines.push_back(lineNumber);
        previousLine = lineNumber;
    };
    if ((reads.provided_ = files.providedText(number))) {
        reads.reads_.reserve(lineEnds(reads.provided_.view()) + 1);
        while (!files.atEnd(number)) {
            const std::string_view text = files.readProvidedLine(number);
            const long lineNumber = files.lineNumber(number);
            note(lineNumber);
            reads.reads_.push_back({text, lineNumber});
        }
        return reads;
    }
    std::string& texts = *reads.texts_;
    std::vector<std::size_t> ends;  // of each read's text in `texts`, which grows meanwhile
    std::string line;
    while (!files.atEnd(number)) {
        files.readLine(number, line);
        const long lineNumber = files.lineNumber(number);
        note(lineNumber);
        texts += line;
        ends.push_back(texts.size());
        reads.reads_.push_back({{}, lineNumber});
    }
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        reads.reads_[i].text = std::string_view(texts).substr(begin, ends[i] - begin);
        begin = ends[i];
    }
    return reads;
}

unsigned workThreads() {
    // Enough to read a topic at the speed of the disk; more only adds start-up.
    constexpr unsigned most = 8;
    return std::clamp(std::thread::hardware_concurrency(), 1U, most);
}

void reportLongLines(Findings& findings, const std::string& file, const std::vector<long>& longLines) {
    for (long line : longLines)
        findings.error(file, line,
                       tr("the line is longer than 255 bytes: the station reads 255 and takes the rest "
                          "for a line of its own"));
}

std::optional<long> listedNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return std::nullopt;
    long value = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
        value = std::min(value * 10 + (line[i] - '0'), 1000000L);
    return value;
}

std::string quoted(std::string_view cp866) {
    return "\"" + cp866ToUtf8(cp866) + "\"";
}

ScratchFolder::ScratchFolder(const std::filesystem::path& in) {
    static std::atomic<int> serial{0};
    const auto base = in.empty() ? std::filesystem::temp_directory_path() : in;
    while (true) {
        path_ = base / ("testoria-check-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Created anew, never taken over: another user's folder of that name is passed by.
        if (std::filesystem::create_directory(path_)) break;
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testoria::check

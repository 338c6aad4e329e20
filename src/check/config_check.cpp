// The check of CONFIG.QZ: readConfiguration itself gives the errors that
// stop the station at start-up, on a copy in which every line it refuses is
// replaced by a usable one, so the lines after it are judged as well; the
// lines as read give what it takes without complaint but cannot work.
#include <fstream>
#include <iterator>
#include <set>

#include "check/check_support.h"
#include "console/text_files.h"
#include "console/virtual/virtual_console.h"
#include "main/configuration.h"
#include "messages/translate.h"
#include "text/content_encoding.h"

namespace testoria::check {

namespace {

constexpr int configLines = 6;
constexpr auto codeLength = static_cast<std::size_t>(supervisorCodeLength);
constexpr std::size_t testLengthRead = 1, resultWaitRead = 3, codeRead = 4;  // reads 2, 4 and 5
constexpr const char* usableLine = "1";

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the text of line `line` (1-based) by `text`, its line end kept.
// Lines end as the text files read them; Ctrl-Z ends the file. False when
// the file has no such line.
bool replaceLine(std::string& bytes, long line, std::string_view text) {
    std::size_t begin = 0;
    for (long n = 1; n < line; ++n) {
        const LineBreak b = findLineBreak(bytes, begin, false, true);
        if (b.kind != LineBreak::lineEnd) return false;
        begin = b.next;
    }
    const LineBreak b = findLineBreak(bytes, begin, false, true);
    if (begin >= bytes.size() || (b.kind == LineBreak::fileEndMark && b.end == begin)) return false;
    bytes.replace(begin, b.end - begin, text);
    return true;
}

std::string startUpError(const StationError& e) {
    if (e.number() == errors::inputPastEnd)
        return trf("the file ends before line {1}: the station reads six lines and stops at start-up",
                   e.line());
    if (e.number() == errors::overflow)
        return tr("the number does not fit the station's range of -32768 to 32767: it stops at start-up");
    return trf("{1}: the station stops at start-up", describe(e));
}

}  // namespace

std::optional<int> checkConfiguration(const std::filesystem::path& dir, const std::filesystem::path& scratch,
                                      Findings& findings, bool& read) {
    TextFiles files(dir);
    auto path = files.resolve(configName);
    read = false;
    if (!std::filesystem::exists(path)) {
        findings.error(configName, 0, tr("file not found: the station stops at start-up"));
        return std::nullopt;
    }
    std::string name = path.filename().string();
    FileReads reads;
    std::vector<long> longLines;
    try {
        files.openContent(name, configFile);
        reads = readToEnd(files, configFile, longLines);
        files.close(configFile);
    } catch (const StationError& e) {
        findings.error(name, 0, describe(e));
        return std::nullopt;
    }
    read = true;
    reportLongLines(findings, name, longLines);

    // The copy is in code page 866, as the station reads the file.
    std::string bytes = contentAsCp866(fileBytes(path));
    std::set<long> replaced;
    std::optional<int> testLength, resultWait;
    for (int attempt = 0; attempt <= configLines; ++attempt) {
        {
            std::ofstream out(scratch / configName, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        VirtualConsole console(scratch);
        try {
            const Configuration config = readConfiguration(console);
            testLength = config.testLength;
            resultWait = config.resultWaitSeconds;
            break;
        } catch (const StationError& e) {
            findings.error(name, e.line(), startUpError(e));
            if (e.number() == errors::inputPastEnd || !replaceLine(bytes, e.line(), usableLine)) break;
            replaced.insert(e.line());
        }
    }
    // The lines as the station took them: from the copy, where a refused
    // line, a long one among them, is one usable line.
    if (!replaced.empty()) {
        TextFiles copy(scratch);
        std::vector<long> ignored;
        copy.openContent(configName, configFile);
        reads = readToEnd(copy, configFile, ignored);
        copy.close(configFile);
    }
    auto taken = [&](std::size_t index) {
        return index < reads.size() && !replaced.count(reads[index].line);
    };
    if (!taken(testLengthRead)) testLength.reset();
    if (!taken(resultWaitRead)) resultWait.reset();

    if (resultWait && *resultWait == 0)
        findings.warning(name, reads[resultWaitRead].line,
                         tr("a result time of 0 seconds: a result waits for a key, since the timer first "
                            "runs out after about an hour"));
    if (codeRead < reads.size()) {
        std::string code(reads[codeRead].text.substr(0, codeLength));
        long line = reads[codeRead].line;
        if (code.size() < codeLength)
            findings.error(name, line,
                           trf("the supervisor code has {1} characters, not 3: the three typed after Esc "
                               "never match it, so the final screen can never be left",
                               code.size()));
        else if (code.find(' ') != std::string::npos)
            findings.warning(name, line,
                             tr("the supervisor code holds a blank, which the supervisor must type too"));
    }
    return testLength;
}

}  // namespace testoria::check

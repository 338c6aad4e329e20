/*
 * Gathers what the checks of content share: a list of findings by file and line, a reader that
 * notes lines split by the station's read limit, a count of the screen rows a text takes, and
 * helpers for wording errors and for a temporary folder. readToEnd collects the numbers of
 * overlong lines and reportLongLines turns them into findings. listRows adds up rowsTaken, which
 * writes to one static screen shared by its calls, so two threads must not measure at once.
 */
#include "tools/check_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "console/screen_buffer.h"
#include "text/cp866.h"
#include "tools/translate.h"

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

std::vector<FileRead> readToEnd(TextFiles& files, int number, std::vector<long>& longLines,
                                long previousLine) {
    std::vector<FileRead> reads;
    while (!files.atEnd(number)) {
        FileRead r;
        r.text = files.readLine(number);
        r.line = files.lineNumber(number);
        // Only a line longer than a read gives two reads with one number.
        if (r.line == previousLine && (longLines.empty() || longLines.back() != r.line))
            longLines.push_back(r.line);
        previousLine = r.line;
        reads.push_back(std::move(r));
    }
    return reads;
}

void reportLongLines(Findings& findings, const std::string& file, const std::vector<long>& longLines) {
    for (long line : longLines)
        findings.error(file, line,
                       tr("the line is longer than 255 bytes: the station reads 255 and takes the rest "
                          "for a line of its own"));
}

namespace {

constexpr int scratchRow = 5;

ScreenBuffer& scratchScreen() {
    static ScreenBuffer screen;
    return screen;
}

}  // namespace

int rowsTaken(int column, std::string_view text) {
    // Short of the last column a text stays in its row; only a text that
    // reaches it needs the screen's rules.
    if (column + static_cast<int>(text.size()) < screenColumns) return 1;
    ScreenBuffer& screen = scratchScreen();
    screen.moveCursor(scratchRow, 1);
    // The screen keeps its scroll count between calls, so only the difference made by this text
    // may enter the result.
    auto scrolls = screen.scrollCount();
    screen.tabTo(column);
    screen.writeText(text);
    screen.newLine();
    return screen.cursorRow() + static_cast<int>(screen.scrollCount() - scrolls) - scratchRow;
}

// overflowAt keeps the index of the first line whose last row lies below lastRow. With firstRow 3,
// lastRow 5 and lines of one row each, nextRow goes 4, 5, 6, 7: the fourth line ends in row 6, so
// overflowAt is 3.
ListRows listRows(const std::vector<std::string_view>& lines, int column, int firstRow, int lastRow) {
    ListRows rows;
    rows.nextRow = firstRow;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        rows.nextRow += rowsTaken(column, lines[i]);
        if (!rows.overflowAt && rows.nextRow - 1 > lastRow) rows.overflowAt = i;
    }
    return rows;
}

// What follows the digits is ignored: "  12. Text" gives 12, and a line that starts with a letter
// or a sign gives nothing. The value is capped at 1000000 after each digit, so a long run of
// digits cannot overflow.
std::optional<long> listedNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return std::nullopt;
    long value = 0;
    for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
        value = std::min(value * 10 + (line[i] - '0'), 1000000L);
    return value;
}

namespace {

// The station's error descriptions as the check words them, for the
// catalog of translations; one that is not here stays as the station says it.
constexpr const char* errorDescriptions[] = {
    trMark("bad file mode"),
    trMark("bad file name or number"),
    trMark("disk full"),
    trMark("division by zero: no questions to draw"),
    trMark("file already open"),
    trMark("file not found"),
    trMark("illegal function call"),
    trMark("input past end of file"),
    trMark("no record of the drawn questions"),
    trMark("overflow"),
    trMark("path not found"),
    trMark("path/File access error"),
    trMark("path/File access error: larger than 64 MB"),
    trMark("path/File access error: not a regular file"),
    trMark("permission denied"),
    trMark("the question count on line 1 must be 1 to 32767"),
};

}  // namespace

// The first letter is lowered only when a lower-case letter follows, so "File not found" becomes
// "file not found" and a leading abbreviation keeps its capitals. The lookup comes after this,
// because the table holds the lowered spelling.
std::string describe(const StationError& e) {
    std::string text = cp866ToUtf8(e.description());
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    for (const char* known : errorDescriptions)
        if (text == known) return tr(known);
    return text;
}

std::string quoted(std::string_view cp866) {
    return "\"" + cp866ToUtf8(cp866) + "\"";
}

// The process id keeps running processes apart, the serial number the folders of one process. A
// directory that already exists makes create_directory return false and the next number is tried;
// other failures throw.
ScratchFolder::ScratchFolder() {
    static std::atomic<int> serial{0};
    auto base = std::filesystem::temp_directory_path();
    while (true) {
        path_ = base / ("testoria-check-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Created anew, never taken over: another user's folder of that name is passed by.
        if (std::filesystem::create_directory(path_)) break;
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

ScratchFolder::~ScratchFolder() {
    // With an error code a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testoria::check

#include "results/journal.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

#include "console/open_file.h"
#include "screen/layout.h"
#include "state/file_numbers.h"
#include "text/cp866.h"
#include "text/csv.h"

namespace testoria {

namespace {

constexpr int questionTextRow = workAreaTop;  // where a question's text begins

// "host:/dev/pts/3": the machine and the terminal the station runs on.
const std::string& stationName() {
    static const std::string name = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
        std::string text = host[0] ? host : "localhost";
        if (const char* tty = ::ttyname(STDIN_FILENO)) text += std::string(":") + tty;
        return text;
    }();
    return name;
}

// The question's text as the screen shows it, its rows joined by blanks.
std::string shownWording(Station& st) {
    const ScreenBuffer& screen = st.console.screen();
    std::string text;
    for (int row = questionTextRow; row < st.state.firstAnswerRow && row <= screenRows; ++row) {
        const std::string line = screen.rowBytes(row);
        const auto first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
        if (first == std::string::npos) continue;
        if (!text.empty()) text += ' ';
        text += line.substr(first, last - first + 1);
    }
    return cp866ToUtf8(text);
}

// An answer line's text without its marker and the blanks around it.
std::string answerWords(const std::string& line) {
    if (line.size() < 2) return {};
    const auto first = line.find_first_not_of(' ', 1), last = line.find_last_not_of(' ');
    if (first == std::string::npos) return {};
    return cp866ToUtf8(line.substr(first, last - first + 1));
}

// The fields every row of the test under way carries.
JournalFields testFields(Station& st, std::string_view kind) {
    const State& s = st.state;
    JournalFields f;
    f[kindColumn] = kind;
    f[testColumn] = s.journalTestId;
    f[timeColumn] = journalTime(st.console.wallClock());
    f[stationColumn] = stationName();
    f[surnameColumn] = cp866ToUtf8(s.registration.surname);
    f[groupColumn] = cp866ToUtf8(s.registration.groupNumber);
    f[facultyColumn] = cp866ToUtf8(s.registration.faculty);
    f[blockColumn] = cp866ToUtf8(s.blockChoice);
    f[topicColumn] = cp866ToUtf8(s.topicChoice);
    f[topicFileColumn] = cp866ToUtf8(s.topicFileName);
    f[topicTitleColumn] = cp866ToUtf8(s.topicTitle);
    return f;
}

// Appends one row, after the header line when the file is new or empty
// (judged under the file's lock, so one header whoever makes the file). A
// row that cannot have the lock in time is kept and appended later; a
// journal that cannot be written loses the row, and nothing else.
void appendRow(Station& st, const JournalFields& fields) {
    try {
        Console& c = st.console;
        OpenFile journal(c, journalFileName, journalFileNumber, "A");
        c.files().writeHeaderWhenEmpty(journalFileNumber, journalHeaderLine());
        c.writeFileText(journalFileNumber, journalLine(fields));
        journal.close();  // one write under the lock, on disk before the next screen
    } catch (const std::exception&) {
    }
}

}  // namespace

std::string journalLine(const JournalFields& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        appendCsvField(line, fields[i]);
    }
    return line + "\r\n";
}

std::string journalHeaderLine() {
    std::string line;
    for (std::size_t i = 0; i < journalColumnNames.size(); ++i) {
        if (i) line += ',';
        line += journalColumnNames[i];
    }
    return line + "\r\n";
}

std::string journalTime(const WallClock& w) {
    const int offset = w.utcOffsetMinutes < 0 ? -w.utcOffsetMinutes : w.utcOffsetMinutes;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", w.year, w.month, w.day, w.hour,
                  w.minute, w.second, w.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return buf;
}

std::string newJournalTestId(const WallClock& start) {
    // The count tells apart the tests of one process, the process and its
    // start those of one host; 64 random bits guard against a process number
    // used again within the same second.
    static unsigned long count = 0;
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        random = std::random_device{}() * 0x100000000ULL + std::random_device{}();
    char buf[128];
    std::snprintf(buf, sizeof buf, "-%ld-%04d%02d%02dT%02d%02d%02d-%lu-%016llx",
                  static_cast<long>(::getpid()), start.year, start.month, start.day, start.hour, start.minute,
                  start.second, ++count, static_cast<unsigned long long>(random));
    return stationName().substr(0, stationName().find(':')) + buf;
}

void beginJournalTest(Station& st) {
    State& s = st.state;
    s.journalTestId = newJournalTestId(st.console.wallClock());
    s.questionsAnswered = 0;
    s.endedBySupervisor = false;
}

void appendJournalQuestion(Station& st, double seconds, bool timedOut) {
    State& s = st.state;
    if (s.journalTestId.empty()) return;
    ++s.questionsAnswered;
    JournalFields f = testFields(st, questionRowKind);
    const int rows = std::clamp(s.answerCount, 0, journalMostAnswers);
    std::string key(rows, '?'), marks(rows, '0'), places(rows, '0');
    for (int shown = 1; shown <= rows; ++shown) {
        const int inFile = s.answerOrigin[shown];
        if (inFile < 1 || inFile > rows) continue;
        if (!s.answerText[shown].empty() && s.answerText[shown][0] == '$') key[inFile - 1] = '$';
        if (s.answerMark[shown]) marks[inFile - 1] = '1';
        places[inFile - 1] = static_cast<char>('0' + shown);
        f[firstAnswerTextColumn + inFile - 1] = answerWords(s.answerText[shown]);
    }
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.1f", seconds);
    f[questionColumn] = std::to_string(s.questionNumber);
    f[recordColumn] = std::to_string(s.shownRecord);
    f[wordingColumn] = shownWording(st);
    f[keyColumn] = key;
    f[marksColumn] = marks;
    f[placesColumn] = places;
    f[scoreColumn] = std::to_string(s.questionScore);
    f[secondsColumn] = secondsText;
    f[timedOutColumn] = timedOut ? yesText : noText;
    appendRow(st, f);
}

void appendJournalEnd(Station& st, TestEnding ending, bool protocolWritten) {
    State& s = st.state;
    if (s.journalTestId.empty()) return;
    JournalFields f = testFields(st, endRowKind);
    f[endingColumn] = endingName(ending);
    f[askedColumn] = std::to_string(s.questionsAnswered);
    f[ratingColumn] = std::to_string(s.averageRating);
    f[protocolColumn] = protocolWritten ? yesText : noText;
    appendRow(st, f);
    s.journalTestId.clear();  // the test is over for the journal
}

}  // namespace testoria

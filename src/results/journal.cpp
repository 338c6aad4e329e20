#include "results/journal.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "console/open_file.h"
#include "state/file_numbers.h"
#include "text/cp866.h"
#include "text/csv.h"

namespace testoria {

namespace {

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

// The question's text as it was shown, its lines without the blanks around
// them, joined by blanks; blank lines are left out.
std::string wordingText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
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
        OpenFile journal(c, journalFileName, journalFileNumber, FileMode::append);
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

void fillQuestionColumns(JournalFields& f, const ShownQuestion& q, const AnsweredQuestion& a) {
    const int rows = std::clamp(q.answerCount(), 0, journalMostAnswers);
    const int origins = std::min(rows, static_cast<int>(q.answerOrigin.size()));
    std::string key(rows, '?'), marks(rows, '0'), places(rows, '0');
    for (int shown = 0; shown < origins; ++shown) {
        const int inFile = q.answerOrigin[shown];
        if (inFile < 0 || inFile >= rows) continue;
        const std::string& answer = q.answerText[shown];
        if (!answer.empty() && answer[0] == '$') key[inFile] = '$';
        if (q.marked(shown)) marks[inFile] = '1';
        places[inFile] = static_cast<char>('1' + shown);
        f[firstAnswerTextColumn + inFile] = answerWords(answer);
    }
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.1f", a.seconds);
    f[questionColumn] = std::to_string(a.questionNumber);
    f[recordColumn] = std::to_string(q.shownRecord);
    f[wordingColumn] = wordingText(q.wording);
    f[keyColumn] = key;
    f[marksColumn] = marks;
    f[placesColumn] = places;
    f[scoreColumn] = std::to_string(a.score);
    f[secondsColumn] = secondsText;
    f[timedOutColumn] = a.timedOut ? yesText : noText;
}

void appendJournalQuestion(Station& st, const ShownQuestion& question, const AnsweredQuestion& answered) {
    State& s = st.state;
    if (s.journalTestId.empty()) return;
    ++s.questionsAnswered;
    JournalFields f = testFields(st, questionRowKind);
    fillQuestionColumns(f, question, answered);
    appendRow(st, f);
}

void appendJournalEnd(Station& st, TestEnding ending, bool protocolWritten) {
    State& s = st.state;
    if (s.journalTestId.empty()) return;
    JournalFields f = testFields(st, endRowKind);
    f[endingColumn] = endingName(ending);
    f[askedColumn] = std::to_string(s.questionsAnswered);
    f[ratingColumn] = std::to_string(s.rating.averageRating);
    f[protocolColumn] = protocolWritten ? yesText : noText;
    appendRow(st, f);
    s.journalTestId.clear();  // the test is over for the journal
}

}  // namespace testoria

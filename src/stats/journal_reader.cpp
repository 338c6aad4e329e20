/*
 * Turns journal text into checked rows and drives the reading of a journal from an opened regular
 * file. On one thread, bytes go from read() through LineReader's take, lines and line to
 * judgeJournalLine, and a good row reaches the caller's callback; finish must come last, as it
 * settles the line still held. With more threads the open file goes to readJournalInBlocks, whose
 * workers call the same judgeJournalLine, so a line gets the same verdict either way. The judging
 * functions work on what they are passed, so each thread brings its own row, scratch and reason. A
 * row holds views into the reader's buffer, not copies.
 */
#include "stats/journal_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <ostream>

#include "messages/translate.h"
#include "stats/journal_lines.h"
#include "text/byte_scan.h"
#include "text/csv.h"
#include "text/line_ends.h"

namespace testoria {

namespace {

constexpr std::size_t blockSize = 1 << 20;
constexpr std::size_t longestLine = longestJournalLine;

// The whole text must be the number: from_chars takes a minus but no plus or leading blank, and
// "12x" fails because it stops at the x. On failure `value` may already be overwritten, so 100000
// against a high of 99999 leaves 100000 behind.
bool toInt(std::string_view s, int& value, int low, int high) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= low && value <= high;
}

// The fixed format stops at an exponent, so "1e3" fails the test for the text's end. from_chars
// also accepts "inf" and "nan"; the range test turns both away, since a comparison with NaN is
// false.
bool toSeconds(std::string_view s, double& value) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    return ec == std::errc() && end == s.data() + s.size() && value >= 0 && value < 1e9;
}

bool toYesNo(std::string_view s, bool& value) {
    if (s == yesText) return value = true, true;
    if (s == noText) return value = false, true;
    return false;
}

// Answer i sits at character i of key, marks and places alike, hence the equal lengths. With key
// "$?$", marks "100" and places "312", keyBits becomes 5 and markBits 1. The places are only
// checked here, not stored as numbers.
bool parseAnswers(JournalRow& row, std::string& why) {
    std::string_view key = row[keyColumn], marks = row[marksColumn], places = row[placesColumn];
    if (key.empty() || key.size() > journalMostAnswers)
        return why = tr("the key has no answers or more than nine"), false;
    if (marks.size() != key.size() || places.size() != key.size())
        return why = tr("key, marks and places differ in length"), false;
    row.answerCount = static_cast<int>(key.size());
    // The row may still carry the bits of an earlier line, and the loop below only ever sets bits.
    row.keyBits = row.markBits = 0;
    unsigned placesSeen = 0;
    for (int i = 0; i < row.answerCount; ++i) {
        if (key[i] == '$')
            row.keyBits |= 1u << i;
        else if (key[i] != '?')
            return why = tr("the key holds something other than $ and ?"), false;
        if (marks[i] == '1')
            row.markBits |= 1u << i;
        else if (marks[i] != '0')
            return why = tr("the marks hold something other than 0 and 1"), false;
        int place = places[i] - '0';
        // Distinct places within 1 to answerCount must use each place once, so no check for a
        // missing one is needed: "312" passes, while "311" fails at its second 1. The range test
        // comes first, which keeps the shift within 1 to 9.
        if (place < 1 || place > row.answerCount || (placesSeen & (1u << place)))
            return why = tr("the places are not each answer's own row"), false;
        placesSeen |= 1u << place;
    }
    return true;
}

bool parseQuestion(JournalRow& row, std::string& why) {
    row.isEnd = false;
    if (!toInt(row[questionColumn], row.question, 1, 99999)) return why = tr("no question number"), false;
    if (!toInt(row[recordColumn], row.record, 0, 999999)) return why = tr("no record number"), false;
    if (!parseAnswers(row, why)) return false;
    if (!toInt(row[scoreColumn], row.score, -100, 100))
        return why = tr("the score is not -100 to 100"), false;
    if (!toSeconds(row[secondsColumn], row.seconds)) return why = tr("the seconds are not a number"), false;
    if (!toYesNo(row[timedOutColumn], row.timedOut))
        return why = tr("timed_out is neither yes nor no"), false;
    const std::hash<std::string_view> digest;
    // std::hash promises equal results for equal texts only within one run of the program, so
    // these digests are for comparing rows in memory, not for storing.
    row.wordingDigest = digest(row[wordingColumn]);
    row.textsDigest = 0;
    // Empty columns are skipped, so a row without answer texts keeps the digest 0. Adding the
    // column number makes the same lone text in another column give another digest; the unsigned
    // arithmetic wraps on overflow.
    for (int c = firstAnswerTextColumn; c <= lastAnswerTextColumn; ++c)
        if (!row.field[c].empty())
            row.textsDigest = (row.textsDigest ^ digest(row.field[c])) * 1099511628211ULL + c;
    return true;
}

bool parseEnd(JournalRow& row, std::string& why) {
    row.isEnd = true;
    bool known = false;
    // The index of the name becomes the enum value, so testEndingNames must keep the order of
    // TestEnding.
    for (std::size_t i = 0; i < testEndingNames.size(); ++i)
        if (row[endingColumn] == testEndingNames[i]) {
            row.ending = static_cast<TestEnding>(i);
            known = true;
        }
    if (!known) return why = tr("an unknown ending"), false;
    if (!toInt(row[askedColumn], row.asked, 0, 99999)) return why = tr("no count of questions asked"), false;
    if (!toInt(row[ratingColumn], row.rating, -100, 100))
        return why = tr("the rating is not -100 to 100"), false;
    if (!toYesNo(row[protocolColumn], row.protocolWritten))
        return why = tr("protocol is neither yes nor no"), false;
    return true;
}

}  // namespace

// A line can be parsed only once, as undoing quotes changes its bytes in place. After a malformed
// verdict the row may be partly filled and must not be used.
LineVerdict parseJournalLine(char* begin, char* end, JournalRow& row, std::vector<std::string_view>& scratch,
                             std::string& why) {
    if (hasControlByte(begin, end))
        return why = tr("a control character in the line"), LineVerdict::malformed;
    if (!splitCsvLine(begin, end, scratch)) return why = tr("a quote out of place"), LineVerdict::malformed;
    // Tested before the fields are counted, so a header is passed over whatever number of columns
    // it has.
    if (!scratch.empty() && scratch[0] == journalColumnNames[kindColumn]) return LineVerdict::header;
    // A row of a journal begun before the answers' texts were kept ends at
    // protocol; its texts stay empty.
    if (scratch.size() != journalColumnCount && scratch.size() != journalColumnsBeforeAnswerTexts) {
        why = trn("{1} field where a row has {2}", "{1} fields where a row has {2}", scratch.size(),
                  static_cast<int>(journalColumnCount));
        return LineVerdict::malformed;
    }
    // Each text as the station had it: without the ' put in front of what a
    // spreadsheet would run.
    std::transform(scratch.begin(), scratch.end(), row.field.begin(), withoutFormulaMark);
    // The row is reused from line to line; without this, a shorter row would keep views of an
    // earlier line's answer texts, and parseQuestion would digest them.
    std::fill(row.field.begin() + static_cast<std::ptrdiff_t>(scratch.size()), row.field.end(),
              std::string_view{});
    if (row[testColumn].empty()) return why = tr("no test id"), LineVerdict::malformed;
    bool ok;
    if (row[kindColumn] == questionRowKind)
        ok = parseQuestion(row, why);
    else if (row[kindColumn] == endRowKind)
        ok = parseEnd(row, why);
    else
        return why = tr("neither a question row nor an end row"), LineVerdict::malformed;
    return ok ? LineVerdict::row : LineVerdict::malformed;
}

LineOutcome judgeJournalLine(char* begin, char* end, bool endRowsOnly, JournalRow& row,
                             std::vector<std::string_view>& scratch, std::string& why) {
    if (begin == end) return LineOutcome::skipped;
    // Needed even though the readers limit what they hold: a line over the limit can still lie
    // whole inside a block and arrive here. It stands before the end-row test, so an overlong
    // question line is reported even when only end rows are wanted.
    if (static_cast<std::size_t>(end - begin) > longestLine)
        return why = tr(tooLongLine), LineOutcome::leftOut;
    // Looks at the raw bytes to spare the splitting. Malformed lines that do not begin with "end,"
    // are therefore skipped without a message in this mode.
    if (endRowsOnly && !(end - begin > 4 && std::memcmp(begin, "end,", 4) == 0)) return LineOutcome::skipped;
    switch (parseJournalLine(begin, end, row, scratch, why)) {
        case LineVerdict::row:
            return LineOutcome::row;
        case LineVerdict::header:
            return LineOutcome::skipped;
        case LineVerdict::malformed:
            break;
    }
    return LineOutcome::leftOut;
}

namespace {

// The journal's lines as the blocks of the file bring them: each whole line
// judged and its row handed on, a line too long to hold passed over.
class LineReader {
public:
    LineReader(const std::filesystem::path& path, const JournalReadOptions& options,
               const std::function<void(const JournalRow&)>& onRow)
        : options_(options),
          onRow_(onRow),
          name_(options.displayName.empty() ? path.string() : options.displayName),
          buffer_(blockSize + longestLine) {}

    // Room for the next block, after what is held of an unfinished line.
    char* room() { return buffer_.data() + held_; }
    // At least blockSize, because hold keeps no more than longestLine bytes. It thus never reaches
    // 0 by itself, which readOnOneThread would take for the byte limit.
    std::size_t roomSize() const { return buffer_.size() - held_; }

    // The block of `n` bytes just read into room().
    void take(std::size_t n) {
        // Counted before lines runs, which works out wholeLinesEnd_ from this total.
        reading_.bytes += static_cast<long long>(n);
        char* end = room() + n;
        hold(buffer_.data() + lines(end, true), end);
    }

    // The end of the file: its last line, if it has no line end (unless
    // only whole lines are read, when it waits for its end).
    JournalReading finish() {
        reading_.endOffset = options_.startOffset + reading_.bytes;
        if (options_.wholeLinesOnly) {
            reading_.endOffset = options_.startOffset + wholeLinesEnd_;
        } else if (skippingLong_) {
            leaveOut(longLine_, tr(tooLong));
        } else if (held_ > 0) {
            // The held bytes are scanned again, now with nothing to follow, since a line break
            // left undecided at the end of a block can be settled here. What remains after that is
            // a last line without an end.
            const std::size_t rest = lines(buffer_.data() + held_, false);
            if (rest < held_) line(buffer_.data() + rest, buffer_.data() + held_);
        }
        return reading_;
    }

    const JournalReading& reading() const { return reading_; }

private:
    static constexpr const char* tooLong = tooLongLine;

    // The whole lines from the buffer's start to `end`, split as every
    // reader of the station's files splits them; gives where the first
    // unfinished one begins.
    std::size_t lines(char* end, bool more) {
        char* p = buffer_.data();
        const std::string_view bytes(p, static_cast<std::size_t>(end - p));
        std::size_t at = 0;
        while (true) {
            const LineBreak b = findLineBreak(bytes, at, more, false);
            if (b.kind != LineBreak::lineEnd) return at;
            // This line end closes the overlong line. Its number was taken in hold, so it is not
            // counted again; only the message is still due.
            if (skippingLong_) {
                skippingLong_ = false;
                leaveOut(longLine_, tr(tooLong));
            } else {
                line(p + at, p + b.end);
            }
            at = b.next;
            // All bytes read less those after `at`. If 100 bytes were read and 30 stayed held, a
            // next block of 50 makes 150 read and 80 in the buffer; a line ending at 45 gives 150
            // - 35 = 115.
            wholeLinesEnd_ = reading_.bytes - static_cast<long long>(bytes.size() - at);
        }
    }

    // Runs after the whole lines are dealt with, for the rest of the block. Exactly longestLine
    // bytes are still held; one more and the line is counted, its bytes dropped, and later blocks
    // discarded up to its line end. memmove is used because the old and new places may overlap.
    void hold(char* p, char* end) {
        held_ = static_cast<std::size_t>(end - p);
        if (skippingLong_) {
            held_ = 0;
        } else if (held_ > longestLine) {
            skippingLong_ = true;
            longLine_ = ++reading_.lines;
            held_ = 0;
        } else if (held_ > 0 && p != buffer_.data()) {
            std::memmove(buffer_.data(), p, held_);
        }
    }

    void leaveOut(long line, const std::string& what) {
        ++reading_.leftOut;
        if (options_.errors)
            *options_.errors << trf("{1}:{2}: {3}; line left out", name_, line, what) << "\n";
    }

    void line(char* begin, char* end) {
        ++reading_.lines;
        switch (judgeJournalLine(begin, end, options_.endRowsOnly, row_, scratch_, reason_)) {
            case LineOutcome::row:
                ++reading_.rows;
                // The row's views point into buffer_, which the next block overwrites, so the
                // callback must copy any text it wants to keep.
                onRow_(row_);
                break;
            case LineOutcome::skipped:
                break;
            case LineOutcome::leftOut:
                leaveOut(reading_.lines, reason_);
                break;
        }
    }

    // Held by reference, like onRow_ below: both must outlive the reader.
    const JournalReadOptions& options_;
    const std::function<void(const JournalRow&)>& onRow_;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t held_ = 0;       // bytes of an unfinished line at the buffer's start
    bool skippingLong_ = false;  // inside a line too long to hold
    long longLine_ = 0;
    long long wholeLinesEnd_ = 0;  // bytes read up to the end of the last whole line
    JournalReading reading_;
    JournalRow row_;
    std::vector<std::string_view> scratch_;
    std::string reason_;
};

// The open journal `fd` read a block at a time on the calling thread, from
// options.startOffset on.
std::optional<JournalReading> readOnOneThread(int fd, const std::filesystem::path& path,
                                              const JournalReadOptions& options,
                                              const std::function<void(const JournalRow&)>& onRow,
                                              std::string* why) {
    if (options.startOffset > 0 && ::lseek(fd, options.startOffset, SEEK_SET) < 0) {
        if (why) *why = std::strerror(errno);
        return std::nullopt;
    }
    LineReader lines(path, options, onRow);
    while (true) {
        std::size_t room = lines.roomSize();
        // The limit is weighed against the bytes read in this call. Once it is used up, room
        // becomes 0 and the loop ends as at the file's end.
        if (options.byteLimit >= 0)
            room = static_cast<std::size_t>(
                std::min<long long>(static_cast<long long>(room), options.byteLimit - lines.reading().bytes));
        if (room == 0) break;
        const ssize_t n = ::read(fd, lines.room(), room);
        if (n < 0 && errno == EINTR) continue;
        // Rows handed on before the failure stay with the caller, though no reading is returned.
        if (n < 0) {
            if (why) *why = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        lines.take(static_cast<std::size_t>(n));
    }
    return lines.finish();
}

}  // namespace

namespace {

// The journal at `path` open for reading, or -1 (the reason in `why`); its size in `size`.
int openJournal(const std::filesystem::path& path, long long& size, std::string* why) {
    // O_NONBLOCK keeps the open from waiting for a writer when a pipe lies at the path. On success
    // the caller owns the descriptor and must close it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    // A device or a pipe in the journal's place is no journal.
    struct stat info {};
    // Asked of the open descriptor rather than the path, so the file checked is the one that will
    // be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (why) *why = tr("not a regular file");
        ::close(fd);
        return -1;
    }
    size = static_cast<long long>(info.st_size);
    return fd;
}

std::string nameOf(const std::filesystem::path& path, const JournalReadOptions& options) {
    return options.displayName.empty() ? path.string() : options.displayName;
}

}  // namespace

std::optional<JournalReading> readJournal(const std::filesystem::path& path,
                                          const JournalReadOptions& options,
                                          const std::function<void(const JournalRow&)>& onRow,
                                          std::string* why) {
    long long size = 0;
    const int fd = openJournal(path, size, why);
    if (fd < 0) return std::nullopt;
    // The blocks on threads read a whole journal from its start, as --stats does.
    if (options.threads > 1 && options.startOffset == 0 && !options.wholeLinesOnly) {
        if (options.byteLimit >= 0) size = std::min(size, options.byteLimit);
        // The workers are joined before this returns, so none still reads from `fd` when it is
        // closed.
        auto reading = readJournalInBlocks(fd, size, options, nameOf(path, options), onRow, why);
        ::close(fd);
        return reading;
    }
    // `size` plays no part here: reading goes on until read() gives 0 or the limit is reached, so
    // lines appended meanwhile can be included.
    auto reading = readOnOneThread(fd, path, options, onRow, why);
    ::close(fd);
    return reading;
}

// Takes the block path even for one thread, and from the file's start, without regard to
// startOffset or wholeLinesOnly. The row callback is empty because `work` has already taken a
// block's rows on the worker; readJournalInBlocks then only counts them.
std::optional<JournalReading> readJournalBlocks(const std::filesystem::path& path,
                                                const JournalReadOptions& options, JournalBlockWork& work,
                                                std::string* why) {
    long long size = 0;
    const int fd = openJournal(path, size, why);
    if (fd < 0) return std::nullopt;
    if (options.byteLimit >= 0) size = std::min(size, options.byteLimit);
    auto reading = readJournalInBlocks(
        fd, size, options, nameOf(path, options), [](const JournalRow&) {}, why, &work);
    ::close(fd);
    return reading;
}

}  // namespace testoria

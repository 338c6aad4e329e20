#include "console/text_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "console/file_opening.h"
#include "console/group_access.h"
#include "console/kept_appends.h"
#include "text/numbers.h"
#include "text/station_error.h"

namespace testoria {

namespace {

constexpr std::size_t maxLine = 255;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

TextFiles::TextFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

TextFiles::~TextFiles() {
    try {
        closeAll();
    } catch (...) {
        // A failing append at teardown has no one left to report to.
    }
}

std::filesystem::path TextFiles::resolve(std::string_view name) const {
    GroupRaised raised;
    FileWait wait;
    std::filesystem::path p(name);
    if (p.is_relative()) p = directory_ / p;
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
    auto wanted = p.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(p.parent_path(), ec)) {
        if (sameIgnoringCase(entry.path().filename().string(), wanted)) return entry.path();
    }
    return p;
}

void TextFiles::open(std::string_view name, int number, FileMode m) {
    std::string fileName(name);
    if (number < 1 || number > 255)
        throw StationError(errors::badFileNumber, "Bad file name or number", fileName);
    if (files_.count(number)) throw StationError(errors::fileAlreadyOpen, "File already open", fileName);
    GroupRaised raised;  // the files of the content folder and the working file
    auto path = resolve(name);
    std::error_code ec;
    // A file may be read under several numbers at once, but not written
    // under one while it is open under another.
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    for (const auto& [n, f] : files_) {
        std::error_code ec2;
        if ((m != FileMode::input || f.mode != FileMode::input) &&
            std::filesystem::weakly_canonical(f.path, ec2) == canonical)
            throw StationError(errors::fileAlreadyOpen, "File already open", fileName);
    }
    // A file without any write permission is read-only, as the old
    // read-only attribute was, even for a user the system would let write.
    if (m != FileMode::input) {
        auto status = std::filesystem::status(path, ec);
        using std::filesystem::perms;
        if (!ec && std::filesystem::is_regular_file(status) &&
            (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
                perms::none)
            throw StationError(errors::permissionDenied, "Permission denied", fileName);
    }

    File f;
    f.mode = m;
    f.name = fileName;
    f.path = path;
    // An appended file is checked now and written at close: an unwritable
    // file fails at the open.
    const FileAccess access = f.mode == FileMode::input    ? FileAccess::read
                              : f.mode == FileMode::output ? FileAccess::create
                                                           : FileAccess::append;
    int fd = openRegularFile(path, access, fileName);
    f.stream = ::fdopen(fd, f.mode == FileMode::input ? "rb" : f.mode == FileMode::output ? "wb" : "ab");
    if (!f.stream) {
        int err = errno;
        ::close(fd);
        throwFileError(err, fileName, f.mode == FileMode::input);
    }
    files_.emplace(number, std::move(f));
}

void TextFiles::provideContent(std::string_view name, SharedText bytes, ContentEncoding encoding) {
    // Decoded once for every opening; text in code page 866 already is shared as it is.
    if (encoding != ContentEncoding::cp866) bytes = SharedText(contentAsCp866(bytes.view(), encoding));
    provided_[resolve(name)] = {std::move(bytes), encoding};
}

void TextFiles::openContent(std::string_view name, int number) {
    open(name, number, FileMode::input);
    File& f = files_.at(number);
    if (auto it = provided_.find(f.path); it != provided_.end()) {
        f.encoding = it->second.encoding;
        f.provided = it->second.text;
        f.drained = true;
        return;
    }
    // The whole file is looked at before its first line is handed out.
    EncodingDetector detector;
    FileWait wait;
    std::string piece(64 * 1024, '\0');
    while (!detector.decided()) {
        std::size_t got = std::fread(piece.data(), 1, piece.size(), f.stream);
        if (got == 0) break;
        detector.feed(std::string_view(piece.data(), got));
    }
    f.encoding = detector.result();
    f.decoder = ContentDecoder(f.encoding);
    bool rewound = std::fseek(f.stream, 0, SEEK_SET) == 0;
    if (rewound && f.encoding == ContentEncoding::utf8WithMark)
        rewound = std::fseek(f.stream, static_cast<long>(utf8Mark.size()), SEEK_SET) == 0;
    if (!rewound) {
        close(number);
        throw StationError(errors::pathAccessError, "Path/File access error", std::string(name));
    }
}

ContentEncoding TextFiles::encoding(int number) const {
    auto it = files_.find(number);
    return it == files_.end() ? ContentEncoding::cp866 : it->second.encoding;
}

TextFiles::File& TextFiles::get(int number, FileMode mode) {
    auto it = files_.find(number);
    if (it == files_.end()) throw StationError(errors::badFileNumber, "Bad file name or number");
    bool reading = it->second.mode == FileMode::input;
    if ((mode == FileMode::input) != reading)
        throw StationError(errors::badFileMode, "Bad file mode", it->second.name);
    return it->second;
}

int TextFiles::peek(File& f, std::size_t ahead) {
    if (f.provided)
        return f.inputPos + ahead < f.provided.size()
                   ? static_cast<unsigned char>(f.provided.view()[f.inputPos + ahead])
                   : EOF;
    constexpr std::size_t chunk = 64 * 1024;
    while (f.input.size() - f.inputPos <= ahead) {
        if (f.drained) return EOF;
        f.input.erase(0, f.inputPos);
        f.inputPos = 0;
        const std::size_t kept = f.input.size();
        FileWait wait;
        if (f.encoding == ContentEncoding::cp866) {
            f.input.resize(kept + chunk);
            f.input.resize(kept + std::fread(f.input.data() + kept, 1, chunk, f.stream));
            if (f.input.size() == kept) f.drained = true;
        } else {
            f.raw.resize(chunk);
            f.raw.resize(std::fread(f.raw.data(), 1, chunk, f.stream));
            if (f.raw.empty()) {
                f.decoder.finish(f.input);
                f.drained = true;
            } else {
                f.decoder.decode(f.raw, f.input);
            }
        }
    }
    return static_cast<unsigned char>(f.input[f.inputPos + ahead]);
}

void TextFiles::takeLineEnd(File& f) {
    peek(f, 2);  // CR CR LF is the longest line end
    f.inputPos = findLineBreak(input(f), f.inputPos, !f.drained, false).next;
}

bool TextFiles::atEnd(int number) {
    File& f = get(number, FileMode::input);
    int c = peek(f);
    return c == EOF || c == ctrlZ;
}

std::string TextFiles::readLine(int number) {
    std::string line;
    readLine(number, line);
    return line;
}

template <typename Take>
void TextFiles::readPieces(File& f, Take&& take) {
    int c = peek(f);
    if (c == EOF || c == ctrlZ)
        throw StationError(errors::inputPastEnd, "Input past end of file", f.name, f.line + 1);
    if (!f.midLine) ++f.line;
    f.midLine = false;
    std::size_t taken = 0;
    while (peek(f) != EOF) {
        const LineBreak b = findLineBreak(input(f), f.inputPos, !f.drained, true);
        const std::size_t textEnd = std::min(b.end, f.inputPos + (maxLine - taken));
        take(input(f).substr(f.inputPos, textEnd - f.inputPos));
        taken += textEnd - f.inputPos;
        f.inputPos = textEnd;
        if (textEnd < b.end) {
            f.midLine = true;  // the rest comes with the next read
            return;
        }
        switch (b.kind) {
            case LineBreak::lineEnd:
                f.inputPos = b.next;
                return;
            case LineBreak::fileEndMark:
                return;  // left in place: it ends the file
            case LineBreak::unfinished:
                peek(f, 2);  // the bytes that tell a lone CR from CR LF and CR CR LF
                break;
            case LineBreak::dataEnd:
                break;  // more of the line in the next piece, or the end of the file
        }
    }
}

void TextFiles::readLine(int number, std::string& line) {
    File& f = get(number, FileMode::input);
    line.clear();
    readPieces(f, [&](std::string_view piece) { line.append(piece); });
}

SharedText TextFiles::providedText(int number) const {
    auto it = files_.find(number);
    return it == files_.end() ? SharedText() : it->second.provided;
}

std::string_view TextFiles::readProvidedLine(int number) {
    File& f = get(number, FileMode::input);
    if (!f.provided) throw StationError(errors::badFileMode, "Bad file mode", f.name);
    // The whole text is there, so the pieces of a read follow one another in it.
    const std::size_t start = f.inputPos;
    std::size_t length = 0;
    readPieces(f, [&](std::string_view piece) { length += piece.size(); });
    return f.provided.view().substr(start, length);
}

double TextFiles::readNumber(int number) {
    File& f = get(number, FileMode::input);
    auto blank = [](int c) { return c == ' ' || c == '\t'; };
    while (blank(peek(f))) take(f);
    int c = peek(f);
    if (c == EOF || c == ctrlZ)
        throw StationError(errors::inputPastEnd, "Input past end of file", f.name, f.line + 1);
    if (!f.midLine) ++f.line;
    std::string token;
    while (true) {
        c = peek(f);
        if (c == EOF || c == ctrlZ || c == '\r' || c == '\n' || c == ',' || blank(c)) break;
        token += static_cast<char>(c);
        take(f);
    }
    while (blank(peek(f))) take(f);
    c = peek(f);
    f.midLine = true;
    if (c == ',') {
        take(f);
    } else if (c == '\r' || c == '\n') {
        takeLineEnd(f);
        f.midLine = false;
    } else if (c == EOF || c == ctrlZ) {
        f.midLine = false;
    }
    return basicValue(token);
}

void TextFiles::writeText(int number, std::string_view text) {
    auto it = files_.find(number);
    if (it == files_.end()) throw StationError(errors::badFileNumber, "Bad file name or number");
    File& f = it->second;
    if (f.mode == FileMode::input) throw StationError(errors::badFileMode, "Bad file mode", f.name);
    if (f.mode == FileMode::append) {
        f.pending += text;
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), f.stream) != text.size())
        throwFileError(errno, f.name, false);
}

void TextFiles::writeLineEnd(int number) {
    writeText(number, "\r\n");
}

void TextFiles::writeHeaderWhenEmpty(int number, std::string_view header) {
    auto it = files_.find(number);
    if (it == files_.end()) throw StationError(errors::badFileNumber, "Bad file name or number");
    if (it->second.mode != FileMode::append)
        throw StationError(errors::badFileMode, "Bad file mode", it->second.name);
    it->second.header = header;
}

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto lockRetry = std::chrono::milliseconds(20);

// The file's lock, within `longest`. Only the calls on the file count as
// waits on it (console/file_opening.h): between tries the station sleeps as
// at any other moment. A file system without locks is written unlocked, as
// it always was.
bool takeLock(int fd, std::chrono::milliseconds longest) {
    const auto until = SteadyClock::now() + longest;
    while (true) {
        int result, err;
        {
            FileWait wait;
            result = ::flock(fd, LOCK_EX | LOCK_NB);
            err = errno;
        }
        if (result == 0) return true;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) return true;
        const auto now = SteadyClock::now();
        if (now >= until) return false;
        const auto nap = std::min<SteadyClock::duration>(lockRetry, until - now);
        timespec pause{0,
                       static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(nap).count())};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
}

// Whether the file already ends with `bytes`: a kept append whose station
// was stopped after writing it and before removing its entry.
bool endsWith(int fd, std::string_view bytes) {
    FileWait wait;
    struct stat info {};
    if (bytes.empty() || ::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(bytes.size()))
        return false;
    std::string tail(bytes.size(), '\0');
    return ::pread(fd, tail.data(), tail.size(), info.st_size - static_cast<off_t>(tail.size())) ==
               static_cast<ssize_t>(tail.size()) &&
           tail == bytes;
}

// One append under the lock, all or nothing: the size is noted first, and
// whatever goes wrong (a full disk, a file-size limit, a failing flush) cuts
// the file back to it. An empty file gets `header` first; a file whose last
// line has no line end (damage from before) gets one ahead of the bytes, so
// a good record never runs on from a fragment. A Ctrl-Z that an old program
// left at the end goes first, so that nothing is written after the end older
// readers see (put back should the append fail). The errno of a failure, or 0.
int appendWhole(int fd, std::string_view header, std::string_view bytes) {
    FileWait wait;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    off_t size = info.st_size;
    constexpr std::size_t endMarksLooked = 64;  // old programs leave one; a few more are passed over too
    std::string endMarks;
    char last = '\n';
    while (size > 0 && endMarks.size() < endMarksLooked && ::pread(fd, &last, 1, size - 1) == 1 &&
           last == ctrlZ) {
        endMarks += ctrlZ;
        --size;
    }
    if (!endMarks.empty() && ::ftruncate(fd, size) != 0) return errno;
    std::string out;
    last = '\n';
    if (size == 0) out = header;
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n') out = "\r\n";
    out += bytes;
    int err = 0;
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (!err && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (err && (left < out.size() || !endMarks.empty()) && ::ftruncate(fd, size) == 0) {
        if (!endMarks.empty() && ::write(fd, endMarks.data(), endMarks.size()) < 0) {
            // The file keeps its records; only its old end mark is lost.
        }
        ::fsync(fd);
    }
    return err;
}

}  // namespace

std::filesystem::path TextFiles::keptFolder() const {
    if (!keepFolder_) return {};
    try {
        return keepFolder_();
    } catch (const StationError&) {
        return {};  // no working folder: nothing can be kept
    }
}

// Under the lock that every station appending to the file takes: first what
// is kept for the file, oldest first, then the file's own bytes.
bool TextFiles::flushAppend(File& f) {
    int fd = ::fileno(f.stream);
    const bool own = !f.pending.empty();
    const std::filesystem::path folder = keptFolder();
    const std::filesystem::path target = keptAppendTarget(f.path);
    const bool othersKept = !folder.empty() && keptAppendCount(folder, target) > 0;
    if (!own && !othersKept) return true;
    const auto longest = !own         ? std::chrono::milliseconds(0)
                         : othersKept ? lockWait_.whileKept
                                      : lockWait_.first;
    if (!takeLock(fd, longest)) {
        if (!own) return true;
        std::string bytes = std::move(f.pending);
        f.pending.clear();
        if (folder.empty())
            throw StationError(errors::permissionDenied,
                               "Permission denied: the file is in use by another station", f.name);
        keepAppend(folder, target, f.header, bytes);
        return false;
    }
    int err = 0;
    if (othersKept) {
        for (const KeptAppend& kept : keptAppends(folder, target)) {
            if (!endsWith(fd, kept.bytes)) err = appendWhole(fd, kept.header, kept.bytes);
            if (err) break;  // left for a later append, and so is what follows it
            forgetKeptAppend(kept);
        }
    }
    if (own && !err) err = appendWhole(fd, f.header, f.pending);
    f.pending.clear();
    ::flock(fd, LOCK_UN);
    if (err && own) throwFileError(err, f.name, false);
    return true;
}

bool TextFiles::close(int number) {
    auto it = files_.find(number);
    if (it == files_.end()) return true;
    File f = std::move(it->second);
    files_.erase(it);
    int err = 0;
    bool written = true;
    try {
        if (f.mode == FileMode::append) written = flushAppend(f);
    } catch (...) {
        std::fclose(f.stream);
        throw;
    }
    {
        FileWait wait;
        if (std::fclose(f.stream) != 0) err = errno;
    }
    if (err && f.mode != FileMode::input) throwFileError(err, f.name, false);
    return written;
}

void TextFiles::appendKept(std::string_view name) {
    if (keptCount(name) == 0) return;
    int number = 255;  // a number no one else uses at the moment
    while (files_.count(number)) --number;
    open(name, number, FileMode::append);
    close(number);
}

int TextFiles::keptCount(std::string_view name) {
    const std::filesystem::path folder = keptFolder();
    return folder.empty() ? 0 : keptAppendCount(folder, keptAppendTarget(resolve(name)));
}

void TextFiles::closeAll() {
    while (!files_.empty()) {
        try {
            close(files_.begin()->first);
        } catch (const StationError&) {
            // closeAll is the restart's clean-up: what could not be written is
            // reported by whoever closed the file in its own step.
        }
    }
}

void TextFiles::remove(std::string_view name) {
    GroupRaised raised;
    auto path = resolve(name);
    std::error_code ec;
    if (!std::filesystem::remove(path, ec)) {
        if (ec) throwFileError(ec.value(), std::string(name), false);
        throw StationError(errors::fileNotFound, "File not found", std::string(name));
    }
}

long TextFiles::lineNumber(int number) const {
    auto it = files_.find(number);
    return it == files_.end() ? 0 : it->second.line;
}

std::string TextFiles::name(int number) const {
    auto it = files_.find(number);
    return it == files_.end() ? std::string{} : it->second.name;
}

}  // namespace testoria

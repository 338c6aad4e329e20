// Numbered text files in the old station's manner: lines split as
// text/line_ends.h says (CR LF, LF, a lone CR, CR CR LF); Ctrl-Z or the
// physical end ends a file; at most 255 characters a line per read. Content
// files are read in whatever encoding their bytes tell (UTF-8, code page
// 866, Windows-1251, KOI8-R) and handed out in code page 866. Every file is opened as
// file_opening.h says: only a regular file, never waiting on it. Files
// opened for appending are written in one piece under an advisory lock and
// flushed to disk when closed, all or nothing (a failed write is cut off
// again), so records of stations sharing a directory never interleave and
// a full disk never leaves half a record.
//
// No station waits on another for long: a lock not had within a few seconds
// is given up, and what was to be appended is kept in the working folder
// (console/kept_appends.h). Every append first appends what is kept for its
// file, oldest first, so nothing is lost and the order holds; a station that
// finds something kept already waits only briefly, since the lock is likely
// still held.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "text/content_encoding.h"
#include "text/shared_text.h"

namespace testoria {

// How a numbered file is opened: an existing file for reading, a new or
// emptied file for writing, or a file appended to (made when missing).
enum class FileMode { input, output, append };

class TextFiles {
public:
    explicit TextFiles(std::filesystem::path directory = ".");
    ~TextFiles();
    TextFiles(const TextFiles&) = delete;
    TextFiles& operator=(const TextFiles&) = delete;

    // Where a name leads: relative names inside the directory; an existing
    // file whose name differs only in letter case is found too.
    std::filesystem::path resolve(std::string_view name) const;

    void open(std::string_view name, int number, FileMode mode);
    // A teacher's content file, for reading: the whole file decides its
    // encoding, and it is decoded to CP866 as it is read.
    void openContent(std::string_view name, int number);
    // The bytes of a content file that the caller has read whole already,
    // and the encoding it found them in: openContent of that file hands
    // them out instead of reading the file and deciding its encoding again
    // (the file is still opened, and so checked, as any other). How the
    // content check reads a topic file once for all its parts.
    void provideContent(std::string_view name, SharedText bytes, ContentEncoding encoding);
    // The text (in CP866) an open provided content file is read from, which
    // lives as long as it is held; nothing for any other file.
    SharedText providedText(int number) const;
    // The next read of an open provided content file as readLine reads it,
    // as it stands in that text, without a copy.
    std::string_view readProvidedLine(int number);
    ContentEncoding encoding(int number) const;
    std::string readLine(int number);
    // The same into `line`, whose storage is reused (the hot path of long files).
    void readLine(int number, std::string& line);
    double readNumber(int number);
    bool atEnd(int number);
    void writeText(int number, std::string_view text);
    void writeLineEnd(int number);
    // Bytes an append-mode file starts with when it is empty at the moment
    // of writing (a table's header): decided under the lock, so stations
    // making the file at once write it only once between them.
    void writeHeaderWhenEmpty(int number, std::string_view header);
    // False when what was appended could not have the file's lock in time
    // and was kept in the working folder, to be appended later.
    bool close(int number);
    void closeAll();
    void remove(std::string_view name);
    bool isOpen(int number) const { return files_.count(number) != 0; }
    // Lines read so far from the file (the line the last read ended on).
    long lineNumber(int number) const;
    std::string name(int number) const;

    // Where appends that could not have their lock in time are kept (the
    // working folder), asked for when one is; without it such an append is
    // a StationError and lost.
    void keepLateAppendsIn(std::function<std::filesystem::path()> folder) { keepFolder_ = std::move(folder); }
    // The longest wait for an append's lock; `whileKept` when something is
    // kept for the file already.
    struct LockWait {
        std::chrono::milliseconds first{3000};
        std::chrono::milliseconds whileKept{250};
    };
    void setLockWait(LockWait wait) { lockWait_ = wait; }
    // Appends what is kept for the file `name`, if anything is and the lock
    // is free at once (the station's start); nothing else is written, and a
    // missing file is made only when something is kept for it.
    void appendKept(std::string_view name);
    // How many appends are kept for the file `name`.
    int keptCount(std::string_view name);

private:
    struct File {
        std::FILE* stream = nullptr;
        FileMode mode = FileMode::input;
        std::string name;
        std::filesystem::path path;
        std::string pending;  // what an append-mode file has been given
        std::string header;   // what it starts with when empty
        long line = 0;
        bool midLine = false;  // the last read stopped inside a long line
        std::string input;     // bytes read ahead from the stream (decoded), from inputPos on
        std::size_t inputPos = 0;
        bool drained = false;  // the stream has given its last byte
        ContentEncoding encoding = ContentEncoding::cp866;
        ContentDecoder decoder;
        std::string raw;  // the undecoded piece of a file not in CP866
        // The whole text of a provided content file, in CP866, read in
        // place of `input`.
        SharedText provided;
    };
    File& get(int number, FileMode mode);
    // One read, handed to `take` in the pieces read ahead that hold it.
    template <typename Take>
    void readPieces(File& f, Take&& take);
    // What the file hands out from inputPos on (what is read ahead of it).
    static std::string_view input(const File& f) { return f.provided ? f.provided.view() : f.input; }
    // The byte `ahead` places past the next one, or EOF.
    int peek(File& f, std::size_t ahead = 0);
    void take(File& f) { ++f.inputPos; }
    // At a CR or LF: takes the whole line end.
    void takeLineEnd(File& f);
    // False when the append was kept for later.
    bool flushAppend(File& f);
    std::filesystem::path keptFolder() const;

    std::filesystem::path directory_;
    std::map<int, File> files_;
    struct Provided {
        SharedText text;  // in CP866
        ContentEncoding encoding = ContentEncoding::cp866;
    };
    std::map<std::filesystem::path, Provided> provided_;  // by the path a name leads to
    std::function<std::filesystem::path()> keepFolder_;
    LockWait lockWait_;
};

}  // namespace testoria

// What the parts of the content check share: the findings they collect, the
// lines of a file as the station's text files hand them out, the number a
// list line begins with, and the private folder the station's procedures run
// in while the check lasts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "check/content_check.h"
#include "console/text_files.h"
#include "messages/error_text.h"
#include "screen/text_rows.h"
#include "text/content_encoding.h"
#include "text/shared_text.h"

namespace testoria::check {

class Findings {
public:
    void error(const std::string& file, long line, std::string what) {
        add(Severity::error, file, line, std::move(what));
    }
    void warning(const std::string& file, long line, std::string what) {
        add(Severity::warning, file, line, std::move(what));
    }
    void add(Severity severity, const std::string& file, long line, std::string what);
    bool hasError(const std::string& file) const;
    bool hasErrorAt(const std::string& file, long line) const;
    std::vector<Finding>& list() { return list_; }

private:
    std::vector<Finding> list_;
};

// One read of a file: at most 255 bytes, and the number of the line it came
// from (a longer line gives several reads with the same number).
struct FileRead {
    std::string_view text;  // kept by the FileReads it is one of
    long line = 0;
};

// The reads of a file, in order, their texts kept together in one piece:
// the text of a provided content file itself (TextFiles::provideContent),
// or a copy of them.
class FileReads {
public:
    std::size_t size() const { return reads_.size(); }
    bool empty() const { return reads_.empty(); }
    const FileRead& operator[](std::size_t i) const { return reads_[i]; }
    const FileRead& back() const { return reads_.back(); }
    std::vector<FileRead>::const_iterator begin() const { return reads_.begin(); }
    std::vector<FileRead>::const_iterator end() const { return reads_.end(); }

private:
    friend FileReads readToEnd(TextFiles&, int, std::vector<long>&, long);
    std::unique_ptr<std::string> texts_ = std::make_unique<std::string>();  // stays where it is when moved
    SharedText provided_;
    std::vector<FileRead> reads_;
};

// Reads the open file `number` to its end. `longLines` collects the numbers of
// lines over 255 bytes; `previousLine` is the line of the read before these
// (0 when none), so a line split before the first of them is seen too.
FileReads readToEnd(TextFiles& files, int number, std::vector<long>& longLines, long previousLine = 0);
void reportLongLines(Findings& findings, const std::string& file, const std::vector<long>& longLines);

// The number a catalog list line begins with (after blanks), as a student
// reads it: nothing when the line does not begin with a digit.
std::optional<long> listedNumber(std::string_view line);

// Quoted for a message: CP866 file text as UTF-8.
std::string quoted(std::string_view cp866);

// A fresh private folder in `base` (the system's temporary folder when
// empty) while it lives, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& base = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What the catalog check hands on: the topics the blocks list.
struct ListedTopic {
    int block = 0, topic = 0;
    long line = 0;  // the catalog line that lists it
};
struct CatalogVerdict {
    bool read = false;      // the catalog exists and was looked at
    std::string name;       // its name in the directory
    bool complete = false;  // its block list is closed, so every list was looked at
    std::vector<ListedTopic> topics;
};

// The configuration: findings, and the questions per test when line 2 is usable.
std::optional<int> checkConfiguration(const std::filesystem::path& dir, const std::filesystem::path& scratch,
                                      Findings& findings, bool& read);
CatalogVerdict checkCatalog(const std::filesystem::path& dir, Findings& findings);
// A content file read whole, as the station reads one (a regular file
// only, never waiting, within its size bound), and the encoding its bytes
// tell; nothing when it cannot be read (its own check says why).
struct ContentRead {
    SharedText bytes;
    ContentEncoding encoding = ContentEncoding::cp866;
};
std::optional<ContentRead> readContent(const std::filesystem::path& path, const std::string& name);
// How many threads the check of one large file shares its work among.
unsigned workThreads();
// How the check of one file shares its work out among threads: parts of
// at least `leastBytes` of a file's text, or of `leastRecords` of its
// records, on at most `threads` at once. What it finds is the same however
// the work is shared out (the tests share it out in parts of a byte).
struct WorkSharing {
    std::size_t leastBytes = std::size_t{1} << 20;
    std::size_t leastRecords = 1024;
    unsigned threads = workThreads();
    // The parts of at least `least` of `count` things, as many as there are threads for.
    std::size_t parts(std::size_t count, std::size_t least) const {
        return std::clamp<std::size_t>(count / std::max<std::size_t>(least, 1), 1, threads);
    }
};

// Runs `each(k)` for every k below `count`, each on a thread of its own but
// the first, and waits for them all.
template <typename Each>
void onThreads(std::size_t count, Each&& each) {
    std::vector<std::future<void>> running;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            running.push_back(std::async(std::launch::async, [&each, k] { each(k); }));
        } catch (const std::system_error&) {
            each(k);  // no thread to be had: done here
        }
    }
    if (count > 0) each(0);
    for (auto& r : running) r.get();
}

// The bytes of a content file read whole, as readRegularFile reads them; a
// large one in parts on threads at once. A StationError when it cannot be read.
SharedText readWholeFile(const std::filesystem::path& path, const std::string& name,
                         const WorkSharing& sharing = {});
// The characters of a content file (`topic` for a topic file): what code
// page 866 cannot show, tabs and control characters, an early Ctrl-Z, text
// converted twice; each at its line and column.
// Gives the name of the encoding the file was read in (encodingName, or
// "ASCII" for a file of plain ASCII), or nothing when it cannot be read.
std::optional<std::string> checkCharacters(const std::filesystem::path& path, const std::string& name,
                                           bool topic, Findings& findings);
// The same for a file read already.
std::string checkCharacters(const ContentRead& content, const std::string& name, bool topic,
                            Findings& findings, const WorkSharing& sharing = {});
// One topic file, by its name in the directory, and `content` when it has
// been read already; the station's working file goes to the private folder
// `work`.
void checkTopicFile(const std::filesystem::path& dir, const std::string& name, std::optional<int> testLength,
                    Findings& findings, const std::filesystem::path& work,
                    const ContentRead* content = nullptr, const WorkSharing& sharing = {});

// How the folder is set up: PROTOCOL.QZ and JOURNAL.CSV must be files the
// station can append to (or create); `readable` (the configuration and the
// topic files) must not be open to every user of the machine.
void checkSetUp(const std::filesystem::path& dir, const std::vector<std::string>& readable,
                Findings& findings);

}  // namespace testoria::check

// Numbered text files in the old station's manner: CR LF lines, Ctrl-Z or
// the physical end ends a file, at most 255 bytes a line per read. Files
// opened for appending are written in one piece under an advisory lock and
// flushed to disk when closed, so records of stations sharing a directory
// never interleave.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testoria {

class TextFiles {
public:
    explicit TextFiles(std::filesystem::path directory = ".");
    ~TextFiles();
    TextFiles(const TextFiles&) = delete;
    TextFiles& operator=(const TextFiles&) = delete;

    // Where a name leads: relative names inside the directory; an existing
    // file whose name differs only in letter case is found too.
    std::filesystem::path resolve(std::string_view name) const;

    // mode "I" (existing file, reading), "O" (new or emptied), "A" (append).
    void open(std::string_view name, int number, std::string_view mode);
    std::string readLine(int number);
    // The same into `line`, whose storage is reused (the hot path of long files).
    void readLine(int number, std::string& line);
    double readNumber(int number);
    bool atEnd(int number);
    void writeText(int number, std::string_view text);
    void writeLineEnd(int number);
    void close(int number);
    void closeAll();
    void remove(std::string_view name);
    bool isOpen(int number) const { return files_.count(number) != 0; }
    // Lines read so far from the file (the line the last read ended on).
    long lineNumber(int number) const;
    std::string name(int number) const;

private:
    struct File {
        std::FILE* stream = nullptr;
        char mode = 'I';
        std::string name;
        std::filesystem::path path;
        std::string pending;  // what an append-mode file has been given
        long line = 0;
        bool midLine = false;  // the last read stopped inside a long line
        std::string input;     // bytes read ahead from the stream, from inputPos on
        std::size_t inputPos = 0;
    };
    File& get(int number, char mode);
    int peek(File& f);
    void take(File& f) { ++f.inputPos; }
    void flushAppend(File& f);

    std::filesystem::path directory_;
    std::map<int, File> files_;
};

}  // namespace testoria

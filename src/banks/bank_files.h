// The files of --import and --export as Unix tools treat them: "-" is
// standard input or output; a file is read as the station opens its content
// files (a regular file, never waited on, within the 64 MiB bound) in pieces,
// so memory never holds the whole of it; an output file is written beside
// its place under a name of its own and put in place by one rename, only
// when everything has been written, so a failed import leaves nothing behind
// (a file-size limit too: writes fail with EFBIG instead of ending the
// program); an existing file is never replaced unless asked to (--force).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace testoria {

inline constexpr std::string_view standardStream = "-";

// A file read in pieces as the reader asks for them.
class InputFile {
public:
    // False with problem() set when it cannot be opened. A `stream` given
    // is read instead of the file (standard input).
    bool open(const std::filesystem::path& path, std::istream* stream = nullptr);
    ~InputFile();
    // At most `size` bytes into `buffer`: 0 at the end, -1 when it cannot be
    // read (or grows past the bound), with problem() set.
    long read(char* buffer, std::size_t size);
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    bool own_ = false;
    std::istream* stream_ = nullptr;
    std::int64_t total_ = 0;
    std::string problem_;
};

// A scratch file for what is written before its heading is known: unnamed,
// gone when closed.
class ScratchBytes {
public:
    ScratchBytes();
    ~ScratchBytes();
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;
    bool write(std::string_view bytes);
    // Hands the bytes written to `piece`, in pieces.
    bool replay(const std::function<bool(std::string_view)>& piece);
    bool ok() const { return file_ != nullptr && problem_.empty(); }
    // Why it is not ok.
    const std::string& problem() const { return problem_; }

private:
    void fail();
    std::FILE* file_ = nullptr;
    std::string problem_;
};

// A file being written beside its place; nothing shows under the name until
// commit(), and the file goes when it is not committed.
class PendingFile {
public:
    explicit PendingFile(std::filesystem::path target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    bool write(std::string_view bytes);
    // Flushed to disk and renamed into place; `replace` allows an existing file.
    bool commit(bool replace);
    const std::string& problem() const { return problem_; }

private:
    std::filesystem::path target_, temporary_;
    int fd_ = -1;
    std::string problem_;
};

// Whether something stands under the name (a dangling link too).
bool standsThere(const std::filesystem::path& path);

// While it lives, a write beyond the file-size limit fails instead of
// ending the program.
class FileSizeLimitAsError {
public:
    FileSizeLimitAsError();
    ~FileSizeLimitAsError();
    FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
    FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

private:
    void (*previous_)(int) = nullptr;
};

}  // namespace testoria

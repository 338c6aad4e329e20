// `testoria --import gift|aiken FILE [--out TOPIC] [--title TITLE]` and
// `testoria --export gift TOPIC [--out FILE]`: question banks of learning
// platforms (Moodle's GIFT and Aiken formats, UTF-8) into a topic file and
// back. The topic file is written in code page 866 with CR LF lines, as every
// station reads it. Without --out the result goes to standard output; with
// it, the file is replaced in one step (written beside it, then renamed), so
// it is never left half written. A FILE or TOPIC of "-" is read from the
// standard input given.
//
// What cannot be carried over is said on standard error, one line each, as
// FILE:LINE: warning|error: what; then how many questions were written.
// Exit status: 0 when written, 1 when the source is broken somewhere (the
// rest is still written) or holds no question that could be written, or the
// file cannot be read or written.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace testoria {

enum class BankFormat { gift, aiken };

struct BankImport {
    BankFormat format = BankFormat::gift;
    std::filesystem::path input;
    std::optional<std::filesystem::path> output;
    std::optional<std::string> title;       // UTF-8; else the category, else the input's name
    std::istream* standardInput = nullptr;  // read instead of `input` when given
};

struct BankExport {
    std::filesystem::path topicFile;
    std::optional<std::filesystem::path> output;
    std::istream* standardInput = nullptr;  // read instead of `topicFile` when given
};

int runImport(const BankImport& request, std::ostream& out, std::ostream& err);
int runExport(const BankExport& request, std::ostream& out, std::ostream& err);

}  // namespace testoria

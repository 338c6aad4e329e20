// `testoria --import gift|aiken|xml FILE [--out TOPIC] [--title TITLE] [--force]`,
// `testoria --import gift|aiken|xml FILE --split [--out DIR] [--force]` and
// `testoria --export gift|xml TOPIC [--out FILE] [--force]`: question banks of
// learning platforms (Moodle's GIFT, Aiken and Moodle XML, UTF-8) into topic
// files and back. A topic file is written in code page 866 with CR LF lines,
// as every station reads it (or as the topic a bank was exported from was).
// FILE or TOPIC "-" is standard input (the stream given); without --out, or
// with "-", the result goes to standard output. An existing file is not replaced without --force, and a
// file is written in full or not at all (bank_files.h).
//
// --split writes one topic for each category of the bank, numbered 11.QZ,
// 12.QZ, ... 19.QZ, 21.QZ, ... in the order the categories come, into DIR (the
// current directory when not given), and prints their catalog lines for
// the teacher to paste into CATALOG.QZ.
//
// What cannot be carried over is said on standard error, one line each, as
// FILE:LINE: warning|error: what; then what the file held and what became of
// it: "written 39 of 52; 8 true/false converted; 5 short-answer skipped
// (lines ...)". Exit status: 0 when written, 1 when the source is broken
// somewhere (the rest is still written) or holds no question that could be
// written, or a file cannot be read or written.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace testoria {

enum class BankFormat { gift, aiken, xml };

struct BankImport {
    BankFormat format = BankFormat::gift;
    std::filesystem::path input;
    std::optional<std::filesystem::path> output;
    std::optional<std::string> title;  // UTF-8; else the category, else the input's name
    bool split = false;
    bool force = false;
    std::istream* standardInput = nullptr;  // read instead of `input` when given
};

struct BankExport {
    BankFormat format = BankFormat::gift;
    std::filesystem::path topicFile;
    std::optional<std::filesystem::path> output;
    bool force = false;
    std::istream* standardInput = nullptr;  // read instead of `topicFile` when given
};

int runImport(const BankImport& request, std::ostream& out, std::ostream& err);
int runExport(const BankExport& request, std::ostream& out, std::ostream& err);

}  // namespace testoria

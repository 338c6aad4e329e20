// The one command line of the program, read in GNU's forms (getopt_long):
// "--name VALUE" or "--name=VALUE", a unique prefix of a name, options and
// the folder or file in any order, "--" before an argument that begins with
// "-", and "-" for standard input (FILE, TOPIC) or standard output (--out).
//
//   testoria [--dir DIR | DIR] [--work-dir DIR] [--soft-blink] [--bell-only]
//                                         the testing station on the content in DIR
//   testoria --check [DIR]                check the content files in DIR
//   testoria --report [DIR] [--excel]     DIR/PROTOCOL.QZ as UTF-8 CSV on standard output
//   testoria --stats [DIR] [--topic T] [--group G] [--since D] [--until D]
//            [--first-attempt] [--format text|csv|html | --grades] [--excel]
//                                         the statistics of DIR/JOURNAL.CSV, or
//                                         the table of each test (--grades)
//   testoria --watch [DIR] [--since D] [--group G]
//                                         the live view of the lab from DIR/JOURNAL.CSV
//   testoria --import gift|aiken FILE [--out TOPIC] [--title TITLE]
//                                         a question bank as a topic file
//   testoria --export gift TOPIC [--out FILE]
//                                         a topic file as a question bank
//   testoria --help | --version
//
// DIR is the current directory when not given. The exit statuses (text/exit_status.h):
// 0 done, 1 an error (or errors found), 2 a wrong command line or a
// directory that cannot be read.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>

#include "banks/question_banks.h"
#include "stats/stats_command.h"
#include "text/exit_status.h"

namespace testoria {

enum class Action { station, check, report, stats, watch, importBank, exportBank, help, version };

struct CommandLine {
    Action action = Action::station;
    std::filesystem::path directory = ".";
    // The folder of the working files; the usual one when not given.
    std::optional<std::filesystem::path> workingFolder = std::nullopt;
    bool softBlink = false;
    bool bellOnly = false;
    // --stats and --watch (--since and --group only): which tests; --stats:
    // in which form, or the table of each test instead (--grades); --excel
    // for every CSV output.
    StatsFilter statsFilter;
    StatsFormat statsFormat = StatsFormat::text;
    bool grades = false;
    bool excel = false;
    // --import and --export: the bank's format, the file read, the file written.
    BankFormat bankFormat = BankFormat::gift;
    std::filesystem::path bankFile{};
    std::optional<std::filesystem::path> output{};
    std::optional<std::string> title{};
    bool split = false;  // --split: a topic for each category
    bool force = false;  // --force: --out may replace a file
};

// The command line as given, or the problem with it in one line (without the
// program name or a line end).
std::variant<CommandLine, std::string> parseCommandLine(int argc, const char* const* argv);

// Writes the problem of a wrong command line to `err`; returns exitUsage.
int reportUsageProblem(const std::string& problem, std::ostream& err);

// Runs every action but the station and the view (which need the terminal)
// and returns its exit status; `in` is the standard input of a FILE or TOPIC
// given as "-", `scratch` the folder --check keeps its private folders in
// (the system's temporary folder when empty).
int runTool(const CommandLine& commandLine, std::ostream& out, std::ostream& err, std::istream& in,
            const std::filesystem::path& scratch = {});

}  // namespace testoria

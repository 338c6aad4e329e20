/*
 * Decides from the command line whether a tool runs or the station starts. A first pass over the
 * arguments answers help and version, a second picks the tool and its directory, and then the
 * content check or the protocol report is run on that directory. An empty result leaves the start
 * to the station; a number is the exit status to end with. Help and version go to out, wrong usage
 * to err.
 */
#include "tools/command_line.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "console/text_files.h"
#include "main/protocol.h"
#include "tools/content_check.h"
#include "tools/protocol_report.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

constexpr int exitUsage = 2;

constexpr const char* usage =
    "usage: testoria [--dir DIR] [--soft-blink]\n"
    "       testoria --check [DIR]\n"
    "       testoria --report [DIR]\n"
    "       testoria --help | --version\n"
    "\n"
    "Without an option, runs the testing station on the content in the current\n"
    "directory.\n"
    "\n"
    "  --dir DIR       run the station on the content in DIR: CONFIG.QZ, CATALOG.QZ,\n"
    "                  the topic files 11.QZ, 12.QZ, ... and PROTOCOL.QZ\n"
    "  --soft-blink    blink the blinking text in the station itself, for a\n"
    "                  terminal that shows no blink\n"
    "  --check [DIR]   check the content in DIR (default: the current directory)\n"
    "                  without changing it: one line for each problem, as\n"
    "                  FILE:LINE: error|warning: what is wrong, then a summary;\n"
    "                  exit status 0 without errors, 1 with errors\n"
    "  --report [DIR]  write DIR/PROTOCOL.QZ to standard output as CSV in UTF-8;\n"
    "                  lines that are not results are named on standard error\n"
    "                  (exit status 1)\n"
    "  --help          show this help\n"
    "  --version       show the version\n"
    "\n"
    "Exit status 2: a wrong command line, or a directory that cannot be read.\n";

enum class Tool { station, check, report };

int fail(std::ostream& err, const std::string& problem) {
    err << "testoria: " << problem << " (try 'testoria --help')\n";
    return exitUsage;
}

int report(const fs::path& dir, std::ostream& out, std::ostream& err) {
    // With the error code a path that cannot be examined counts as no directory and gets the same
    // message, where the other form would throw.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << "testoria: no such directory: " << dir.string() << "\n";
        return exitUsage;
    }
    return writeProtocolReport(TextFiles(dir).resolve(protocolFileName).string(), out, err);
}

}  // namespace

std::optional<int> runCommandLineTool(int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err) {
    // Until a tool option is met this also means that no tool is chosen yet, which is how the loop
    // notices a repeated option or two that exclude each other.
    Tool tool = Tool::station;
    std::optional<fs::path> toolDir, stationDir;
    // This pass comes before any argument is judged, so "--bogus --help" prints the help and
    // returns 0 instead of failing on the unknown option.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        }
        if (arg == "--version") {
            out << "testoria " << testoriaVersion << "\n";
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Gives the text after the equals sign, which must not be empty: "--check=lab" yields
        // "lab", while "--check=" yields nothing and ends below as an unknown option.
        auto value = [&](std::string_view option) -> std::optional<std::string_view> {
            if (arg.size() > option.size() + 1 && arg.starts_with(option) && arg[option.size()] == '=')
                return arg.substr(option.size() + 1);
            return std::nullopt;
        };
        bool check = arg == "--check" || value("--check");
        bool reportOption = arg == "--report" || value("--report");
        if (check || reportOption) {
            Tool wanted = check ? Tool::check : Tool::report;
            if (tool != Tool::station && tool != wanted)
                return fail(err, "--check and --report exclude each other");
            if (tool == wanted) return fail(err, std::string(arg) + " is given twice");
            tool = wanted;
            // The directory is joined by an equals sign or is the next argument, taken only when
            // it does not begin with a dash: in "--check --soft-blink" the second word stays an
            // option. A word taken is stepped over, or the loop would meet it again as an
            // unexpected argument.
            if (auto v = value(check ? "--check" : "--report")) {
                toolDir = fs::path(*v);
            } else if (i + 1 < argc && argv[i + 1][0] != '-') {
                toolDir = fs::path(argv[++i]);
            }
        } else if (arg == "--dir") {
            if (i + 1 == argc) return std::nullopt;  // the station reports it
            stationDir = fs::path(argv[++i]);
        } else if (value("--dir")) {
            stationDir = fs::path(*value("--dir"));
        } else if (arg == "--soft-blink") {
            // the station's own option
        } else if (arg.starts_with("-")) {
            return fail(err, "unknown option: " + std::string(arg));
        } else {
            return fail(err, "unexpected argument: " + std::string(arg));
        }
    }
    if (tool == Tool::station) return std::nullopt;
    // A tool accepts --dir too, so "--report lab" and "--report --dir lab" mean the same. Both
    // forms together are refused even when they name one directory.
    if (toolDir && stationDir) return fail(err, "give the directory either after the option or with --dir");
    fs::path dir = toolDir ? *toolDir : stationDir ? *stationDir : fs::path(".");
    if (tool == Tool::check) return runContentCheck(dir, out, err);
    return report(dir, out, err);
}

}  // namespace testoria

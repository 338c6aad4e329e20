#include "app/command_line.h"

#include <optional>
#include <ostream>
#include <string_view>

#include "console/text_files.h"
#include "results/protocol.h"
#include "tools/content_check.h"
#include "tools/protocol_report.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: testoria [--dir DIR] [--work-dir DIR] [--soft-blink] [--bell-only]\n"
    "       testoria --check [DIR]\n"
    "       testoria --report [DIR]\n"
    "       testoria --help | --version\n"
    "\n"
    "Without an option, runs the testing station on the content in the current\n"
    "directory.\n"
    "\n"
    "  --dir DIR       run the station on the content in DIR: CONFIG.QZ, CATALOG.QZ,\n"
    "                  the topic files 11.QZ, 12.QZ, ... and PROTOCOL.QZ\n"
    "  --work-dir DIR  keep the station's working file (the questions drawn) in\n"
    "                  DIR instead of $XDG_RUNTIME_DIR/testoria or /tmp/testoria-UID\n"
    "  --soft-blink    blink the blinking text in the station itself, for a\n"
    "                  terminal that shows no blink\n"
    "  --bell-only     never open the sound device: the station plays no tones and\n"
    "                  rings the terminal's bell for its beep (a station on a server)\n"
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

bool isTool(Action action) {
    return action == Action::check || action == Action::report;
}

// "--option=VALUE" gives VALUE.
std::optional<std::string_view> valueOf(std::string_view arg, std::string_view option) {
    if (arg.size() > option.size() + 1 && arg.starts_with(option) && arg[option.size()] == '=')
        return arg.substr(option.size() + 1);
    return std::nullopt;
}

// The command line read so far: the directory may come after a tool's
// option or with --dir, and only one of the two may be given.
struct Reading {
    int argc;
    const char* const* argv;
    int i = 1;
    CommandLine line;
    std::optional<fs::path> toolDir, stationDir;

    Reading(int count, const char* const* values) : argc(count), argv(values) {}

    // --check [DIR] or --report [DIR], DIR also as "=DIR".
    std::optional<std::string> tool(std::string_view arg, std::string_view option, Action wanted) {
        if (isTool(line.action) && line.action != wanted) return "--check and --report exclude each other";
        if (line.action == wanted) return std::string(arg) + " is given twice";
        line.action = wanted;
        if (auto v = valueOf(arg, option)) {
            toolDir = fs::path(*v);
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            toolDir = fs::path(argv[++i]);
        }
        return std::nullopt;
    }

    // One argument (with its value, where it takes one); the problem, if any.
    std::optional<std::string> option() {
        std::string_view arg = argv[i];
        if (arg == "--check" || valueOf(arg, "--check")) return tool(arg, "--check", Action::check);
        if (arg == "--report" || valueOf(arg, "--report")) return tool(arg, "--report", Action::report);
        if (arg == "--dir") {
            if (i + 1 == argc) return "--dir needs a directory";
            stationDir = fs::path(argv[++i]);
        } else if (auto v = valueOf(arg, "--dir")) {
            stationDir = fs::path(*v);
        } else if (arg == "--work-dir") {
            if (i + 1 == argc) return "--work-dir needs a directory";
            line.workingFolder = fs::path(argv[++i]);
        } else if (auto w = valueOf(arg, "--work-dir")) {
            line.workingFolder = fs::path(*w);
        } else if (arg == "--bell-only") {
            line.bellOnly = true;
        } else if (arg == "--soft-blink") {
            line.softBlink = true;
        } else if (arg.starts_with("-")) {
            return "unknown option: " + std::string(arg);
        } else {
            return "unexpected argument: " + std::string(arg);
        }
        return std::nullopt;
    }
};

}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return CommandLine{Action::help};
        if (arg == "--version") return CommandLine{Action::version};
    }
    Reading r(argc, argv);
    for (; r.i < argc; ++r.i)
        if (auto problem = r.option()) return *problem;
    if (r.toolDir && r.stationDir) return "give the directory either after the option or with --dir";
    CommandLine line = r.line;
    if (r.toolDir) line.directory = *r.toolDir;
    if (r.stationDir) line.directory = *r.stationDir;
    std::error_code ec;
    if (!fs::is_directory(line.directory, ec)) return "no such directory: " + line.directory.string();
    return line;
}

int reportUsageProblem(const std::string& problem, std::ostream& err) {
    err << "testoria: " << problem << " (try 'testoria --help')\n";
    return exitUsage;
}

int runTool(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    switch (commandLine.action) {
        case Action::help:
            out << usage;
            return exitSuccess;
        case Action::version:
            out << "testoria " << TESTORIA_VERSION << "\n";
            return exitSuccess;
        case Action::check:
            return runContentCheck(commandLine.directory, out, err);
        case Action::report:
            return writeProtocolReport(TextFiles(commandLine.directory).resolve(protocolFileName).string(),
                                       out, err);
        case Action::station:
            break;
    }
    return exitUsage;
}

}  // namespace testoria

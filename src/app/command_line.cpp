#include "app/command_line.h"

#include <cctype>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "console/text_files.h"
#include "results/journal_columns.h"
#include "results/protocol.h"
#include "tools/content_check.h"
#include "tools/protocol_report.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

constexpr const char* usage =
    "usage: testoria [--dir DIR] [--work-dir DIR] [--soft-blink] [--bell-only]\n"
    "       testoria --check [DIR]\n"
    "       testoria --report [DIR] [--excel]\n"
    "       testoria --stats [DIR] [--topic T] [--group G] [--since D] [--until D]\n"
    "                [--format text|csv|html] [--excel]\n"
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
    "                  (exit status 1); the group and the faculty come from\n"
    "                  DIR/JOURNAL.CSV where it holds the same test\n"
    "  --stats [DIR]   the statistics of DIR/JOURNAL.CSV: per topic the tests and\n"
    "                  their final ratings, per question its facility and\n"
    "                  discrimination and how often each answer was marked,\n"
    "                  flags for questions to look at, per group the mean\n"
    "  --topic T       only topic T (its file's name, 11 or 11.QZ)\n"
    "  --group G       only group G, as the students typed it\n"
    "  --since D, --until D\n"
    "                  only tests from or up to D (YYYY-MM-DD, or YYYY-MM-DDTHH:MM)\n"
    "  --format F      text (a table, the default), csv or html (one page)\n"
    "  --excel         CSV for a double-click in Excel or LibreOffice under a\n"
    "                  Russian locale: a byte-order mark, ';' between fields and\n"
    "                  ',' in decimals\n"
    "  --help          show this help\n"
    "  --version       show the version\n"
    "\n"
    "Exit status 2: a wrong command line, or a directory that cannot be read.\n";

bool isTool(Action action) {
    return action == Action::check || action == Action::report || action == Action::stats;
}

const char* optionName(Action action) {
    switch (action) {
        case Action::check:
            return "--check";
        case Action::report:
            return "--report";
        case Action::stats:
            return "--stats";
        default:
            return "";
    }
}

// YYYY-MM-DD, optionally followed by THH:MM or THH:MM:SS.
bool isDateOrTime(std::string_view s) {
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    if (s.size() != 10 && s.size() != 16 && s.size() != 19) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char want = shape[i];
        if (want == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != want) return false;
    }
    return true;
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
    std::vector<std::string> statsOptions;  // those given, each of which needs --stats
    bool formatGiven = false;

    Reading(int count, const char* const* values) : argc(count), argv(values) {}

    // --check [DIR], --report [DIR] or --stats [DIR], DIR also as "=DIR".
    std::optional<std::string> tool(std::string_view arg, std::string_view option, Action wanted) {
        if (isTool(line.action) && line.action != wanted)
            return std::string(optionName(line.action)) + " and " + optionName(wanted) +
                   " exclude each other";
        if (line.action == wanted) return std::string(arg) + " is given twice";
        line.action = wanted;
        if (auto v = valueOf(arg, option)) {
            toolDir = fs::path(*v);
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            toolDir = fs::path(argv[++i]);
        }
        return std::nullopt;
    }

    // The value of an option that needs one: "--name=VALUE" or "--name VALUE".
    std::optional<std::string_view> needed(std::string_view arg, std::string_view option) {
        if (auto v = valueOf(arg, option)) return v;
        if (arg == option && i + 1 < argc) return std::string_view(argv[++i]);
        return std::nullopt;
    }

    // --topic, --group, --since, --until.
    std::optional<std::string> filter(std::string_view arg) {
        const std::string option(arg.substr(0, arg.find('=')));
        auto v = needed(arg, option);
        if (!v || v->empty()) return option + " needs a value";
        statsOptions.push_back(option);
        if ((option == "--since" || option == "--until") && !isDateOrTime(*v))
            return option + " needs a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM[:SS], not " +
                   std::string(*v);
        StatsFilter& f = line.statsFilter;
        (option == "--topic"   ? f.topic
         : option == "--group" ? f.group
         : option == "--since" ? f.since
                               : f.until) = *v;
        return std::nullopt;
    }

    std::optional<std::string> format(std::string_view arg) {
        auto v = needed(arg, "--format");
        if (v == "text")
            line.statsFormat = StatsFormat::text;
        else if (v == "csv")
            line.statsFormat = StatsFormat::csv;
        else if (v == "html")
            line.statsFormat = StatsFormat::html;
        else
            return "--format needs text, csv or html" + (v ? ", not " + std::string(*v) : std::string());
        formatGiven = true;
        statsOptions.emplace_back("--format");
        return std::nullopt;
    }

    // One argument (with its value, where it takes one); the problem, if any.
    std::optional<std::string> option() {
        std::string_view arg = argv[i];
        auto named = [&](std::string_view option) { return arg == option || valueOf(arg, option); };
        for (Action a : {Action::check, Action::report, Action::stats})
            if (named(optionName(a))) return tool(arg, optionName(a), a);
        for (const char* f : {"--topic", "--group", "--since", "--until"})
            if (named(f)) return filter(arg);
        if (named("--format")) return format(arg);
        if (arg == "--excel") {
            line.excel = true;
        } else if (arg == "--dir") {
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

    // The options that go only with another one.
    std::optional<std::string> companions() {
        if (!statsOptions.empty() && line.action != Action::stats)
            return statsOptions.front() + " goes with --stats";
        if (line.excel && line.action != Action::report && line.action != Action::stats)
            return "--excel goes with --report or --stats";
        if (line.excel && line.action == Action::stats) {
            if (formatGiven && line.statsFormat != StatsFormat::csv)
                return "--excel makes CSV: no other --format";
            line.statsFormat = StatsFormat::csv;
        }
        return std::nullopt;
    }
};

}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            CommandLine line;
            line.action = arg == "--version" ? Action::version : Action::help;
            return line;
        }
    }
    Reading r(argc, argv);
    for (; r.i < argc; ++r.i)
        if (auto problem = r.option()) return *problem;
    if (r.toolDir && r.stationDir) return "give the directory either after the option or with --dir";
    if (auto problem = r.companions()) return *problem;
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
        case Action::report: {
            const TextFiles files(commandLine.directory);
            return writeProtocolReport(files.resolve(protocolFileName).string(), out, err,
                                       files.resolve(journalFileName),
                                       commandLine.excel ? excelCsv : plainCsv);
        }
        case Action::stats: {
            StatsRequest request;
            request.directory = commandLine.directory;
            request.filter = commandLine.statsFilter;
            request.format = commandLine.statsFormat;
            request.csvStyle = commandLine.excel ? excelCsv : plainCsv;
            return runStatistics(request, out, err);
        }
        case Action::station:
            break;
    }
    return exitUsage;
}

}  // namespace testoria

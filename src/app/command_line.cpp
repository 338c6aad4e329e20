#include "app/command_line.h"

#include <algorithm>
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
#include "tools/question_banks.h"
#include "tools/translate.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

// The synopsis is the command's own syntax and stays as it is; the rest of
// the help is in the teacher's language, each description wrapped to fit.
constexpr const char* synopsis =
    "usage: testoria [--dir DIR] [--work-dir DIR] [--soft-blink] [--bell-only]\n"
    "       testoria --check [DIR]\n"
    "       testoria --report [DIR] [--excel]\n"
    "       testoria --stats [DIR] [--topic T] [--group G] [--since D] [--until D]\n"
    "                [--format text|csv|html] [--excel]\n"
    "       testoria --import gift|aiken FILE [--out TOPIC] [--title TITLE]\n"
    "       testoria --export gift TOPIC [--out FILE]\n"
    "       testoria --help | --version\n";

struct OptionHelp {
    const char* option;
    const char* description;
};

const OptionHelp optionHelp[] = {
    {"--dir DIR", trMark("run the station on the content in DIR: CONFIG.QZ, CATALOG.QZ, the topic files "
                         "11.QZ, 12.QZ, ... and PROTOCOL.QZ")},
    {"--work-dir DIR", trMark("keep the station's working file (the questions drawn) in DIR instead of "
                              "$XDG_RUNTIME_DIR/testoria or /tmp/testoria-UID")},
    {"--soft-blink",
     trMark("blink the blinking text in the station itself, for a terminal that shows no blink")},
    {"--bell-only", trMark("never open the sound device: the station plays no tones and rings the terminal's "
                           "bell for its beep (a station on a server)")},
    {"--check [DIR]", trMark("check the content in DIR (default: the current directory) without changing "
                             "it: one line for each problem, as FILE:LINE: error|warning: what is wrong, "
                             "then a summary; exit status 0 without errors, 1 with errors")},
    {"--report [DIR]",
     trMark("write DIR/PROTOCOL.QZ to standard output as CSV in UTF-8; lines that are not "
            "results are named on standard error (exit status 1); the group and the faculty "
            "come from DIR/JOURNAL.CSV where it holds the same test")},
    {"--stats [DIR]",
     trMark("the statistics of DIR/JOURNAL.CSV: per topic the tests and their final ratings, "
            "per question its facility and discrimination and how often each answer was "
            "marked, flags for questions to look at, per group the mean")},
    {"--topic T", trMark("only topic T (its file's name, 11 or 11.QZ)")},
    {"--group G", trMark("only group G, as the students typed it")},
    {"--since D, --until D", trMark("only tests from or up to D (YYYY-MM-DD, or YYYY-MM-DDTHH:MM)")},
    {"--format F", trMark("text (a table, the default), csv or html (one page)")},
    {"--excel", trMark("CSV for a double-click in Excel or LibreOffice under a Russian locale: a byte-order "
                       "mark, ';' between fields and ',' in decimals")},
    {"--import gift|aiken FILE",
     trMark(
         "make a topic file in code page 866 from a question bank of a learning platform, in Moodle's GIFT "
         "or Aiken format (UTF-8): multiple choice and multiple response questions are taken; other kinds, "
         "and what cannot be carried over, are named on standard error")},
    {"--title TITLE", trMark("the title of the topic made by --import (default: the GIFT category, else the "
                             "file's name)")},
    {"--export gift TOPIC", trMark("write the questions of a topic file (such as DIR/11.QZ) in Moodle's GIFT "
                                   "format, for a learning platform: every wording a student may see becomes "
                                   "a question of its own")},
    {"--out FILE", trMark("write what --import or --export makes to FILE instead of standard output")},
    {"--help", trMark("show this help")},
    {"--version", trMark("show the version")},
};

constexpr std::size_t helpWidth = 79;
constexpr std::size_t optionColumn = 18;

// Counts characters, not bytes: the translations are UTF-8.
std::size_t shownLength(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `text` wrapped at blanks into lines of at most `width` characters, each
// after `indent` blanks but the first, which follows `lead`.
std::string wrapped(std::string_view lead, std::string_view text, std::size_t indent, std::size_t width) {
    std::string out(lead);
    std::size_t column = shownLength(lead);
    bool lineStart = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        if (!lineStart && column + 1 + shownLength(word) > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += shownLength(word);
        lineStart = false;
    }
    return out + "\n";
}

std::string helpText() {
    std::string text = synopsis;
    text += "\n" + wrapped("",
                           tr("Without an option, runs the testing station on the content in the current "
                              "directory."),
                           0, helpWidth);
    text += "\n";
    for (const auto& [option, description] : optionHelp) {
        std::string lead = "  " + std::string(option);
        if (lead.size() + 1 >= optionColumn) {
            text += lead + "\n";
            lead.clear();
        }
        lead.resize(optionColumn, ' ');
        text += wrapped(lead, tr(description), optionColumn, helpWidth);
    }
    text += "\n" + wrapped("", tr("Exit status 2: a wrong command line, or a directory that cannot be read."),
                           0, helpWidth);
    return text;
}

bool isBank(Action action) {
    return action == Action::importBank || action == Action::exportBank;
}

const char* optionName(Action action) {
    switch (action) {
        case Action::check:
            return "--check";
        case Action::report:
            return "--report";
        case Action::stats:
            return "--stats";
        case Action::importBank:
            return "--import";
        case Action::exportBank:
            return "--export";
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
    std::optional<std::string_view> outOption, titleOption;

    Reading(int count, const char* const* values) : argc(count), argv(values) {}

    // The action of an option, unless one is chosen already.
    std::optional<std::string> choose(Action wanted) {
        if (line.action == wanted) return trf("{1} is given twice", optionName(wanted));
        if (line.action != Action::station)
            return trf("{1} and {2} exclude each other", optionName(line.action), optionName(wanted));
        line.action = wanted;
        return std::nullopt;
    }

    // --check [DIR], --report [DIR] or --stats [DIR], DIR also as "=DIR".
    std::optional<std::string> tool(std::string_view arg, std::string_view option, Action wanted) {
        if (auto problem = choose(wanted)) return problem;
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
        if (!v || v->empty()) return trf("{1} needs a value", option);
        statsOptions.push_back(option);
        if ((option == "--since" || option == "--until") && !isDateOrTime(*v))
            return trf("{1} needs a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM[:SS], not {2}", option, *v);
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
            return v ? trf("--format needs text, csv or html, not {1}", *v)
                     : tr("--format needs text, csv or html");
        formatGiven = true;
        statsOptions.emplace_back("--format");
        return std::nullopt;
    }

    // --import gift|aiken FILE or --export gift FILE.
    std::optional<std::string> bank(Action wanted) {
        bool import = wanted == Action::importBank;
        if (auto problem = choose(wanted)) return problem;
        if (i + 2 >= argc)
            return import ? tr("--import needs a format (gift or aiken) and a file")
                          : tr("--export needs a format (gift) and a topic file");
        std::string_view format = argv[++i];
        if (format == "gift") {
            line.bankFormat = BankFormat::gift;
        } else if (format == "aiken" && import) {
            line.bankFormat = BankFormat::aiken;
        } else {
            return import ? trf("unknown question bank format: {1} (gift or aiken)", format)
                          : trf("unknown question bank format: {1} (--export writes gift)", format);
        }
        line.bankFile = fs::path(argv[++i]);
        return std::nullopt;
    }

    // --out FILE or --title TITLE, also as "=VALUE".
    std::optional<std::string> value(std::string_view arg, std::string_view option,
                                     std::optional<std::string_view>& given) {
        if (given) return trf("{1} is given twice", option);
        given = needed(arg, option);
        if (!given) return trf("{1} needs a value", option);
        return std::nullopt;
    }

    // The options of --import and --export; nothing when `arg` is none of them.
    std::optional<std::optional<std::string>> bankOption(std::string_view arg) {
        if (arg == "--import") return bank(Action::importBank);
        if (arg == "--export") return bank(Action::exportBank);
        if (arg == "--out" || valueOf(arg, "--out")) return value(arg, "--out", outOption);
        if (arg == "--title" || valueOf(arg, "--title")) return value(arg, "--title", titleOption);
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
        if (auto handled = bankOption(arg)) return *handled;
        if (arg == "--excel") {
            line.excel = true;
        } else if (arg == "--dir") {
            if (i + 1 == argc) return tr("--dir needs a directory");
            stationDir = fs::path(argv[++i]);
        } else if (auto v = valueOf(arg, "--dir")) {
            stationDir = fs::path(*v);
        } else if (arg == "--work-dir") {
            if (i + 1 == argc) return tr("--work-dir needs a directory");
            line.workingFolder = fs::path(argv[++i]);
        } else if (auto w = valueOf(arg, "--work-dir")) {
            line.workingFolder = fs::path(*w);
        } else if (arg == "--bell-only") {
            line.bellOnly = true;
        } else if (arg == "--soft-blink") {
            line.softBlink = true;
        } else if (arg.starts_with("-")) {
            return trf("unknown option: {1}", arg);
        } else {
            return trf("unexpected argument: {1}", arg);
        }
        return std::nullopt;
    }

    // The options that go only with another one.
    std::optional<std::string> companions() {
        if (!statsOptions.empty() && line.action != Action::stats)
            return trf("{1} goes with --stats", statsOptions.front());
        if (line.excel && line.action != Action::report && line.action != Action::stats)
            return tr("--excel goes with --report or --stats");
        if (line.excel && line.action == Action::stats) {
            if (formatGiven && line.statsFormat != StatsFormat::csv)
                return tr("--excel makes CSV: no other --format");
            line.statsFormat = StatsFormat::csv;
        }
        if (outOption && !isBank(line.action)) return tr("--out goes with --import or --export");
        if (titleOption && line.action != Action::importBank) return tr("--title goes with --import");
        if (isBank(line.action) && (stationDir || line.softBlink))
            return trf("{1} takes neither --dir nor --soft-blink", optionName(line.action));
        if (outOption) line.output = fs::path(*outOption);
        if (titleOption) line.title = std::string(*titleOption);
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
    if (r.toolDir && r.stationDir) return tr("give the directory either after the option or with --dir");
    if (auto problem = r.companions()) return *problem;
    CommandLine line = r.line;
    if (r.toolDir) line.directory = *r.toolDir;
    if (r.stationDir) line.directory = *r.stationDir;
    std::error_code ec;
    if (!fs::is_directory(line.directory, ec)) return trf("no such directory: {1}", line.directory.string());
    return line;
}

int reportUsageProblem(const std::string& problem, std::ostream& err) {
    err << "testoria: " << problem << " " << tr("(try 'testoria --help')") << "\n";
    return exitUsage;
}

int runTool(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    switch (commandLine.action) {
        case Action::help:
            out << helpText();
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
        case Action::importBank:
            return runImport(
                {commandLine.bankFormat, commandLine.bankFile, commandLine.output, commandLine.title}, out,
                err);
        case Action::exportBank:
            return runExport({commandLine.bankFile, commandLine.output}, out, err);
        case Action::station:
            break;
    }
    return exitUsage;
}

}  // namespace testoria

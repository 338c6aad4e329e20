#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "app/help_text.h"
#include "banks/question_banks.h"
#include "check/content_check.h"
#include "console/text_files.h"
#include "messages/translate.h"
#include "report/kept_records_note.h"
#include "report/protocol_report.h"
#include "results/journal_columns.h"
#include "results/protocol.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

using Problem = std::optional<std::string>;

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
        case Action::watch:
            return "--watch";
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

// The command line read so far. The options set what they name; the
// arguments that are not options (the folder, or the bank's file) are kept
// in order and placed once every option is read.
struct Reading {
    CommandLine line;
    std::optional<fs::path> toolDir, stationDir;
    std::vector<std::string> operands;
    std::vector<std::string> statsOptions;  // those given, each of which needs --stats
    bool formatGiven = false, helpWanted = false, versionWanted = false;
    std::optional<std::string> outOption, titleOption;

    // The action of an option, unless one is chosen already.
    Problem choose(Action wanted) {
        if (line.action == wanted) return trf("{1} is given twice", optionName(wanted));
        if (line.action != Action::station)
            return trf("{1} and {2} exclude each other", optionName(line.action), optionName(wanted));
        line.action = wanted;
        return std::nullopt;
    }
};

// One row of the option table: the long name, whether it takes a value
// (no_argument, required_argument, or optional_argument for "--name=VALUE"
// only), what it does with the value, and what is said when a value it needs
// is missing. A new option is one more row here and one in the help.
struct OptionRule {
    const char* name;
    int argument;
    Problem (*apply)(Reading& r, const char* name, std::optional<std::string_view> value);
    const char* missingValue = nullptr;  // with {1} for the name; "{1} needs a value" when not given
};

// --check [DIR], --report [DIR], --stats [DIR] and --watch [DIR]; DIR as "=DIR" or as an
// argument of its own anywhere on the line.
Problem tool(Reading& r, Action wanted, std::optional<std::string_view> value) {
    if (auto problem = r.choose(wanted)) return problem;
    if (value) r.toolDir = fs::path(*value);
    return std::nullopt;
}

// --topic, --group, --since, --until.
Problem filter(Reading& r, const char* name, std::optional<std::string_view> value) {
    const std::string_view option = name;
    if (!value || value->empty()) return trf("{1} needs a value", option);
    r.statsOptions.emplace_back(option);
    if ((option == "--since" || option == "--until") && !isDateOrTime(*value))
        return trf("{1} needs a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM[:SS], not {2}", option, *value);
    StatsFilter& f = r.line.statsFilter;
    (option == "--topic"   ? f.topic
     : option == "--group" ? f.group
     : option == "--since" ? f.since
                           : f.until) = *value;
    return std::nullopt;
}

Problem format(Reading& r, const char*, std::optional<std::string_view> value) {
    if (value == "text")
        r.line.statsFormat = StatsFormat::text;
    else if (value == "csv")
        r.line.statsFormat = StatsFormat::csv;
    else if (value == "html")
        r.line.statsFormat = StatsFormat::html;
    else
        return trf("--format needs text, csv or html, not {1}", value.value_or(""));
    r.formatGiven = true;
    r.statsOptions.emplace_back("--format");
    return std::nullopt;
}

// --import gift|aiken|xml and --export gift|xml; the file is the argument
// that is not an option.
Problem bank(Reading& r, Action wanted, std::string_view format) {
    bool import = wanted == Action::importBank;
    if (auto problem = r.choose(wanted)) return problem;
    if (format == "gift") {
        r.line.bankFormat = BankFormat::gift;
    } else if (format == "xml") {
        r.line.bankFormat = BankFormat::xml;
    } else if (format == "aiken" && import) {
        r.line.bankFormat = BankFormat::aiken;
    } else {
        return import ? trf("unknown question bank format: {1} (gift, aiken or xml)", format)
                      : trf("unknown question bank format: {1} (--export writes gift or xml)", format);
    }
    return std::nullopt;
}

// --out FILE and --title TITLE: once each.
Problem once(std::optional<std::string>& given, const char* name, std::optional<std::string_view> value) {
    if (given) return trf("{1} is given twice", name);
    given = std::string(value.value_or(""));
    return std::nullopt;
}

const OptionRule optionRules[] = {
    {"dir", required_argument,
     [](Reading& r, const char*, auto value) -> Problem {
         r.stationDir = fs::path(*value);
         return std::nullopt;
     },
     trMark("--dir needs a directory")},
    {"work-dir", required_argument,
     [](Reading& r, const char*, auto value) -> Problem {
         r.line.workingFolder = fs::path(*value);
         return std::nullopt;
     },
     trMark("--work-dir needs a directory")},
    {"soft-blink", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.line.softBlink = true;
         return std::nullopt;
     }},
    {"bell-only", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.line.bellOnly = true;
         return std::nullopt;
     }},
    {"check", optional_argument,
     [](Reading& r, const char*, auto value) { return tool(r, Action::check, value); }},
    {"report", optional_argument,
     [](Reading& r, const char*, auto value) { return tool(r, Action::report, value); }},
    {"stats", optional_argument,
     [](Reading& r, const char*, auto value) { return tool(r, Action::stats, value); }},
    {"watch", optional_argument,
     [](Reading& r, const char*, auto value) { return tool(r, Action::watch, value); }},
    {"topic", required_argument, filter},
    {"group", required_argument, filter},
    {"since", required_argument, filter},
    {"until", required_argument, filter},
    {"first-attempt", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.statsOptions.emplace_back("--first-attempt");
         r.line.statsFilter.firstAttemptOnly = true;
         return std::nullopt;
     }},
    {"format", required_argument, format, trMark("--format needs text, csv or html")},
    {"grades", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.statsOptions.emplace_back("--grades");
         r.line.grades = true;
         return std::nullopt;
     }},
    {"excel", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.line.excel = true;
         return std::nullopt;
     }},
    {"import", required_argument,
     [](Reading& r, const char*, auto value) { return bank(r, Action::importBank, *value); },
     trMark("--import needs a format (gift, aiken or xml) and a file")},
    {"export", required_argument,
     [](Reading& r, const char*, auto value) { return bank(r, Action::exportBank, *value); },
     trMark("--export needs a format (gift or xml) and a topic file")},
    {"split", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.line.split = true;
         return std::nullopt;
     }},
    {"force", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.line.force = true;
         return std::nullopt;
     }},
    {"out", required_argument,
     [](Reading& r, const char* name, auto value) { return once(r.outOption, name, value); }},
    {"title", required_argument,
     [](Reading& r, const char* name, auto value) { return once(r.titleOption, name, value); }},
    {"help", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.helpWanted = true;
         return std::nullopt;
     }},
    {"version", no_argument,
     [](Reading& r, const char*, auto) -> Problem {
         r.versionWanted = true;
         return std::nullopt;
     }},
};

constexpr int firstRuleCode = 256;  // getopt's codes of the long options, past every short one
constexpr std::size_t ruleCount = std::size(optionRules);

const OptionRule* ruleOf(int code) {
    if (code < firstRuleCode || code >= firstRuleCode + static_cast<int>(ruleCount)) return nullptr;
    return &optionRules[code - firstRuleCode];
}

// "--name" of a rule.
std::string longName(const OptionRule& rule) {
    return std::string("--") + rule.name;
}

// The problem with an argument that getopt refused: an option it does not
// know, a prefix of more than one, or a value given to one that takes none.
std::string refused(std::string_view arg, int code) {
    if (const OptionRule* rule = ruleOf(code)) return trf("{1} takes no value", longName(*rule));
    if (!arg.starts_with("--")) return trf("unknown option: {1}", std::string("-") + static_cast<char>(code));
    std::string_view given =
        arg.substr(2, arg.find('=') == std::string_view::npos ? arg.npos : arg.find('=') - 2);
    std::string candidates;
    for (const auto& rule : optionRules) {
        if (!std::string_view(rule.name).starts_with(given)) continue;
        candidates += (candidates.empty() ? "" : ", ") + longName(rule);
    }
    if (candidates.find(',') != std::string::npos)
        return trf("{1} could be any of {2}", std::string("--") + std::string(given), candidates);
    return trf("unknown option: {1}", std::string("--") + std::string(given));
}

// The arguments that are not options: the folder of a tool or the station,
// or the question bank's file.
Problem placeOperands(Reading& r) {
    std::span<const std::string> rest = r.operands;
    if (isBank(r.line.action)) {
        if (rest.empty())
            return r.line.action == Action::importBank
                       ? tr("--import needs a format (gift, aiken or xml) and a file")
                       : tr("--export needs a format (gift or xml) and a topic file");
        r.line.bankFile = fs::path(rest.front());
        rest = rest.subspan(1);
    } else if (!rest.empty() && !r.toolDir) {
        r.toolDir = fs::path(rest.front());
        rest = rest.subspan(1);
    }
    if (!rest.empty()) return trf("unexpected argument: {1}", rest.front());
    return std::nullopt;
}

// The options of the statistics (--watch takes --since and --group), and
// the CSV that --excel and --grades make.
Problem statsCompanions(Reading& r) {
    CommandLine& line = r.line;
    if (line.action == Action::watch) {
        for (const std::string& option : r.statsOptions)
            if (option != "--since" && option != "--group") return trf("{1} goes with --stats", option);
    } else if (!r.statsOptions.empty() && line.action != Action::stats) {
        return trf("{1} goes with --stats", r.statsOptions.front());
    }
    if (line.excel && line.action != Action::report && line.action != Action::stats)
        return tr("--excel goes with --report or --stats");
    const bool csvOnly = line.grades || (line.excel && line.action == Action::stats);
    if (csvOnly && r.formatGiven && line.statsFormat != StatsFormat::csv)
        return line.grades ? tr("--grades makes CSV: no other --format")
                           : tr("--excel makes CSV: no other --format");
    if (csvOnly) line.statsFormat = StatsFormat::csv;
    return std::nullopt;
}

// The options that go only with another one.
Problem companions(Reading& r) {
    CommandLine& line = r.line;
    if (auto problem = statsCompanions(r)) return problem;
    if (r.outOption && !isBank(line.action)) return tr("--out goes with --import or --export");
    if (r.titleOption && line.action != Action::importBank) return tr("--title goes with --import");
    if (line.split && line.action != Action::importBank) return tr("--split goes with --import");
    if (line.force && !isBank(line.action)) return tr("--force goes with --import or --export");
    if (isBank(line.action) && (r.stationDir || line.softBlink))
        return trf("{1} takes neither --dir nor --soft-blink", optionName(line.action));
    // "--out -" is standard output, as no --out is.
    if (r.outOption && *r.outOption != "-") line.output = fs::path(*r.outOption);
    if (r.titleOption) line.title = *r.titleOption;
    return std::nullopt;
}

// Every argument through getopt_long, in GNU's forms: "--name VALUE",
// "--name=VALUE", a unique prefix of a name, "--" before arguments that are
// not options, and those anywhere on the line. The first problem is kept, the
// rest still read, so that --help and --version are seen wherever they are.
Problem readArguments(Reading& r, int argc, const char* const* argv) {
    static std::vector<option> longOptions = [] {
        std::vector<option> options;
        for (std::size_t i = 0; i < ruleCount; ++i)
            options.push_back(
                {optionRules[i].name, optionRules[i].argument, nullptr, firstRuleCode + static_cast<int>(i)});
        options.push_back({nullptr, 0, nullptr, 0});
        return options;
    }();
    // getopt_long only reorders the pointers, and only when told to; in the
    // order kept here ("-") it hands each other argument over as code 1.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    Problem first;
    auto keep = [&](Problem problem) {
        if (problem && !first) first = std::move(problem);
    };
    ::optind = 0;  // a fresh start, also for a second command line in one process
    ::opterr = 0;
    for (;;) {
        const int before = std::max(::optind, 1);  // the argument this call starts in
        const int code = ::getopt_long(argc, args.data(), "-:h", longOptions.data(), nullptr);
        if (code == -1) break;
        const std::string_view arg = before < argc ? argv[before] : "";
        if (code == 1) {
            r.operands.emplace_back(::optarg);
        } else if (code == 'h') {
            r.helpWanted = true;
        } else if (const OptionRule* rule = ruleOf(code)) {
            std::optional<std::string_view> value;
            if (::optarg) value = std::string_view(::optarg);
            keep(rule->apply(r, longName(*rule).c_str(), value));
        } else if (code == ':') {
            const OptionRule* wanting = ruleOf(::optopt);
            keep(wanting && wanting->missingValue
                     ? tr(wanting->missingValue)
                     : trf("{1} needs a value", wanting ? longName(*wanting) : std::string(arg)));
        } else {
            keep(refused(arg, ::optopt));
        }
    }
    for (int i = ::optind; i < argc; ++i) r.operands.emplace_back(argv[i]);  // after "--"
    return first;
}

}  // namespace

std::variant<CommandLine, std::string> parseCommandLine(int argc, const char* const* argv) {
    Reading r;
    Problem problem = readArguments(r, argc, argv);
    if (r.helpWanted || r.versionWanted) {
        CommandLine line;
        line.action = r.helpWanted ? Action::help : Action::version;
        return line;
    }
    if (problem) return *problem;
    if (auto p = placeOperands(r)) return *p;
    if (r.toolDir && r.stationDir) return tr("give the directory only once: as an argument or with --dir");
    if (auto p = companions(r)) return *p;
    CommandLine line = r.line;
    if (r.toolDir) line.directory = *r.toolDir;
    if (r.stationDir) line.directory = *r.stationDir;
    if (isBank(line.action)) return line;
    std::error_code ec;
    if (!fs::is_directory(line.directory, ec)) return trf("no such directory: {1}", line.directory.string());
    return line;
}

int reportUsageProblem(const std::string& problem, std::ostream& err) {
    err << "testoria: " << problem << " " << tr("(try 'testoria --help')") << "\n";
    return exitUsage;
}

int runTool(const CommandLine& commandLine, std::ostream& out, std::ostream& err, std::istream& in,
            const std::filesystem::path& scratch) {
    switch (commandLine.action) {
        case Action::help:
            out << helpText();
            return exitSuccess;
        case Action::version:
            out << "testoria " << TESTORIA_VERSION << "\n";
            return exitSuccess;
        case Action::check:
            return runContentCheck(commandLine.directory, out, err, scratch);
        case Action::report: {
            const TextFiles files(commandLine.directory);
            const int status =
                writeProtocolReport(files.resolve(protocolFileName).string(), out, err,
                                    files.resolve(journalFileName), commandLine.excel ? excelCsv : plainCsv);
            noteKeptRecords(files.resolve(protocolFileName), err);
            return status;
        }
        case Action::stats: {
            StatsRequest request;
            request.directory = commandLine.directory;
            request.filter = commandLine.statsFilter;
            request.format = commandLine.statsFormat;
            request.csvStyle = commandLine.excel ? excelCsv : plainCsv;
            request.testTable = commandLine.grades;
            const int status = runStatistics(request, out, err);
            noteKeptRecords(TextFiles(commandLine.directory).resolve(journalFileName), err);
            return status;
        }
        case Action::importBank: {
            BankImport request{commandLine.bankFormat, commandLine.bankFile, commandLine.output,
                               commandLine.title,      commandLine.split,    commandLine.force};
            if (commandLine.bankFile == "-") request.standardInput = &in;
            return runImport(request, out, err);
        }
        case Action::exportBank: {
            BankExport request{commandLine.bankFormat, commandLine.bankFile, commandLine.output,
                               commandLine.force};
            if (commandLine.bankFile == "-") request.standardInput = &in;
            return runExport(request, out, err);
        }
        case Action::station:
        case Action::watch:
            break;
    }
    return exitUsage;
}

}  // namespace testoria

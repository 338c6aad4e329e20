// testoria: the classroom testing station on a text terminal.
//
//   testoria [--dir DIR] [--soft-blink]
//   testoria --check [DIR] | --report [DIR] | --help | --version
//
// --dir DIR     the content directory (CONFIG.QZ, CATALOG.QZ, the topic files,
//               PROTOCOL.QZ); the current directory when not given.
// --soft-blink  blinking text is blinked by the station itself, for terminals
//               that show no blink.
// The other options run the teachers' and supervisors' tools (tools/).
//
// Exit status: 0 when the station ends, also when it is told to end by
// SIGTERM, SIGHUP or SIGINT (the visit is dropped, the terminal put back);
// 1 when it stops on an error, reported on standard error; 2 for a wrong
// command line.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal/terminal_platform.h"
#include "console/terminal/termination.h"
#include "main/run_station.h"
#include "state/cp866.h"
#include "state/station.h"
#include "state/station_error.h"
#include "tools/command_line.h"

namespace {

using namespace testoria;
namespace fs = std::filesystem;

constexpr int exitError = 1;
constexpr int exitUsage = 2;
constexpr const char* usage = "usage: testoria [--dir DIR] [--soft-blink]\n";

struct Options {
    fs::path contentDirectory = ".";
    BlinkMode blink = BlinkMode::terminal;
};

// False, with the problem reported, for a command line the station cannot use.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--dir" || arg.starts_with("--dir=")) {
            if (arg == "--dir" && i + 1 == argc) {
                std::fprintf(stderr, "testoria: --dir needs a directory\n%s", usage);
                return false;
            }
            options.contentDirectory = arg == "--dir" ? fs::path(argv[++i]) : fs::path(arg.substr(6));
            std::error_code ec;
            if (!fs::is_directory(options.contentDirectory, ec)) {
                std::fprintf(stderr, "testoria: no such directory: %s\n", options.contentDirectory.c_str());
                return false;
            }
        } else if (arg == "--soft-blink") {
            options.blink = BlinkMode::software;
        } else {
            std::fprintf(stderr, "testoria: unknown argument: %s\n%s", argv[i], usage);
            return false;
        }
    }
    return true;
}

void reportStationError(const StationError& e) {
    std::fprintf(stderr, "testoria stopped on an error.\n");
    std::fprintf(stderr, "  What:  %s\n", cp866ToUtf8(e.description()).c_str());
    if (!e.file().empty()) std::fprintf(stderr, "  File:  %s\n", cp866ToUtf8(e.file()).c_str());
    if (e.line() > 0) std::fprintf(stderr, "  Line:  %ld\n", e.line());
    std::fprintf(stderr, "  Error: %d\n", e.number());
}

}  // namespace

int main(int argc, char** argv) {
    // The tools run without the terminal.
    if (auto status = runCommandLineTool(argc, argv, std::cout, std::cerr)) return *status;
    Options options;
    if (!parseOptions(argc, argv, options)) return exitUsage;
    // Objects go in this order so that the terminal is put back (the
    // platform destroyed) before any report is printed.
    try {
        TerminalPlatform platform(options.blink);
        Console console(platform, options.contentDirectory);
        Station st(console);
        try {
            runStation(st);
        } catch (const TerminationRequested&) {
            stopStation(st);
        }
        return 0;
    } catch (const TerminationRequested&) {
        return 0;  // told again while stopping
    } catch (const StationError& e) {
        reportStationError(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testoria: %s\n", e.what());
    }
    return exitError;
}

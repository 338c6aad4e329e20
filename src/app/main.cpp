// testoria: the classroom testing station on a text terminal.
//
// The command line and its exit statuses: app/command_line.h.
//
// Exit status: 0 when the station ends, also when it is told to end by
// SIGTERM, SIGHUP or SIGINT (the visit is dropped, the terminal put back);
// 1 when it stops on an error, reported on standard error; 2 for a wrong
// command line.

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <variant>

#include "app/command_line.h"
#include "console/console.h"
#include "console/terminal/terminal_platform.h"
#include "console/terminal/termination.h"
#include "content/working_file.h"
#include "main/run_station.h"
#include "state/station.h"
#include "text/cp866.h"
#include "text/station_error.h"

namespace {

using namespace testoria;

void reportStationError(const StationError& e) {
    std::fprintf(stderr, "testoria stopped on an error.\n");
    std::fprintf(stderr, "  What:  %s\n", cp866ToUtf8(e.description()).c_str());
    if (!e.file().empty()) std::fprintf(stderr, "  File:  %s\n", cp866ToUtf8(e.file()).c_str());
    if (e.line() > 0) std::fprintf(stderr, "  Line:  %ld\n", e.line());
    std::fprintf(stderr, "  Error: %d\n", e.number());
}

// Objects go in this order so that the terminal is put back (the platform
// destroyed) before any report is printed.
int runStationOnTerminal(const CommandLine& options) {
    TerminalPlatform platform(options.softBlink ? BlinkMode::software : BlinkMode::terminal);
    Console console(platform, options.directory);
    Station st(console);
    // The one working file of this user's stations, removed by the handlers
    // of the signals that end the program.
    setFileToRemoveOnCrash(workingFilePath().string());
    try {
        runStation(st);
    } catch (const TerminationRequested&) {
        stopStation(st);
    }
    return exitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        auto parsed = parseCommandLine(argc, argv);
        if (auto* problem = std::get_if<std::string>(&parsed)) return reportUsageProblem(*problem, std::cerr);
        const auto& options = std::get<CommandLine>(parsed);
        // The tools run without the terminal.
        if (options.action != Action::station) return runTool(options, std::cout, std::cerr);
        return runStationOnTerminal(options);
    } catch (const TerminationRequested&) {
        return exitSuccess;  // told again while stopping
    } catch (const StationError& e) {
        reportStationError(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testoria: %s\n", e.what());
    }
    return exitError;
}

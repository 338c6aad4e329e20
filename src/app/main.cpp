// testoria: the classroom testing station on a text terminal.
//
// The command line: app/command_line.h; the exit statuses: text/exit_status.h.
//
// Exit status: 0 when the station ends, also when it is told to end by
// SIGTERM, SIGHUP or SIGINT (the visit is dropped, the terminal put back);
// 1 when it stops on an error, reported on standard error; 2 for a wrong
// command line.
//
// Installed set-group-ID (console/group_access.h), the station holds the
// group only for the content folder's files and its working files, and the
// teacher tools give it up at once: they run with the user's own rights.

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/catalog_location.h"
#include "app/command_line.h"
#include "app/group_start.h"
#include "check/scratch_guard.h"
#include "console/console.h"
#include "console/group_access.h"
#include "console/terminal/terminal_platform.h"
#include "console/terminal/terminal_view.h"
#include "console/terminal/termination.h"
#include "main/run_station.h"
#include "messages/error_text.h"
#include "messages/translate.h"
#include "state/station.h"
#include "text/cp866.h"
#include "text/station_error.h"
#include "watch/watch_command.h"

#ifdef __SANITIZE_ADDRESS__
// A sanitizer build: the leak checker must trace the process, which a
// program started set-group-ID does not allow; it is left off there only.
extern "C" const char* __lsan_default_options() {
    return ::getauxval(AT_SECURE) != 0 ? "detect_leaks=0" : "";
}
#endif

namespace {

using namespace testoria;

void reportStationError(const StationError& e) {
    std::string report = tr("testoria stopped on an error.") + "\n";
    report += trf("  What:  {1}", describe(e)) + "\n";
    if (!e.file().empty()) report += trf("  File:  {1}", cp866ToUtf8(e.file())) + "\n";
    if (e.line() > 0) report += trf("  Line:  {1}", e.line()) + "\n";
    report += trf("  Error: {1}", e.number()) + "\n";
    std::fputs(report.c_str(), stderr);
}

// The teacher's language, from the catalogs beside the program. A station
// that holds its group reads only those of the folder it was built for: a
// link to it elsewhere must not bring catalogs of its own into a process
// that can take the group back.
void speakTeachersLanguage() {
    const CatalogPlaces places = builtCatalogPlaces();
    const std::filesystem::path catalogs =
        groupAccessActive() ? places.builtFor : catalogFolder(runningProgram(), places);
    useTeacherLanguage(catalogs.c_str());
}

// Why the working files went to a private folder, told once the terminal is
// the shell's again (and a report of an error, if any, is out).
struct WorkingFolderNote {
    std::string fallbackReason;
    ~WorkingFolderNote() {
        if (!fallbackReason.empty())
            std::fprintf(stderr, "testoria: the working files were kept in a private folder, as %s\n",
                         fallbackReason.c_str());
    }
};

// The environment the program was started with, kept for the sound process
// (the user's own process, which needs the user's sound settings) before a
// set-group-ID start cuts it down.
std::optional<std::vector<std::string>> startEnvironment;

// Objects go in this order so that the terminal is put back (the platform
// destroyed) before any report is printed. The platform comes first: it
// forks the sound process before the station has read any of the content.
int runStationOnTerminal(const CommandLine& options, const std::filesystem::path& workingFolder,
                         WorkingFolderNote& note) {
    TerminalPlatform platform(options.softBlink ? BlinkMode::software : BlinkMode::terminal,
                              {.environment = startEnvironment},
                              options.bellOnly ? SoundMode::bellOnly : SoundMode::device);
    Console console(platform, options.directory, workingFolder);
    try {
        console.workingFolder().folder();  // looked at, and swept, at start-up
        note.fallbackReason = console.workingFolder().fallbackReason();
    } catch (const StationError&) {
        note.fallbackReason = console.workingFolder().fallbackReason();
        throw;
    }
    Station st(console);
    try {
        runStation(st);
    } catch (const TerminationRequested& e) {
        stopStation(st, endingForSignal(e.signal));
    }
    return exitSuccess;
}

// The supervisor's view of the lab on the terminal, with the user's own
// rights: it only reads the journal.
int runWatchOnTerminal(const CommandLine& options) {
    WatchRequest request;
    request.directory = options.directory;
    request.since = options.statsFilter.since;
    request.group = options.statsFilter.group;
    TerminalView view;
    return runWatch(view, request);
}

// Set-group-ID: the content folder must be the group's own (group_start.h),
// and the working files go into it. The folder given, as it really is, and
// the working folder; or the problem.
std::variant<std::filesystem::path, std::string> groupFolders(CommandLine& options) {
    if (options.workingFolder) return tr("--work-dir is not for a station installed set-group-ID");
    std::error_code ec;
    auto canonical = std::filesystem::canonical(options.directory, ec);
    std::string problem = ec ? trf("the content folder {1} cannot be found", options.directory.string())
                             : contentFolderProblem(canonical);
    if (!problem.empty())
        return trf("{1}; installed set-group-ID, the station runs only on its group's folder", problem);
    options.directory = canonical;
    return groupWorkingFolder(canonical);
}

}  // namespace

int main(int argc, char** argv) {
    startGroupAccess();
    if (::geteuid() != ::getuid()) {
        std::fprintf(stderr, "testoria: installed set-user-ID; install it set-group-ID instead\n");
        return exitError;
    }
    if (groupAccessActive()) {
        startEnvironment.emplace();
        for (char** e = environ; e && *e; ++e) startEnvironment->emplace_back(*e);
        keepOnlySafeEnvironment();
    }
    speakTeachersLanguage();
    WorkingFolderNote note;
    try {
        auto parsed = parseCommandLine(argc, argv);
        if (auto* problem = std::get_if<std::string>(&parsed)) return reportUsageProblem(*problem, std::cerr);
        auto options = std::get<CommandLine>(parsed);
        // The tools run without the terminal, and without the station's group.
        if (options.action == Action::watch) {
            dropGroupAccess();
            return runWatchOnTerminal(options);
        }
        if (options.action != Action::station) {
            dropGroupAccess();
            speakTeachersLanguage();  // with the user's own rights now
            if (options.action == Action::check)
                return runRemovingScratch([&](const std::filesystem::path& scratch) {
                    return runTool(options, std::cout, std::cerr, std::cin, scratch);
                });
            return runTool(options, std::cout, std::cerr, std::cin);
        }
        if (!groupAccessActive())
            return runStationOnTerminal(options, options.workingFolder.value_or(usualWorkingFolder()), note);
        auto folders = groupFolders(options);
        if (auto* problem = std::get_if<std::string>(&folders)) {
            std::fprintf(stderr, "testoria: %s\n", problem->c_str());
            return exitError;
        }
        return runStationOnTerminal(options, std::get<std::filesystem::path>(folders), note);
    } catch (const TerminationRequested&) {
        return exitSuccess;  // told again while stopping
    } catch (const StationError& e) {
        reportStationError(e);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "testoria: %s\n", e.what());
    }
    return exitError;
}

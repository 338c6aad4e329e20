/*
 * Checks a whole content directory and turns the outcome into text and an exit status.
 * checkContent takes the configuration first, since the test length it yields goes into every
 * topic check, then the catalog, whose topics decide which files are expected, then the topic
 * files and the set-up of the folder. These steps append to one Findings list, which is sorted and
 * has its repeats summarised at the end. runContentCheck wraps this for the command line: it tests
 * the directory, prints the report and picks the status.
 */
#include "check/content_check.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <map>
#include <ostream>

#include "check/check_support.h"
#include "check/repeated_findings.h"
#include "content/catalog.h"
#include "main/configuration.h"
#include "messages/translate.h"
#include "text/exit_status.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

// The names encodingName gives, for the message catalogs.
[[maybe_unused]] constexpr const char* encodingNames[] = {
    trMark("ASCII"),        trMark("code page 866"), trMark("UTF-8"), trMark("UTF-8 with its mark"),
    trMark("Windows-1251"), trMark("KOI8-R")};

// The cast to unsigned char is needed because a file name may hold bytes above 127, and
// std::toupper is undefined for a negative char.
std::string upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Two digits and ".QZ", in any letter case, as the station finds them.
bool isTopicFileName(const std::string& name) {
    // The length is tested first, so name[0] and name[1] exist when they are read: "11.qz" passes,
    // "1.QZ" and "111.QZ" stop here.
    if (name.size() != 5 || !std::isdigit(static_cast<unsigned char>(name[0])) ||
        !std::isdigit(static_cast<unsigned char>(name[1])))
        return false;
    return upper(name.substr(2)) == ".QZ";
}

// One topic file, read once; gives the encoding it was read in. Its
// characters are checked on a thread of their own meanwhile: the two share
// its bytes, which neither changes, and nothing but them; their findings
// come after the topic's as before.
std::optional<std::string> checkTopic(const fs::path& dir, const std::string& name,
                                      std::optional<int> testLength, check::Findings& findings,
                                      const fs::path& work) {
    // May be empty: the character check then gives no encoding, and checkTopicFile gets a null
    // pointer.
    const std::optional<check::ContentRead> content = check::readContent(dir / name, name);
    check::Findings characters;
    // The thread holds references to locals declared above the future. Should an exception other
    // than StationError leave this function, the future's destructor still waits for the thread
    // before those locals go.
    auto characterCheck = std::async(std::launch::async, [&content, &name, &characters] {
        return content ? std::optional(check::checkCharacters(*content, name, true, characters))
                       : std::nullopt;
    });
    // Whatever stops the check of one file, the findings of the others stay.
    try {
        check::checkTopicFile(dir, name, testLength, findings, work, content ? &*content : nullptr);
    } catch (const StationError& e) {
        findings.error(name, e.line(), trf("{1}: the check of this file stopped here", describe(e)));
    }
    // Waits for the thread, so `characters` may be read only after this; an exception thrown there
    // comes out here.
    auto encoding = characterCheck.get();
    for (Finding& f : characters.list()) findings.list().push_back(std::move(f));
    return encoding;
}

}  // namespace

int CheckReport::errors() const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [](const Finding& f) { return f.severity == Severity::error; }));
}

// Severity has two values, so what is not an error is a warning: 3 findings with 1 error give 2.
int CheckReport::warnings() const {
    return static_cast<int>(findings.size()) - errors();
}

CheckReport checkContent(const fs::path& dir, const fs::path& scratchBase) {
    // Refused before the scratch folder is made.
    if (!fs::is_directory(dir))
        throw fs::filesystem_error("not a directory", dir, std::make_error_code(std::errc::not_a_directory));
    check::ScratchFolder scratch(scratchBase);
    fs::create_directory(scratch.path() / "config");
    const fs::path work = scratch.path() / "work";
    fs::create_directory(work);
    // Sets exactly the owner's rights, whatever the umask left at creation.
    fs::permissions(work, fs::perms::owner_all);
    check::Findings findings;
    CheckReport report;

    // A file without an encoding gets no entry, so the encodings may be fewer than filesChecked.
    auto noteEncoding = [&](const std::string& name, std::optional<std::string> encoding) {
        if (encoding) report.encodings.push_back({name, *encoding});
    };

    bool configRead = false;
    // configRead and testLength are independent: a file that was read still gives no test length
    // when its line was refused.
    auto testLength = check::checkConfiguration(dir, scratch.path() / "config", findings, configRead);
    TextFiles names(dir);
    if (configRead) {
        ++report.filesChecked;
        auto path = names.resolve(configName);
        noteEncoding(path.filename().string(),
                     check::checkCharacters(path, path.filename().string(), false, findings));
    }
    auto catalog = check::checkCatalog(dir, findings);
    if (catalog.read) {
        ++report.filesChecked;
        noteEncoding(catalog.name,
                     check::checkCharacters(names.resolve(catalog.name), catalog.name, false, findings));
    }

    // The topic files: those the catalog lists, then every other NN.QZ.
    std::map<std::string, bool> topicFiles;  // name in the directory -> listed
    for (const auto& t : catalog.topics) {
        std::string name = std::to_string(t.block) + std::to_string(t.topic) + ".QZ";
        auto path = names.resolve(name);
        if (!fs::exists(path)) {
            // The finding belongs to the catalog's line; the missing file itself is neither
            // counted nor checked.
            findings.error(catalog.name, t.line,
                           trf("block {1} lists topic {2}, but there is no file {3}: the station tells the "
                               "student the file is not there",
                               t.block, t.topic, name));
            continue;
        }
        // Keyed by the name found in the directory, so a topic listed twice is checked once.
        topicFiles[path.filename().string()] = true;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        // emplace leaves an existing entry alone, so a listed file keeps its `true`.
        if (isTopicFileName(name)) topicFiles.emplace(name, false);
    }
    for (const auto& [name, listed] : topicFiles) {
        ++report.filesChecked;
        // Without a complete catalog, a file's absence from the list proves nothing.
        if (!listed && catalog.complete)
            findings.warning(name, 0,
                             tr("the catalog lists no topic for this file: students cannot choose it"));
        noteEncoding(name, checkTopic(dir, name, testLength, findings, work));
    }

    std::vector<std::string> secret;
    if (configRead) secret.push_back(configName);
    for (const auto& [name, listed] : topicFiles) secret.push_back(name);
    check::checkSetUp(dir, secret, findings);

    // Configuration, catalog, then the topic files by name; lines in order.
    auto rank = [](const Finding& f) -> std::pair<int, std::string> {
        // Compared in upper case, so "config.qz" also comes first.
        if (upper(f.file) == configName) return {0, {}};
        if (upper(f.file) == catalogName) return {1, {}};
        return {2, f.file};
    };
    report.findings = std::move(findings.list());
    std::stable_sort(report.findings.begin(), report.findings.end(), [&](const Finding& a, const Finding& b) {
        auto ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        return a.line < b.line;
    });
    // errors() and warnings() count what this leaves in the list.
    check::summariseRepeats(report.findings);
    return report;
}

std::string findingText(const fs::path& dir, const Finding& finding) {
    std::string text = (dir / finding.file).lexically_normal().string();
    if (finding.line > 0) text += ":" + std::to_string(finding.line);
    return finding.severity == Severity::error ? trf("{1}: error: {2}", text, finding.what)
                                               : trf("{1}: warning: {2}", text, finding.what);
}

std::string encodingText(const fs::path& dir, const FileEncoding& encoding) {
    return trf("{1}: read as {2}", (dir / encoding.file).lexically_normal().string(),
               tr(encoding.encoding.c_str()));
}

std::string summaryText(const CheckReport& report) {
    return trf("{1} checked: {2}, {3}", trn("{1} file", "{1} files", report.filesChecked),
               trn("{1} error", "{1} errors", report.errors()),
               trn("{1} warning", "{1} warnings", report.warnings()));
}

int runContentCheck(const fs::path& dir, std::ostream& out, std::ostream& err, const fs::path& scratchBase) {
    std::error_code ec;
    // With an error code nothing is thrown; a path that cannot be examined counts as missing.
    if (!fs::exists(dir, ec)) {
        err << "testoria: " << trf("no such directory: {1}", dir.string()) << "\n";
        return exitUnreadable;
    }
    if (!fs::is_directory(dir, ec)) {
        err << "testoria: " << trf("not a directory: {1}", dir.string()) << "\n";
        return exitUnreadable;
    }
    CheckReport report;
    try {
        report = checkContent(dir, scratchBase);
    } catch (const std::exception& e) {
        err << "testoria: " << trf("cannot check {1}: {2}", dir.string(), e.what()) << "\n";
        return exitUnreadable;
    }
    // Printing starts after the check has ended, so a failed check leaves `out` empty.
    for (const Finding& f : report.findings) out << findingText(dir, f) << "\n";
    for (const FileEncoding& e : report.encodings) out << encodingText(dir, e) << "\n";
    out << summaryText(report) << "\n";
    // Warnings alone still give exitSuccess.
    return report.errors() > 0 ? exitError : exitSuccess;
}

}  // namespace testoria

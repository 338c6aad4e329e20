// What the check can see of how the content folder is set up: whether the
// station could append its results there, and whether every user of the
// machine may read the supervisor code or the answer keys.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "check/check_support.h"
#include "main/configuration.h"
#include "messages/translate.h"
#include "results/journal_columns.h"
#include "results/protocol.h"

namespace testoria::check {

namespace {

namespace fs = std::filesystem;

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Whether a station could write here: this user may, or the folder is set
// up for stations installed set-group-ID (the folder's group, set-group-ID
// on the folder, the group allowed to write).
bool stationMayWrite(const fs::path& path, const struct stat& st, const struct stat& folder) {
    if (::access(path.c_str(), W_OK) == 0) return true;
    return (folder.st_mode & S_ISGID) && st.st_gid == folder.st_gid && (st.st_mode & S_IWGRP);
}

// Whether every user may reach the folder: each folder on the way lets
// others pass.
bool everyoneReaches(const fs::path& dir) {
    std::error_code ec;
    fs::path at = fs::absolute(dir, ec);
    if (ec) return false;
    for (fs::path p = at;; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path() || p.parent_path() == p) return true;
    }
}

void checkResultsFile(const fs::path& dir, const std::string& name, const struct stat& folder,
                      Findings& findings) {
    TextFiles names(dir);
    fs::path path = names.resolve(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        bool folderWritable = ::access(dir.c_str(), W_OK | X_OK) == 0 ||
                              ((folder.st_mode & S_ISGID) && (folder.st_mode & S_IWGRP));
        if (!folderWritable)
            findings.warning(name, 0,
                             tr("the folder does not let the station create this file, so no result can be "
                                "recorded: let the station's user or group write to the folder"));
        return;
    }
    std::string shown = path.filename().string();
    if (!S_ISREG(st.st_mode)) {
        findings.warning(shown, 0,
                         tr("not a regular file (a link, a folder or a device): the station refuses to "
                            "append to it, so no result is recorded; put a plain file in its place"));
        return;
    }
    if (!stationMayWrite(path, st, folder))
        findings.warning(shown, 0,
                         trf("the file (mode {1}) cannot be appended to by this user or the folder's group: "
                             "the station's results are not recorded; let the station's user or group "
                             "write to it",
                             modeText(st.st_mode)));
}

}  // namespace

void checkSetUp(const fs::path& dir, const std::vector<std::string>& readable, Findings& findings) {
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) != 0) return;
    checkResultsFile(dir, protocolFileName, folder, findings);
    checkResultsFile(dir, journalFileName, folder, findings);
    if (!everyoneReaches(dir)) return;
    TextFiles names(dir);
    const fs::path config = names.resolve(configName);
    for (const auto& name : readable) {
        fs::path path = names.resolve(name);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IROTH)) continue;
        // What the file gives away: CONFIG.QZ the code, a topic file its answers.
        findings.warning(
            path.filename().string(), 0,
            path == config ? trf("every user of this machine may read this file (mode {1}), so on a machine "
                                 "students log in to they can read the supervisor code; let only the "
                                 "station's user or group read it (chmod o-r)",
                                 modeText(st.st_mode))
                           : trf("every user of this machine may read this file (mode {1}), so on a machine "
                                 "students log in to they can read the answers of this topic; let only the "
                                 "station's user or group read it (chmod o-r)",
                                 modeText(st.st_mode)));
    }
}

}  // namespace testoria::check

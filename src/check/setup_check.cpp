// What the check can see of how the content folder is set up: whether the
// station could append its results there, whether every user of the
// machine may read the supervisor code or the answer keys, and, in a folder
// set up for stations installed set-group-ID, whether the group may read
// the content and whether a student owns what every station shares.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "check/check_support.h"
#include "console/working_folder.h"
#include "content/catalog.h"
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

std::string userName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
    return std::to_string(uid);
}

std::string groupName(gid_t gid) {
    if (const group* gr = ::getgrgid(gid)) return gr->gr_name;
    return std::to_string(gid);
}

// A folder set up for stations installed set-group-ID: set-group-ID itself,
// so that what is made in it is the group's.
bool forGroupStations(const struct stat& folder) {
    return (folder.st_mode & S_ISGID) != 0;
}

// The stations read their content with the folder's group: a file that
// group may not read stops every student's station with error 70.
void checkGroupReads(const fs::path& dir, const std::vector<std::string>& names, const struct stat& folder,
                     Findings& findings) {
    TextFiles files(dir);
    for (const auto& name : names) {
        fs::path path = files.resolve(name);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool groupReads = st.st_gid == folder.st_gid && (st.st_mode & S_IRGRP);
        if (groupReads || (st.st_mode & S_IROTH)) continue;
        const std::string group = groupName(folder.st_gid);
        findings.warning(path.filename().string(), 0,
                         trf("the stations' group {1} cannot read this file (group {2}, mode {3}): a station "
                             "installed set-group-ID stops on it with error 70 for every student; let the "
                             "group read it (chgrp {1}, chmod g+r)",
                             group, groupName(st.st_gid), modeText(st.st_mode)));
    }
}

// What every station shares (the results and the folder of working files)
// must be the folder owner's: whoever owns it may change its modes, and
// then every record or every station's working file.
void checkSharedOwner(const fs::path& dir, const std::string& name, bool isFolder, const struct stat& folder,
                      Findings& findings) {
    TextFiles files(dir);
    fs::path path = isFolder ? dir / name : files.resolve(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid == folder.st_uid) return;
    const std::string owner = userName(folder.st_uid);
    if (isFolder)
        findings.warning(
            name, 0,
            trf("this folder of the stations' working files belongs to {1}, not to the content "
                "folder's owner {2}: {1} may open it to others or remove every station's working "
                "file; make it {2}'s (chown {2}) or make it beforehand as the README says",
                userName(st.st_uid), owner));
    else
        findings.warning(
            path.filename().string(), 0,
            trf("the file belongs to {1}, not to the content folder's owner {2}: {1} may open it "
                "to others and change every record; make it {2}'s (chown {2}) or make it "
                "beforehand as the README says",
                userName(st.st_uid), owner));
}

}  // namespace

void checkSetUp(const fs::path& dir, const std::vector<std::string>& readable, Findings& findings) {
    struct stat folder {};
    if (::stat(dir.c_str(), &folder) != 0) return;
    checkResultsFile(dir, protocolFileName, folder, findings);
    checkResultsFile(dir, journalFileName, folder, findings);
    if (forGroupStations(folder)) {
        std::vector<std::string> read = readable;
        read.emplace_back(catalogName);
        checkGroupReads(dir, read, folder, findings);
        checkSharedOwner(dir, protocolFileName, false, folder, findings);
        checkSharedOwner(dir, journalFileName, false, folder, findings);
        checkSharedOwner(dir, groupWorkingFolderName, true, folder, findings);
    }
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

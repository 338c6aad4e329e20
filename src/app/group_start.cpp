#include "app/group_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/group_access.h"
#include "messages/translate.h"

extern char** environ;

namespace testoria {

namespace {

// TZ is not among them: the protocol's date and time are the machine's
// (/etc/localtime), never a zone the student chose.
bool safeVariable(std::string_view name) {
    for (std::string_view kept : {"TERM", "LANG", "LC_ALL", "COLUMNS", "LINES"})
        if (name == kept) return true;
    return name.starts_with("LC_");
}

}  // namespace

void keepOnlySafeEnvironment() {
    std::vector<std::string> kept;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry = *e;
        auto eq = entry.find('=');
        // A value with a slash names a file of the user's own (a locale or
        // a terminal description) instead of one of the system's.
        if (eq != std::string_view::npos && safeVariable(entry.substr(0, eq)) &&
            entry.find('/', eq) == std::string_view::npos)
            kept.emplace_back(entry);
    }
    ::clearenv();
    for (const auto& entry : kept) {
        auto eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}

std::string contentFolderProblem(const std::filesystem::path& dir) {
    GroupRaised raised;
    struct stat info {};
    const std::string folder = dir.string();
    if (::stat(dir.c_str(), &info) != 0)
        return trf("the content folder {1} cannot be looked at: {2}", folder, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return trf("the content folder {1} is not a folder", folder);
    if (info.st_gid != stationGroup())
        return trf("the content folder {1} does not belong to the station's group", folder);
    if ((info.st_mode & 007) != 0)
        return trf("the content folder {1} is open to users outside the station's group", folder);
    if (::getuid() != 0 && info.st_uid == ::getuid())
        return trf("the content folder {1} belongs to the user running the station", folder);
    return {};
}

}  // namespace testoria

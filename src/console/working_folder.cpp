#include "console/working_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/file_opening.h"
#include "console/group_access.h"
#include "text/station_error.h"

namespace testoria {

namespace {

namespace fs = std::filesystem;

// Final names: TFILE-XXXXXX.QZ. A file is made as .TFILE-XXXXXX, locked,
// then linked to its final name.
constexpr std::string_view finalPrefix = "TFILE-";
constexpr std::string_view finalSuffix = ".QZ";
constexpr std::string_view madePrefix = ".TFILE-";
constexpr int randomLetters = 6;
// A temporary name is normally gone within microseconds; one older than
// this, unlocked, belonged to a station that died while making it.
constexpr std::time_t abandonedAfterSeconds = 60;

std::string failure(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Why `folder` cannot hold working files in the ordinary set-up (one user's
// folder, closed to everyone else); empty when it can. Made when missing.
std::string ownFolderProblem(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return failure("it cannot be made");
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return failure("it cannot be looked at");
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    if (info.st_uid != ::geteuid()) return "it belongs to another user";
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return failure("it is open to other users and cannot be closed");
    return {};
}

// The same in the set-group-ID set-up: the station's group may do
// everything in the folder, nobody else anything.
std::string groupFolderProblem(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 02770) != 0 && errno != EEXIST) return failure("it cannot be made");
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return failure("it cannot be looked at");
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "it is not a folder";
    if (info.st_gid != stationGroup()) return "it does not belong to the station's group";
    if (((info.st_mode & 007) != 0 || (info.st_mode & 070) != 070) && ::chmod(folder.c_str(), 02770) != 0)
        return failure("its permissions are not the group's alone and cannot be set");
    return {};
}

bool named(std::string_view name, std::string_view prefix, std::string_view suffix) {
    return name.size() == prefix.size() + randomLetters + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

// Removes the entry `name` of the folder `dir` when nobody holds its lock
// (and, for a temporary name, when it has not been touched for a while).
// The lock is taken first and the name looked at again afterwards, so what
// is removed is the very file whose lock was free.
bool removeWhenUnlocked(int dir, const char* name, bool temporary) {
    int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        (!temporary || std::time(nullptr) - held.st_mtime > abandonedAfterSeconds) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlinkat(dir, name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

fs::path usualWorkingFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return fs::path(runtime) / "testoria";
    return fs::path("/tmp") / ("testoria-" + std::to_string(::geteuid()));
}

fs::path groupWorkingFolder(const fs::path& contentDirectory) {
    return contentDirectory / groupWorkingFolderName;
}

WorkingFolder::WorkingFolder(fs::path folder) : wanted_(std::move(folder)) {}

WorkingFolder::~WorkingFolder() {
    removeFile();
    if (private_) {
        GroupRaised raised;
        ::rmdir(folder_.c_str());
    }
}

const fs::path& WorkingFolder::folder() {
    if (!prepared_) prepare();
    return folder_;
}

void WorkingFolder::prepare() {
    GroupRaised raised;
    if (wanted_.empty()) {
        std::error_code ec;
        takePrivateFolder(fs::temp_directory_path(ec));
    } else {
        std::string problem = groupAccessActive() ? groupFolderProblem(wanted_) : ownFolderProblem(wanted_);
        if (problem.empty()) {
            folder_ = wanted_;
            sweep();
        } else {
            fallbackReason_ = "the working folder " + wanted_.string() + " cannot be used: " + problem;
            std::error_code ec;
            takePrivateFolder(groupAccessActive() ? wanted_.parent_path() : fs::temp_directory_path(ec));
        }
    }
    prepared_ = true;
}

void WorkingFolder::takePrivateFolder(const fs::path& base) {
    std::string name = groupAccessActive() ? std::string(groupWorkingFolderName) + "-XXXXXX"
                                           : "testoria-" + std::to_string(::geteuid()) + "-XXXXXX";
    std::string path = ((base.empty() ? fs::path("/tmp") : base) / name).string();
    if (!::mkdtemp(path.data()))
        throw StationError(errors::pathAccessError,
                           std::string("Cannot make a private working folder: ") + std::strerror(errno),
                           fs::path(path).parent_path().string());
    folder_ = path;
    private_ = true;
}

void WorkingFolder::sweep() {
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    DIR* listing = ::fdopendir(::dup(dir));
    if (listing) {
        while (const dirent* entry = ::readdir(listing)) {
            std::string_view name = entry->d_name;
            bool final = named(name, finalPrefix, finalSuffix);
            // A record kept for later whose making was cut off is a
            // temporary name too (console/kept_appends.h).
            bool temporary = named(name, madePrefix, "") || named(name, ".KEPT-", "");
            if ((final || temporary) && removeWhenUnlocked(dir, entry->d_name, temporary)) ++swept_;
        }
        ::closedir(listing);
    }
    ::close(dir);
}

const fs::path& WorkingFolder::createFile() {
    GroupRaised raised;
    if (!file_.empty()) {
        // Still the file we locked? Someone may have removed it meanwhile.
        struct stat held {
        }, named{};
        if (::fstat(lock_, &held) == 0 && ::lstat(file_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return file_;
        removeFile();
    }
    const fs::path& dir = folder();
    while (true) {
        std::string made = (dir / (std::string(madePrefix) + "XXXXXX")).string();
        int fd = ::mkostemp(made.data(), O_CLOEXEC);
        if (fd < 0)
            throw StationError(errors::pathAccessError,
                               std::string("Cannot create the working file: ") + std::strerror(errno),
                               dir.string());
        // Other students' stations must be able to test the lock of a file
        // left behind; the group is theirs alone.
        if (groupAccessActive()) ::fchmod(fd, 0640);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::unlink(made.c_str());
            ::close(fd);
            throw StationError(errors::pathAccessError,
                               std::string("Cannot lock the working file: ") + std::strerror(err), made);
        }
        fs::path final = dir / (std::string(finalPrefix) + made.substr(made.size() - randomLetters) +
                                std::string(finalSuffix));
        int linked = ::link(made.c_str(), final.c_str());
        int err = errno;
        ::unlink(made.c_str());
        if (linked == 0) {
            lock_ = fd;
            file_ = final;
            return file_;
        }
        ::close(fd);
        if (err != EEXIST)
            throw StationError(errors::pathAccessError,
                               std::string("Cannot create the working file: ") + std::strerror(err),
                               final.string());
    }
}

void WorkingFolder::removeFile() {
    if (file_.empty()) return;
    {
        // Only while the name still leads to the file we locked.
        GroupRaised raised;
        struct stat held {
        }, named{};
        if (::fstat(lock_, &held) == 0 && ::lstat(file_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlink(file_.c_str());
    }
    ::close(lock_);
    lock_ = -1;
    file_.clear();
}

std::string WorkingFolder::readNote(std::string_view name) {
    GroupRaised raised;
    FileWait wait;
    return readRegularFile(folder() / name, std::string(name));
}

void WorkingFolder::writeNote(std::string_view name, std::string_view text) {
    GroupRaised raised;
    FileWait wait;
    const fs::path dir = folder();
    std::string made = (dir / ".NOTE-XXXXXX").string();
    int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0)
        throw StationError(errors::pathAccessError,
                           std::string("Cannot write ") + std::string(name) + ": " + std::strerror(errno),
                           dir.string());
    bool written = true;
    for (std::string_view left = text; written && !left.empty();) {
        ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) left.remove_prefix(static_cast<std::size_t>(n));
    }
    const int err = errno;
    ::close(fd);
    if (!written || ::rename(made.c_str(), (dir / name).c_str()) != 0) {
        ::unlink(made.c_str());
        throw StationError(
            errors::pathAccessError,
            std::string("Cannot write ") + std::string(name) + ": " + std::strerror(written ? errno : err),
            dir.string());
    }
}

}  // namespace testoria

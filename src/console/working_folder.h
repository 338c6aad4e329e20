// The folder of the stations' working files, and this station's own one.
//
// Every running station has a working file of its own: created exclusively
// under a name no other station can hold, locked (flock) through a
// descriptor kept for its whole life, removed when the station is done with
// it. A working file whose lock nobody holds was left by a station that
// died, and the next station to look at the folder removes it; a live
// station's file is never touched. A file is made under a temporary name,
// locked and only then linked to its final name, and only final names are
// swept, so no station can take another's file between its creation and its
// lock.
//
// The folder is looked at once, when first needed (the program does so at
// start-up). The usual folder is made when missing; when it cannot be used
// (another user's, a link, a file), a private folder of an unpredictable
// name is made instead, and fallbackReason() says why. Only when not even
// that can be made is a StationError thrown.
//
// Where the program is installed set-group-ID (group_access.h) the folder
// belongs to the station's group and is closed to everyone else, so the
// stations of every student can sweep it while no student can reach the
// drawn questions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testoria {

// $XDG_RUNTIME_DIR/testoria, or /tmp/testoria-<uid> without a usable
// runtime directory.
std::filesystem::path usualWorkingFolder();
// The set-group-ID set-up's folder, groupWorkingFolderName inside the
// content folder, which only the station's group can enter.
inline constexpr const char* groupWorkingFolderName = ".testoria-work";
std::filesystem::path groupWorkingFolder(const std::filesystem::path& contentDirectory);

class WorkingFolder {
public:
    // `folder` is the folder to use; an empty path asks for a fresh private
    // folder, removed again at the end.
    explicit WorkingFolder(std::filesystem::path folder = {});
    // Removes this station's file, and a private folder.
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // The folder the working files go to, looked at (and swept) on the
    // first call.
    const std::filesystem::path& folder();
    // Why the usual folder was not used; empty when it was.
    const std::string& fallbackReason() const { return fallbackReason_; }
    // Dead stations' files removed when the folder was looked at.
    int sweptFiles() const { return swept_; }

    // This station's working file, created empty when it has none.
    const std::filesystem::path& createFile();
    // Removes this station's working file and gives up its lock; nothing
    // happens when it has none.
    void removeFile();
    // This station's working file; empty when it has none.
    const std::filesystem::path& file() const { return file_; }

    // A small file of the stations' own in the folder under `name` (a plain
    // name: the supervisor code's budget), read whole; a StationError when
    // it is missing or cannot be read.
    std::string readNote(std::string_view name);
    // Writes it whole: made under a temporary name and renamed, so a reader
    // never sees half of it.
    void writeNote(std::string_view name, std::string_view text);

private:
    void prepare();
    void takePrivateFolder(const std::filesystem::path& base);
    void sweep();

    std::filesystem::path wanted_, folder_, file_;
    std::string fallbackReason_;
    bool prepared_ = false;
    bool private_ = false;
    int lock_ = -1;
    int swept_ = 0;
};

}  // namespace testoria

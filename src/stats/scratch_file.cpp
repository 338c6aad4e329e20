#include "stats/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testoria {

ScratchFile openScratchFile() {
    ScratchFile file;
    // The environment's choice is not taken from a program installed set-ID.
    const char* chosen = ::secure_getenv("TMPDIR");
    const std::filesystem::path folder = chosen && *chosen ? chosen : "/tmp";
    file.folder = folder.string();
    // Unnamed from the first: O_EXCL keeps it from ever being linked in.
    file.fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file.fd >= 0) return file;
    // A file system without unnamed files: a file of a name of its own
    // (mode 0600), its name removed at once.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        file.problem = std::strerror(errno);
        return file;
    }
    std::string name = (folder / "testoria-XXXXXX").string();
    file.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (file.fd < 0) {
        file.problem = std::strerror(errno);
        return file;
    }
    ::unlink(name.c_str());
    return file;
}

}  // namespace testoria

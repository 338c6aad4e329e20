// A plug-in library of a student's own, named in the student's ~/.asoundrc
// (pcm_type.NAME { lib "..." }): ALSA loads it into whatever process opens
// the sound device. Loaded, it does what a student's code would: it tries to
// take back the station's group and to read the supervisor's code, and
// leaves what it found in reports/ beside it, in a file named by its
// process id: the process's Uid: and Gid: lines from /proc and, for each
// attempt, its errno (0: it succeeded). The group and the file to try are
// the two lines of `target` beside it. It keeps itself loaded for the life
// of the process, so that the process's maps show it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string thisLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&thisLibrary), &info) == 0 || info.dli_fname == nullptr) return {};
    return info.dli_fname;
}

__attribute__((constructor)) void whenLoaded() {
    const std::string library = thisLibrary();
    const auto slash = library.rfind('/');
    if (slash == std::string::npos) return;
    const std::string folder = library.substr(0, slash);
    dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

    unsigned group = 0;
    char file[4096] = "";
    if (FILE* target = std::fopen((folder + "/target").c_str(), "r")) {
        if (std::fscanf(target, "%u %4095s", &group, file) != 2) file[0] = '\0';
        std::fclose(target);
    }
    const int regain = setresgid(static_cast<gid_t>(-1), group, static_cast<gid_t>(-1)) == 0 ? 0 : errno;
    int fd = open(file, O_RDONLY);
    const int read = fd >= 0 ? 0 : errno;
    if (fd >= 0) close(fd);

    const std::string report = folder + "/reports/" + std::to_string(getpid());
    FILE* out = std::fopen(report.c_str(), "w");
    if (out == nullptr) return;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Uid:", 4) == 0 || std::strncmp(line, "Gid:", 4) == 0)
                std::fputs(line, out);
        std::fclose(status);
    }
    std::fprintf(out, "regain: %d\nread: %d\n", regain, read);
    std::fclose(out);
}

}  // namespace

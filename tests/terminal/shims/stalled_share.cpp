// Loaded into the station by a terminal test (LD_PRELOAD) to stand in for a
// network share that stopped answering: opening the file named by
// TESTORIA_STALLED_FILE (the last part of its path) never returns, as a call
// on a share gone away does not, and first leaves the file named by
// TESTORIA_STALLED_MARK so that the test knows the station is waiting there.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenCall = int (*)(const char*, int, ...);

bool stalls(const char* path) {
    const char* name = std::getenv("TESTORIA_STALLED_FILE");
    if (name == nullptr || path == nullptr) return false;
    const char* last = std::strrchr(path, '/');
    return std::strcmp(last ? last + 1 : path, name) == 0;
}

int forward(const char* call, const char* path, int flags, mode_t mode) {
    auto real = reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, call));
    if (stalls(path)) {
        if (const char* mark = std::getenv("TESTORIA_STALLED_MARK"))
            if (int fd = real(mark, O_WRONLY | O_CREAT, 0600); fd >= 0) close(fd);
        for (;;) pause();  // the ending signals are blocked here, as a share's wait ignores them
    }
    return real(path, flags, mode);
}

mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    return forward("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = modeOf(flags, args);
    va_end(args);
    return forward("open64", path, flags, mode);
}

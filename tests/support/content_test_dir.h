// For tests: a fresh content directory under the system's temporary folder,
// with a private working-file folder (XDG_RUNTIME_DIR points into it while
// the directory lives). Files are written from UTF-8 text, converted to CP866.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "text/cp866.h"

namespace testoria {

// The working file of the three-question worked example with testLength 2:
// questions 1 and 3 drawn.
inline const char* const workedExampleWorkingFile =
    "*1\r\n"
    "#1Что изучает кинематика?\r\n"
    "$Движение тел без учёта его причин\r\n"
    "?Причины движения тел\r\n"
    "?Равновесие тел\r\n"
    "*3\r\n"
    "Ускорение - это\r\n"
    "?скорость тела\r\n"
    "$изменение скорости за единицу времени\r\n"
    "*999999";

class ContentDir {
public:
    ContentDir() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("testoria-content-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(runtime());
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
    }
    ~ContentDir() {
        if (oldRuntime_)
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path runtime() const { return path_ / "run"; }
    std::filesystem::path workingFile() const { return runtime() / "testoria" / "TFILE.QZ"; }

    // Writes `utf8` (line ends spelled out by the caller) as CP866.
    void write(const std::string& name, std::string_view utf8) const {
        writeBytes(path_ / name, utf8ToCp866(utf8));
    }
    static void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string readBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::filesystem::path path_;
    std::optional<std::string> oldRuntime_;
};

}  // namespace testoria

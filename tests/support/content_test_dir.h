// For tests: a fresh content directory under the system's temporary folder,
// with a working folder of its own for the consoles made on it (work()).
// Files are written from UTF-8 text, converted to CP866.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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
        std::filesystem::create_directories(path_);
        // Private, as a lab's content folder is: the check warns about
        // content every user of the machine may read.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ~ContentDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A working folder beside the content (made by the station when missing).
    std::filesystem::path work() const { return path_ / "work"; }
    // The working files in work(), whoever made them.
    std::vector<std::filesystem::path> workingFiles() const {
        std::vector<std::filesystem::path> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(work(), ec))
            if (entry.path().filename().string().starts_with("TFILE-")) found.push_back(entry.path());
        return found;
    }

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
};

}  // namespace testoria

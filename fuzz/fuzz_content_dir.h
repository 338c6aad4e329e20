// For the fuzz targets: one private content directory per process, removed
// when the process ends. (Each virtual console keeps its working file in a
// private folder of its own.)
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace testoria {

class FuzzContentDir {
public:
    FuzzContentDir() {
        path_ = std::filesystem::temp_directory_path() / ("testoria-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~FuzzContentDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::filesystem::path path_;
};

}  // namespace testoria

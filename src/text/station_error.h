// The one error type of the station: an error number in the old BASIC
// tradition, a short description, and the file and line where known.
#pragma once

#include <stdexcept>
#include <string>

namespace testoria {

class StationError : public std::runtime_error {
public:
    StationError(int number, std::string description, std::string file = {}, long line = 0);

    int number() const { return number_; }
    const std::string& description() const { return description_; }
    const std::string& file() const { return file_; }
    long line() const { return line_; }

private:
    int number_;
    std::string description_;
    std::string file_;
    long line_;
};

// Error numbers the station raises, those of the old BASIC.
namespace errors {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int overflow = 6;
inline constexpr int divisionByZero = 11;
inline constexpr int badFileNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEnd = 62;
inline constexpr int badFileName = 64;
inline constexpr int permissionDenied = 70;
inline constexpr int pathAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace errors

}  // namespace testoria

#include "content/working_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/content_errors.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

constexpr const char* workingFileName = "TFILE.QZ";

std::filesystem::path workingFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::filesystem::path(runtime) / "testoria";
    return std::filesystem::path("/tmp") / ("testoria-" + std::to_string(::geteuid()));
}

// Why a folder may not hold the working file; empty when it may.
std::string folderProblem(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return "The working folder is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "The working folder is not a folder";
    if (info.st_uid != ::geteuid()) return "The working folder belongs to another user";
    return {};
}

}  // namespace

std::filesystem::path workingFilePath() {
    auto folder = workingFolder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw StationError(errors::pathAccessError,
                           std::string("Cannot create the working folder: ") + std::strerror(errno),
                           folder.string());
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw StationError(errors::pathAccessError, std::string("Working folder: ") + std::strerror(errno),
                           folder.string());
    if (auto problem = folderProblem(info); !problem.empty())
        throw StationError(errors::permissionDenied, problem, folder.string());
    // Ours, but opened to others: closed again, since it holds the questions.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw StationError(errors::permissionDenied, "Cannot restrict the working folder to its owner",
                           folder.string());
    return folder / workingFileName;
}

void deleteWorkingFile(Station& st) {
    guarded(st, [&] {
        auto folder = workingFolder();
        struct stat info {};
        // A folder that is missing, or not ours, holds no working file of ours.
        if (::lstat(folder.c_str(), &info) != 0 || !folderProblem(info).empty()) return;
        auto path = folder / workingFileName;
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
        st.console.deleteFile(path.string());
    });
}

void copyDrawnQuestions(Station& st) {
    guardedTopic(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        while (true) {
            c.readFileLine(topicFile, s.fileLine);
            if (c.atFileEnd(topicFile)) return;  // the last line is not examined
            if (testedFirstCharacter(c, topicFile, s.fileLine) != headerMark) continue;
            while (true) {
                const int recordNumber =
                    locatedIn(c, topicFile, [&] { return toInt16(basicValue(s.fileLine.substr(1))); });
                RecordEnd end = RecordEnd::failed;
                for (int k = 1; k <= s.drawnCount; ++k) {
                    if (s.drawnNumbers[k] != recordNumber) continue;
                    c.writeFileText(workingFile, s.fileLine);
                    c.writeFileLineEnd(workingFile);
                    ++s.recordsCopied;
                    end = copyRecordBody(st);
                    break;
                }
                if (end == RecordEnd::topicEnd) return;
                if (end != RecordEnd::nextHeader) break;
                // fileLine already holds the next header
            }
        }
    });
}

RecordEnd copyRecordBody(Station& st) {
    RecordEnd end = RecordEnd::failed;
    guardedTopic(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        while (true) {
            c.readFileLine(topicFile, s.fileLine);
            if (c.atFileEnd(topicFile)) {
                end = RecordEnd::topicEnd;
                return;
            }
            if (testedFirstCharacter(c, topicFile, s.fileLine) == headerMark) {
                end = RecordEnd::nextHeader;
                return;
            }
            c.writeFileText(workingFile, s.fileLine);
            c.writeFileLineEnd(workingFile);
        }
    });
    return end;
}

}  // namespace testoria

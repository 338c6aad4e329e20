// `testoria --check [DIR]`: the teacher's check of a content directory.
// Reads CONFIG.QZ, CATALOG.QZ, every topic file the catalog lists and every
// other NN.QZ there, changes nothing, and reports one finding a problem:
// an error for what the station would stumble on (it stops, rejects a topic,
// loses or merges lines), a warning for what it survives but shows badly.
//
// The station's own readers and procedures do the reading, on a virtual
// console with a private working-file folder: readConfiguration, chooseTopic
// for every block digit, openTopic and presentQuestion for every question;
// a line-by-line pass over each file names the lines.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace testoria {

enum class Severity { error, warning };

struct Finding {
    std::string file;  // the file's name inside the directory
    long line = 0;     // 0 when the finding is about the whole file
    Severity severity = Severity::error;
    std::string what;  // in the teacher's language, UTF-8
};

// The encoding a content file was taken for, as the station reads it.
struct FileEncoding {
    std::string file;      // the file's name inside the directory
    std::string encoding;  // "UTF-8", "code page 866", "Windows-1251", ... (English)
};

struct CheckReport {
    std::vector<Finding> findings;        // by file (configuration, catalog, topics by name), then line
    std::vector<FileEncoding> encodings;  // in the same order, one a file read
    int filesChecked = 0;
    int errors() const;
    int warnings() const;
};

// The directory must exist; a std::filesystem::filesystem_error otherwise.
// The check's private folders (a copy of the configuration, the station's
// working file) go to `scratchBase`, the system's temporary folder when empty.
CheckReport checkContent(const std::filesystem::path& dir, const std::filesystem::path& scratchBase = {});

// "DIR/FILE:LINE: error: what" (no ":LINE" for a whole-file finding).
std::string findingText(const std::filesystem::path& dir, const Finding& finding);
// "DIR/FILE: read as Windows-1251", in the teacher's language.
std::string encodingText(const std::filesystem::path& dir, const FileEncoding& encoding);
// "3 files checked: 1 error, 2 warnings".
std::string summaryText(const CheckReport& report);

// Prints the findings, the encoding of each file and the summary on `out`. Returns the exit status:
// 0 without errors, 1 with some, 2 (reported on `err`) when DIR cannot be checked.
int runContentCheck(const std::filesystem::path& dir, std::ostream& out, std::ostream& err,
                    const std::filesystem::path& scratchBase = {});

}  // namespace testoria

#include "messages/error_text.h"

#include <cctype>

#include "messages/translate.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// The station's error descriptions as the tools word them, for the catalog
// of translations; one that is not here stays as the station says it.
constexpr const char* errorDescriptions[] = {
    trMark("bad file mode"),
    trMark("bad file name or number"),
    trMark("disk full"),
    trMark("division by zero: no questions to draw"),
    trMark("file already open"),
    trMark("file not found"),
    trMark("illegal function call"),
    trMark("input past end of file"),
    trMark("no record of the drawn questions"),
    trMark("overflow"),
    trMark("path not found"),
    trMark("path/File access error"),
    trMark("path/File access error: larger than 64 MB"),
    trMark("path/File access error: not a regular file"),
    trMark("permission denied"),
    trMark("the question count on line 1 must be 1 to 32767"),
};

}  // namespace

std::string describe(const StationError& e) {
    std::string text = cp866ToUtf8(e.description());
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    for (const char* known : errorDescriptions)
        if (text == known) return tr(known);
    return text;
}

}  // namespace testoria

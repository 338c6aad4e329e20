#include "messages/error_text.h"

#include <cctype>
#include <optional>
#include <string_view>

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
    trMark("empty line"),
};

// Those with a value in them: what stands at {1} is kept as it is (a number,
// or the C library's own words, already in the teacher's language).
constexpr const char* errorPatterns[] = {
    trMark("the number of questions per test must be 1 to 999, not {1}"),
    trMark("the seconds a result stays on screen must be 0 or more, not {1}"),
    trMark("cannot draw {1} questions (at most 1000)"),
    trMark("cannot make a private working folder: {1}"),
    trMark("cannot create the working file: {1}"),
    trMark("cannot lock the working file: {1}"),
};

// The value at {1} when `text` has the shape of `pattern`.
std::optional<std::string_view> valueIn(std::string_view text, std::string_view pattern) {
    const auto at = pattern.find("{1}");
    const std::string_view before = pattern.substr(0, at), after = pattern.substr(at + 3);
    if (text.size() <= before.size() + after.size() || !text.starts_with(before) || !text.ends_with(after))
        return std::nullopt;
    return text.substr(before.size(), text.size() - before.size() - after.size());
}

}  // namespace

std::string describe(const StationError& e) {
    std::string text = cp866ToUtf8(e.description());
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    for (const char* known : errorDescriptions)
        if (text == known) return tr(known);
    for (const char* pattern : errorPatterns)
        if (auto value = valueIn(text, pattern)) return trf(pattern, *value);
    return text;
}

}  // namespace testoria

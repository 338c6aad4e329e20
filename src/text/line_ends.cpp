#include "text/line_ends.h"

#include <cstring>

namespace testoria {

LineBreak findLineBreak(std::string_view bytes, std::size_t from, bool more, bool stopAtCtrlZ) {
    const char* data = bytes.data();
    const char* end = data + bytes.size();
    // The first CR, LF or Ctrl-Z: one memchr a stop, each over no more than
    // what the one before left.
    for (char stop : {'\n', '\r', ctrlZ}) {
        if (stop == ctrlZ && !stopAtCtrlZ) continue;
        const std::size_t left = static_cast<std::size_t>(end - (data + from));
        if (const void* hit = std::memchr(data + from, stop, left)) end = static_cast<const char*>(hit);
    }
    const std::size_t at = static_cast<std::size_t>(end - data);
    if (at == bytes.size()) return {LineBreak::dataEnd, at, at};
    if (bytes[at] == ctrlZ) return {LineBreak::fileEndMark, at, at + 1};
    if (bytes[at] == '\n') return {LineBreak::lineEnd, at, at + 1};
    // A CR: CR LF, CR CR LF or a lone CR, as far as the bytes tell.
    const std::string_view after = bytes.substr(at + 1, 2);
    if (after.starts_with('\n')) return {LineBreak::lineEnd, at, at + 2};
    if (after == "\r\n") return {LineBreak::lineEnd, at, at + 3};
    if (more && (after.empty() || after == "\r")) return {LineBreak::unfinished, at, at};
    return {LineBreak::lineEnd, at, at + 1};
}

}  // namespace testoria

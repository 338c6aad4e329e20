#include "text/line_ends.h"

#include <algorithm>
#include <cstring>

namespace testoria {

LineBreak findLineBreak(std::string_view bytes, std::size_t from, bool more, bool stopAtCtrlZ) {
    const char* data = bytes.data();
    const char* const last = data + bytes.size();
    // The first CR, LF or Ctrl-Z: one memchr a stop, each over no more than
    // what the one before left, a block at a time, so that a file without
    // one of them (lone CRs, no LF) is not searched to its end for every line.
    constexpr std::size_t block = 512;
    const char* end = last;
    for (const char* start = data + from; start < last && end == last;) {
        const char* blockEnd = start + std::min(block, static_cast<std::size_t>(last - start));
        const char* found = blockEnd;
        for (char stop : {'\n', '\r', ctrlZ}) {
            if (stop == ctrlZ && !stopAtCtrlZ) continue;
            const auto left = static_cast<std::size_t>(found - start);
            if (const void* hit = std::memchr(start, stop, left)) found = static_cast<const char*>(hit);
        }
        if (found != blockEnd) end = found;
        start = blockEnd;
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

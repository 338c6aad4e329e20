#include "text/line_ends.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace testoria {

namespace {

// The first CR, LF or (when it counts) Ctrl-Z from `p` on, or `last`. Lines
// are short, so sixteen bytes are looked at a time where the machine can,
// rather than once for each of the three.
const char* firstStop(const char* p, const char* const last, bool stopAtCtrlZ) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i end = _mm_set1_epi8(stopAtCtrlZ ? ctrlZ : '\n');
    for (; last - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, end));
        if (const int mask = _mm_movemask_epi8(hit); mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p < last; ++p)
        if (*p == '\n' || *p == '\r' || (stopAtCtrlZ && *p == ctrlZ)) return p;
    return last;
}

}  // namespace

LineBreak findLineBreak(std::string_view bytes, std::size_t from, bool more, bool stopAtCtrlZ) {
    const char* const data = bytes.data();
    const std::size_t at =
        static_cast<std::size_t>(firstStop(data + from, data + bytes.size(), stopAtCtrlZ) - data);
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

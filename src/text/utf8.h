// The one UTF-8 decoder of the station: strict UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF), one character at a time. The teacher's
// files, the question banks, the check and the station's own texts (the
// _cp866 literal) are all read through it, so they agree on every byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace testoria {

// One step at the start of `bytes`, which is not empty.
struct Utf8Step {
    enum Kind { character, malformed, incomplete } kind = malformed;
    char32_t codePoint = 0;  // for a character
    std::size_t length = 0;  // bytes it takes: a malformed run is at least 1 long; an
                             // incomplete sequence takes all of `bytes`
};

constexpr Utf8Step utf8Step(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {Utf8Step::character, lead, 1};
    std::size_t extra = 0;
    char32_t codePoint = 0;
    // The range the second byte must lie in; the others are 80-BF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return {Utf8Step::malformed, 0, 1};
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k >= bytes.size()) return {Utf8Step::incomplete, 0, bytes.size()};
        const unsigned char next = byte(k);
        if (next < low || next > high) return {Utf8Step::malformed, 0, k};
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {Utf8Step::character, codePoint, extra + 1};
}

}  // namespace testoria

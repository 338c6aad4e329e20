// Scans of a run of bytes for a few byte values at a time, eight bytes to a
// step: the readers of long files (the journal above all) look at every
// byte, and a byte at a time, or a memchr for each short field, costs more
// than the reading itself.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace testoria {

namespace byte_scan {

inline constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;

inline std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}
// The high bit of each byte of `word` that is 0; exact for the lowest such
// byte, which is all the scans below use.
inline std::uint64_t zeroBytes(std::uint64_t word) {
    return (word - ones) & ~word & highs;
}
inline std::uint64_t bytesEqual(std::uint64_t word, unsigned char value) {
    return zeroBytes(word ^ (ones * value));
}

}  // namespace byte_scan

// The first byte of [p, end) that is `a` or `b`; `end` when there is none.
inline const char* findEitherByte(const char* p, const char* end, char a, char b) {
    using namespace byte_scan;
    for (; end - p >= 8; p += 8) {
        const std::uint64_t word = load(p);
        const std::uint64_t hits =
            bytesEqual(word, static_cast<unsigned char>(a)) | bytesEqual(word, static_cast<unsigned char>(b));
        if (hits) return p + std::countr_zero(hits) / 8;
    }
    for (; p < end; ++p)
        if (*p == a || *p == b) return p;
    return end;
}

// Whether [p, end) holds a control character: a byte below 0x20, or 0x7F.
inline bool hasControlByte(const char* p, const char* end) {
    using namespace byte_scan;
    std::uint64_t hits = 0;
    for (; end - p >= 8; p += 8) {
        const std::uint64_t word = load(p);
        // Below 0x20: what subtracting 0x20 borrows from, among bytes without the high bit.
        hits |= ((word - ones * 0x20) & ~word & highs) | bytesEqual(word, 0x7F);
    }
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return hits != 0;
}

}  // namespace testoria

// The two other code pages Russian editors save in: Windows-1251 (the
// "ANSI" of a Russian Windows) and KOI8-R. Each table gives the code point
// of every byte; both keep ASCII as it is. 0 marks the one byte of 1251
// that has no character (0x98).
#pragma once

#include <array>

namespace testoria {

inline constexpr std::array<char32_t, 256> windows1251ToUnicode = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 128; ++i) t[i] = static_cast<char32_t>(i);
    constexpr char32_t upper[64] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    for (int i = 0; i < 64; ++i) t[128 + i] = upper[i];
    for (int i = 0; i < 64; ++i) t[192 + i] = 0x0410 + static_cast<char32_t>(i);  // А-Я а-я
    return t;
}();

inline constexpr std::array<char32_t, 256> koi8rToUnicode = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 128; ++i) t[i] = static_cast<char32_t>(i);
    constexpr char32_t upper[64] = {
        0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C,
        0x2580, 0x2584, 0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219,
        0x221A, 0x2248, 0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, 0x2550,
        0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, 0x2557, 0x2558, 0x2559, 0x255A,
        0x255B, 0x255C, 0x255D, 0x255E, 0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564,
        0x2565, 0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9};
    for (int i = 0; i < 64; ++i) t[128 + i] = upper[i];
    // The letters in the order of the Latin ones they stand for: ю а б ц д е ф г ...
    constexpr char32_t letters[32] = {U'ю', U'а', U'б', U'ц', U'д', U'е', U'ф', U'г', U'х', U'и', U'й',
                                      U'к', U'л', U'м', U'н', U'о', U'п', U'я', U'р', U'с', U'т', U'у',
                                      U'ж', U'в', U'ь', U'ы', U'з', U'ш', U'э', U'щ', U'ч', U'ъ'};
    for (int i = 0; i < 32; ++i) {
        t[192 + i] = letters[i];
        t[224 + i] = letters[i] - 0x20;  // the capitals
    }
    return t;
}();

}  // namespace testoria

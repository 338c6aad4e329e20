#include "registration/key_map.h"

#include <array>

#include "text/cp866.h"

namespace testoria {

namespace {

constexpr int blank = 32;
constexpr int firstCapital = 128, lastCapital = 159;      // А-Я
constexpr int firstSmallLow = 160, lastSmallLow = 175;    // а-п
constexpr int firstSmallHigh = 224, lastSmallHigh = 239;  // р-я
constexpr int smallLowToCapital = 32, smallHighToCapital = 80;

// Latin letter keys A-Z and the Cyrillic capital on the same key.
constexpr auto letterKeys = "ФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯ"_cp866;

// Punctuation keys that carry a letter in the Russian layout: both
// characters of the key enter the same capital.
struct PunctuationKey {
    char plain, shifted;
    decltype("Ж"_cp866) letter;
};
constexpr PunctuationKey punctuationKeys[] = {
    {';', ':', "Ж"_cp866}, {'\'', '"', "Э"_cp866}, {',', '<', "Б"_cp866},
    {'.', '>', "Ю"_cp866}, {'[', '{', "Х"_cp866},  {']', '}', "Ъ"_cp866},
};

constexpr std::array<int, 256> keyTable = [] {
    std::array<int, 256> t{};
    t[blank] = blank;
    for (int d = '0'; d <= '9'; ++d) t[d] = d;
    for (int i = 0; i < 26; ++i) {
        int capital = static_cast<unsigned char>(letterKeys.bytes[i]);
        t['A' + i] = capital;
        t['a' + i] = capital;
    }
    for (const auto& k : punctuationKeys) {
        int capital = static_cast<unsigned char>(k.letter.bytes[0]);
        t[static_cast<unsigned char>(k.plain)] = capital;
        t[static_cast<unsigned char>(k.shifted)] = capital;
    }
    for (int c = firstCapital; c <= lastCapital; ++c) t[c] = c;
    for (int c = firstSmallLow; c <= lastSmallLow; ++c) t[c] = c - smallLowToCapital;
    for (int c = firstSmallHigh; c <= lastSmallHigh; ++c) t[c] = c - smallHighToCapital;
    return t;
}();

}  // namespace

KeyMap buildKeyMap() {
    return keyTable;
}

}  // namespace testoria

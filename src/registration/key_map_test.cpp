#include "registration/key_map.h"

#include <gtest/gtest.h>

#include <map>

#include "console/virtual/virtual_console.h"
#include "text/cp866.h"

namespace testoria {
namespace {

// The expected table, written key row by key row as the keyboard shows it.
std::map<int, int> expectedEntries() {
    std::map<int, int> want;
    auto sameKeys = [&](std::string_view latin, std::string_view cyrillicUtf8) {
        std::string cyr = utf8ToCp866(cyrillicUtf8);
        EXPECT_EQ(latin.size(), cyr.size()) << latin;
        for (std::size_t i = 0; i < latin.size(); ++i)
            want[static_cast<unsigned char>(latin[i])] = static_cast<unsigned char>(cyr[i]);
    };
    sameKeys("qwertyuiop[]", "ЙЦУКЕНГШЩЗХЪ");
    sameKeys("QWERTYUIOP{}", "ЙЦУКЕНГШЩЗХЪ");
    sameKeys("asdfghjkl;'", "ФЫВАПРОЛДЖЭ");
    sameKeys("ASDFGHJKL:\"", "ФЫВАПРОЛДЖЭ");
    sameKeys("zxcvbnm,.", "ЯЧСМИТЬБЮ");
    sameKeys("ZXCVBNM<>", "ЯЧСМИТЬБЮ");
    sameKeys("0123456789 ", "0123456789 ");
    const std::string capitals = utf8ToCp866("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    const std::string smalls = utf8ToCp866("абвгдежзийклмнопрстуфхцчшщъыьэюя");
    for (std::size_t i = 0; i < capitals.size(); ++i) {
        int capital = static_cast<unsigned char>(capitals[i]);
        want[capital] = capital;
        want[static_cast<unsigned char>(smalls[i])] = capital;
    }
    return want;
}

TEST(KeyMap, EveryCodeOfTheTable) {
    const KeyMap keyMap = buildKeyMap();
    auto want = expectedEntries();
    ASSERT_EQ(want.size(), 2u * 26 + 12 + 11 + 2 * 32);
    for (int code = 0; code < 256; ++code) {
        auto it = want.find(code);
        EXPECT_EQ(keyMap[code], it == want.end() ? 0 : it->second) << "code " << code;
    }
}

TEST(KeyMap, KeysThatEnterNothing) {
    const KeyMap keyMap = buildKeyMap();
    // NUL of an extended key, Ctrl-C, Backspace, Tab, Enter, Ctrl-Z, Esc,
    // Ctrl-\, hyphen, slash, question mark, grave, tilde, DEL, Ё, ё, boxes.
    for (int code : {0, 3, 8, 9, 13, 26, 27, 28, 45, 47, 63, 96, 126, 127, 240, 241, 176, 219, 255})
        EXPECT_EQ(keyMap[code], 0) << "code " << code;
}

}  // namespace
}  // namespace testoria

#include "text/cp866.h"

#include <gtest/gtest.h>

#include <string>

namespace testoria {
namespace {

TEST(Cp866Literal, ProducesTheExactBytes) {
    constexpr auto text = "АяЁё═║╔█▄√↑↓→←"_cp866;
    const int expected[] = {128, 239, 240, 241, 205, 186, 201, 219, 220, 251, 24, 25, 26, 27};
    std::string bytes = text;
    ASSERT_EQ(bytes.size(), std::size(expected));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), expected[i]) << "character " << i;
}

TEST(Cp866Literal, KeepsAsciiAndControlBytes) {
    std::string s = "Нажмите <ENTER>\r\n"_cp866;
    EXPECT_EQ(s, "\x8D\xA0\xA6\xAC\xA8\xE2\xA5 <ENTER>\r\n");
    EXPECT_EQ(std::string(""_cp866), "");
}

TEST(Cp866Text, RoundTripsEveryPrintableByte) {
    for (int b = 32; b < 256; ++b) {
        std::string byte(1, static_cast<char>(b));
        std::string utf8 = cp866ToUtf8(byte);
        EXPECT_EQ(utf8ToCp866(utf8), byte) << "byte " << b << " shown as " << utf8;
    }
}

TEST(Cp866Text, ShowsControlCodesAsGlyphs) {
    EXPECT_EQ(cp866ToUtf8("\x18\x19\x1A\x1B"), "↑↓→←");
    EXPECT_EQ(cp866ToUtf8("\xFB\xDB\xDC"), "√█▄");
    EXPECT_EQ(cp866ToUtf8("\r"), "♪");
}

TEST(Cp866Text, Utf8WithoutACodeBecomesAQuestionMark) {
    struct Case {
        std::string utf8, cp866;
    };
    const Case cases[] = {
        {"€5", "?5"},                // no such character in the code page
        {"a\xFFz", "a?z"},           // not UTF-8
        {"\xD0", "?"},               // cut in the middle of a character
        {"\xD0\x41", "?A"},          // a lead byte followed by ASCII
        {"😀", "?"},                  // four bytes
        {"☺", "?"},                  // a control glyph other than the arrows
        {"Ёж\r\n", "\xF0\xA6\r\n"},  // controls pass as they are
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToCp866(c.utf8), c.cp866) << c.utf8;
}

}  // namespace
}  // namespace testoria

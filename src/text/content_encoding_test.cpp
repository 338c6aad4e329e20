#include "text/content_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp866.h"

namespace testoria {
namespace {

const std::string kinematics = "Кинематика";  // UTF-8 in this source

TEST(ContentEncoding, DecidedByTheWholeFile) {
    struct Case {
        const char* name;
        std::string bytes;
        ContentEncoding encoding;
    } cases[] = {
        {"UTF-8 with a Cyrillic word", "3\r\n" + kinematics + "\r\n", ContentEncoding::utf8},
        {"UTF-8 with its mark", std::string(utf8Mark) + "3\r\n" + kinematics, ContentEncoding::utf8WithMark},
        {"only the mark", std::string(utf8Mark), ContentEncoding::utf8WithMark},
        {"the mark before bytes that are no UTF-8", std::string(utf8Mark) + "\x8A\xA8",
         ContentEncoding::utf8WithMark},
        {"code page 866", utf8ToCp866("3\r\n" + kinematics + "\r\n"), ContentEncoding::cp866},
        {"plain ASCII is read as it is", "3\r\nPhysics\r\n", ContentEncoding::cp866},
        {"empty", "", ContentEncoding::cp866},
        // One stray byte anywhere, even at the very end, makes the file CP866.
        {"UTF-8 but for its last byte", kinematics + "\xA0", ContentEncoding::cp866},
        {"a sequence cut at the end", kinematics + "\xD0", ContentEncoding::cp866},
        {"an overlong form", "a\xC0\xAF", ContentEncoding::cp866},
        {"a surrogate", "a\xED\xA0\x80", ContentEncoding::cp866},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80", ContentEncoding::cp866},
        // What follows a Ctrl-Z is never read, so it does not count.
        {"bytes after a Ctrl-Z", kinematics + "\x1A\xA0\xA1", ContentEncoding::utf8},
        {"UTF-8 only after a Ctrl-Z", "ab\x1A" + kinematics, ContentEncoding::cp866},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contentEncoding(c.bytes), c.encoding);
        // Fed a byte at a time, as pieces cut anywhere, the verdict is the same.
        EncodingDetector detector;
        for (char b : c.bytes) detector.feed(std::string_view(&b, 1));
        EXPECT_EQ(detector.result(), c.encoding);
    }
}

TEST(ContentEncoding, Utf8BecomesTheSameBytesAsTheCodePage) {
    const std::string text = "*2\r\n#3\r\n#2Какова единица скорости? Ёж, ёж, №1, 5°\r\n$метр в секунду\r\n";
    const std::string cp866 = utf8ToCp866(text);
    EXPECT_EQ(contentAsCp866(text), cp866);
    EXPECT_EQ(contentAsCp866(std::string(utf8Mark) + text), cp866);  // the mark is dropped
    EXPECT_EQ(contentAsCp866(cp866), cp866);                         // CP866 byte for byte
}

TEST(ContentEncoding, WhatTheCodePageCannotShowBecomesAQuestionMark) {
    struct Case {
        std::string utf8, cp866;
    } cases[] = {
        {"«Война и мир»", utf8ToCp866("?Война и мир?")},
        {"ток — это", utf8ToCp866("ток ? это")},
        {"a–b", "a?b"},
        {"€ 😀", "? ?"},    // one "?" a character, whatever its length in bytes
        {"x\ty", "x\ty"},  // control characters pass as they are
    };
    for (const auto& c : cases) EXPECT_EQ(contentAsCp866("ж" + c.utf8), utf8ToCp866("ж") + c.cp866) << c.utf8;
}

TEST(ContentEncoding, MalformedBytesInAMarkedFileEachBecomeOneQuestionMark) {
    std::string marked = std::string(utf8Mark) + "ж\xFF" + "ж\xE2\x80" + "ж\xD0";
    EXPECT_EQ(contentAsCp866(marked), utf8ToCp866("ж?ж?ж?"));
}

TEST(ContentEncoding, ASequenceCutBetweenTwoPiecesIsDecodedWhole) {
    const std::string text = "ж—€😀";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        Utf8ToCp866Decoder decoder;
        std::string out;
        decoder.decode(std::string_view(text).substr(0, cut), out);
        decoder.decode(std::string_view(text).substr(cut), out);
        decoder.finish(out);
        EXPECT_EQ(out, utf8ToCp866("ж") + "???") << "cut at " << cut;
    }
}

TEST(ContentEncoding, LineEnds) {
    struct Case {
        std::string bytes;
        std::size_t at, length;
    } cases[] = {
        {"a\r\nb", 1, 2}, {"a\nb", 1, 1}, {"a\rb", 1, 1}, {"a\r\r\nb", 1, 3}, {"a\r\rb", 1, 1}, {"a\r", 1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(lineEndLength(c.bytes, c.at), c.length) << c.bytes;
}

}  // namespace
}  // namespace testoria

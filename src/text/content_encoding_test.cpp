#include "text/content_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/saved_text.h"
#include "text/code_pages.h"
#include "text/cp866.h"

namespace testoria {
namespace {

std::string encoded(const std::string& utf8, const char* to) {
    return encodedWith(utf8, to);
}

const std::string kinematics = "Кинематика";  // UTF-8 in this source
const std::string catalogText = "1 Механика\r\n2 Оптика\r\n#\r\n1 Кинематика\r\n2 Динамика\r\n#\r\n";
const std::string capitals = "ВВЕДИТЕ НОМЕР ВОПРОСА\r\n";
const std::string topicText =
    "3\r\nКинематика. Ёмкость\r\nВопросы составлены для первого курса\r\n*1\r\n#1Что изучает "
    "кинематика?\r\n$Движение тел без учёта его причин\r\n?Причины движения тел\r\n";
const std::string configWithComments =
    "1\r\n3 вопроса в тесте\r\n1\r\n30 секунд на результат\r\nсок код руководителя\r\n0\r\n";

// The texts a teacher's editors save, each in the encodings that hold it;
// the file must be taken for the one it was saved in.
TEST(ContentEncoding, TakesEachFileForTheEncodingItWasSavedIn) {
    struct Case {
        const char* name;
        std::string utf8;
    } texts[] = {
        {"a word", kinematics + "\r\n"},
        {"a catalog", catalogText},
        {"a line of capitals", capitals},
        {"a topic", topicText},
        {"a configuration with comments", configWithComments},
        {"a title with ё", "Учёт сил трения\r\n"},
    };
    struct Saving {
        const char* iconvName;
        ContentEncoding encoding;
    } savings[] = {{"CP866", ContentEncoding::cp866},
                   {"WINDOWS-1251", ContentEncoding::windows1251},
                   {"KOI8-R", ContentEncoding::koi8r}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(contentEncoding(t.utf8), ContentEncoding::utf8);
        EXPECT_EQ(contentEncoding(std::string(utf8Mark) + t.utf8), ContentEncoding::utf8WithMark);
        for (const auto& s : savings) {
            const std::string bytes = encoded(t.utf8, s.iconvName);
            EXPECT_EQ(contentEncoding(bytes), s.encoding) << s.iconvName;
            // Read, each gives the code page 866 text of the original.
            EXPECT_EQ(contentAsCp866(bytes), utf8ToCp866(t.utf8)) << s.iconvName;
        }
    }
}

TEST(ContentEncoding, DecidedByTheWholeFile) {
    struct Case {
        const char* name;
        std::string bytes;
        ContentEncoding encoding;
    } cases[] = {
        {"only the mark", std::string(utf8Mark), ContentEncoding::utf8WithMark},
        {"the mark before bytes that are no UTF-8", std::string(utf8Mark) + "\x8A\xA8",
         ContentEncoding::utf8WithMark},
        {"plain ASCII is read as it is", "3\r\nPhysics\r\n", ContentEncoding::cp866},
        {"empty", "", ContentEncoding::cp866},
        // A stray byte in UTF-8 text leaves it UTF-8, at the end too.
        {"UTF-8 but for its last byte", kinematics + "\xA0", ContentEncoding::utf8},
        {"UTF-8 with a byte of another code page", "Ско\xF0рость " + kinematics, ContentEncoding::utf8},
        {"a sequence cut at the end", kinematics + "\xD0", ContentEncoding::utf8},
        // Forms strict UTF-8 refuses: read in a one-byte code page (the
        // frame pieces of the overlong one make it Windows-1251).
        {"an overlong form", "a\xC0\xAF", ContentEncoding::windows1251},
        {"a surrogate", "a\xED\xA0\x80", ContentEncoding::cp866},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80", ContentEncoding::cp866},
        // Valid UTF-8 that is no text of the station's languages is CP866:
        // "сок" is U+1BAA, "мир" in CP866 is no UTF-8 at all.
        {"a CP866 code that is valid UTF-8", utf8ToCp866("1\r\n10\r\n1\r\n30\r\nсок\r\n0\r\n"),
         ContentEncoding::cp866},
        {"CP866 Cyrillic", utf8ToCp866("3\r\n" + kinematics + "\r\n"), ContentEncoding::cp866},
        // A frame of box pieces in CP866 is no KOI8-R text.
        {"a CP866 frame around a word", utf8ToCp866("╔════════╗\r\n║ " + kinematics + " ║\r\n╚════════╝\r\n"),
         ContentEncoding::cp866},
        // What follows a Ctrl-Z is never read, so it does not count.
        {"bytes after a Ctrl-Z", kinematics + "\x1A\xA0\xA1\xA2\xA3", ContentEncoding::utf8},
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

// Every lower-case three-letter code of code page 866 (33 letters with ё)
// in an old-format CONFIG.QZ is taken for CP866 and read as it is, the
// 3840 that happen to be valid UTF-8 among them.
TEST(ContentEncoding, EveryLowerCaseCp866CodeStaysCp866) {
    std::vector<std::string> letters;
    for (int b = 0xA0; b <= 0xAF; ++b) letters.emplace_back(1, static_cast<char>(b));  // а-п
    for (int b = 0xE0; b <= 0xEF; ++b) letters.emplace_back(1, static_cast<char>(b));  // р-я
    letters.emplace_back(1, '\xF1');                                                   // ё
    int codes = 0, validUtf8 = 0;
    for (const auto& a : letters)
        for (const auto& b : letters)
            for (const auto& c : letters) {
                std::string code = a;
                code += b;
                code += c;
                std::string file = "1\r\n10\r\n1\r\n30\r\n";
                file += code;
                file += "\r\n0\r\n";
                ++codes;
                if (utf8Step(code).kind == Utf8Step::character && utf8Step(code).length == 3) ++validUtf8;
                ASSERT_EQ(contentEncoding(file), ContentEncoding::cp866) << cp866ToUtf8(code);
                ASSERT_EQ(contentAsCp866(file), file) << cp866ToUtf8(code);
            }
    EXPECT_EQ(codes, 33 * 33 * 33);
    EXPECT_EQ(validUtf8, 3840);
}

// The two code pages' tables agree with the C library's.
TEST(ContentEncoding, CodePageTablesAgreeWithIconv) {
    struct Table {
        const char* iconvName;
        const std::array<char32_t, 256>& table;
    } tables[] = {
        {"WINDOWS-1251", windows1251ToUnicode}, {"KOI8-R", koi8rToUnicode}, {"CP866", cp866ToUnicode}};
    for (const auto& t : tables) {
        for (int b = 0x80; b < 256; ++b) {
            if (t.table[b] == 0) continue;  // 1251 has no character at 0x98
            EXPECT_EQ(encoded(utf8Of(t.table[b]), t.iconvName), std::string(1, static_cast<char>(b)))
                << t.iconvName << " byte " << b;
        }
    }
}

// No character of a teacher's file becomes a control code, however it is
// saved: every code point from U+0020 up gives bytes from 32 up, and never
// more of them than its UTF-8 has (the decoder writes in place).
TEST(ContentEncoding, NoCharacterBecomesAControlCode) {
    for (char32_t cp = 0x20; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        const Cp866Character c = contentCharacter(cp);
        ASSERT_LE(c.size, utf8Of(cp).size()) << std::hex << static_cast<unsigned>(cp);
        for (std::size_t i = 0; i < c.size; ++i)
            ASSERT_GE(static_cast<unsigned char>(c.bytes[i]), 32) << std::hex << static_cast<unsigned>(cp);
        if (cp != 0xFEFF) {
            ASSERT_GE(c.size, 1) << std::hex << static_cast<unsigned>(cp);
        }
    }
}

// The pictures code page 866 shows for the control codes 1-31 (☺ ♪ → ...)
// in a UTF-8, Windows-1251 or KOI8-R file: each becomes its usual
// replacement or "?", never the control code whose picture it is; a line
// with "→" is read whole.
TEST(ContentEncoding, ControlPicturesBecomeReplacements) {
    for (int code = 1; code < 32; ++code) {
        const char32_t picture = cp866ToUnicode[code];
        const std::string shown = contentAsCp866("ж" + utf8Of(picture) + "ж");
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(0, 1), utf8ToCp866("ж"));
        EXPECT_EQ(shown.substr(shown.size() - 1), utf8ToCp866("ж"));
        for (char b : shown.substr(1, shown.size() - 2))
            EXPECT_GE(static_cast<unsigned char>(b), 32)
                << "picture of code " << code << ": " << utf8Of(picture);
    }
    EXPECT_EQ(contentAsCp866("2H2 + O2 → 2H2O\r\n?вода\r\n"), utf8ToCp866("2H2 + O2 -> 2H2O\r\n?вода\r\n"));
    EXPECT_EQ(contentAsCp866("ж←↔•‼►◄☺♪"), utf8ToCp866("ж<-<->-!!><??"));
    // The code pages' own bullet and ellipsis too.
    EXPECT_EQ(contentAsCp866(encoded("Ответ — «да»… • " + kinematics, "WINDOWS-1251")),
              utf8ToCp866("Ответ - \"да\"... - " + kinematics));
}

TEST(ContentEncoding, WhatTheCodePageCannotShowBecomesItsReplacementOrAQuestionMark) {
    struct Case {
        std::string utf8, cp866;
    } cases[] = {
        {"«Война и мир»", utf8ToCp866("\"Война и мир\"")},
        {"ток — это", utf8ToCp866("ток - это")},
        {"a–b", "a-b"},
        {"x ≥ 0, y ≤ 1, z ≠ 2, 5 ± 1", "x >= 0, y <= 1, z != 2, 5 +- 1"},
        {"€ 😀", "? ?"},    // one "?" a character, whatever its length in bytes
        {"x\ty", "x\ty"},  // control characters in the file stay themselves
        {"Ёё №5 5°C √2", utf8ToCp866("Ёё №5 5°C √2")},
    };
    for (const auto& c : cases) EXPECT_EQ(contentAsCp866("ж" + c.utf8), utf8ToCp866("ж") + c.cp866) << c.utf8;
}

TEST(ContentEncoding, MalformedBytesEachBecomeOneQuestionMark) {
    std::string marked = std::string(utf8Mark) + "ж\xFF" + "ж\xE2\x80" + "ж\xD0";
    EXPECT_EQ(contentAsCp866(marked), utf8ToCp866("ж?ж?ж?"));
    // Unmarked, one stray byte among UTF-8 letters: the rest still UTF-8.
    EXPECT_EQ(contentAsCp866(kinematics + "\xFF" + kinematics), utf8ToCp866(kinematics + "?" + kinematics));
}

TEST(ContentEncoding, ASequenceCutBetweenTwoPiecesIsDecodedWhole) {
    const std::string text = "ж—€😀ё";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ContentDecoder decoder(ContentEncoding::utf8);
        std::string out;
        decoder.decode(std::string_view(text).substr(0, cut), out);
        decoder.decode(std::string_view(text).substr(cut), out);
        decoder.finish(out);
        EXPECT_EQ(out, utf8ToCp866("ж-??ё")) << "cut at " << cut;
    }
}

// Texts whose counts a wrong cut between two parts would change: UTF-8
// sequences of two, three and four bytes and malformed runs beside line
// ends, the code pages' letters that look like UTF-8 leads and
// continuations, a frame's repeated bytes, and a sequence cut at the end.
std::vector<std::string> partedTexts() {
    const std::string frame = "╔══╗\r\n║ " + kinematics + " ║\r\n╚══╝\r\n";
    return {
        topicText,
        std::string(utf8Mark).substr(1) +
            "ж—€😀ё\r\nж\xFF\n\xE2\x80\r\rж\xF0\x9F\x98\n\xED\xA0\x80ё\xC0\xAF\r\n",
        "ab\xE2\x95\x90\xE2\x95\x90\n\xE2\x95\x90\r\n" + kinematics + "\xD0",
        utf8ToCp866(topicText + frame) + "\r\n\xE0\xA0\xE0\r\xE0",
        encoded(topicText + "«Ёж» № 5…\r\n", "WINDOWS-1251"),
        encoded(topicText + frame, "KOI8-R"),
        utf8ToCp866(frame + "═══\n═\n═"),
    };
}

// Cut after any ASCII byte, two parts counted apart and added up count
// what one detector fed the whole counts; so does any number of parts
// encodingParts makes, which cover the text and end with ASCII bytes.
TEST(ContentEncoding, PartsCountedApartCountAsTheWhole) {
    for (const std::string& text : partedTexts()) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EncodingDetector whole;
        whole.feed(text);
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            if (static_cast<unsigned char>(text[cut - 1]) >= 0x80) continue;
            EncodingDetector first, second;
            first.feedPart(std::string_view(text).substr(0, cut));
            second.feedPart(std::string_view(text).substr(cut));
            first.add(second);
            ASSERT_EQ(first.tally(), whole.tally()) << "cut at " << cut;
        }
        for (std::size_t parts = 1; parts <= 64; ++parts) {
            const std::vector<std::string_view> pieces = encodingParts(text, parts);
            ASSERT_FALSE(pieces.empty());
            ASSERT_LE(pieces.size(), parts);
            std::string joined;
            EncodingDetector added;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                joined += pieces[k];
                if (k + 1 < pieces.size()) {
                    ASSERT_LT(static_cast<unsigned char>(pieces[k].back()), 0x80) << parts << " parts";
                }
                EncodingDetector part;
                part.feedPart(pieces[k]);
                added.add(part);
            }
            ASSERT_EQ(joined, text) << parts << " parts";
            ASSERT_EQ(added.tally(), whole.tally()) << parts << " parts";
        }
    }
}

// Parts as nearly equal as the text allows: a text of ASCII lines gives as
// many as asked; one without ASCII bytes stays whole.
TEST(ContentEncoding, PartsAreNearlyEqual) {
    const std::string lines = [] {
        std::string t;
        for (int i = 0; i < 1000; ++i) t += "*" + std::to_string(i % 10) + "\r\n";
        return t;
    }();
    const std::vector<std::string_view> pieces = encodingParts(lines, 8);
    ASSERT_EQ(pieces.size(), 8U);
    for (std::string_view p : pieces) EXPECT_NEAR(static_cast<double>(p.size()), lines.size() / 8.0, 2.0);
    EXPECT_EQ(encodingParts(utf8ToCp866("жжжжжжжж"), 4).size(), 1U);
    EXPECT_EQ(encodingParts("", 4).size(), 1U);
}

// On threads, with parts as small as a byte, the decision of one detector:
// the mark and a Ctrl-Z as well, and files shorter than a part.
TEST(ContentEncoding, DecidedOnThreadsAsByOneDetector) {
    std::vector<std::string> texts = partedTexts();
    texts.push_back(std::string(utf8Mark) + "\x8A\xA8\r\n");
    texts.push_back(kinematics + "\r\n\x1A\xA0\xA1\xA2\xA3");
    texts.push_back("ab\r\n\x1A" + kinematics);
    texts.push_back("\xEF\xBB");
    texts.push_back("");
    for (const std::string& text : texts)
        for (unsigned threads = 1; threads <= 8; ++threads)
            for (std::size_t leastPart : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20})
                EXPECT_EQ(contentEncoding(text, threads, leastPart), contentEncoding(text))
                    << ::testing::PrintToString(text) << " on " << threads << " threads";
}

TEST(ContentEncoding, NamesTheEncodings) {
    EXPECT_STREQ(encodingName(ContentEncoding::cp866), "code page 866");
    EXPECT_STREQ(encodingName(ContentEncoding::utf8WithMark), "UTF-8 with its mark");
    EXPECT_STREQ(encodingName(ContentEncoding::windows1251), "Windows-1251");
    EXPECT_STREQ(encodingName(ContentEncoding::koi8r), "KOI8-R");
}

}  // namespace
}  // namespace testoria

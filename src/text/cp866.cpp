/*
 * Converts text between UTF-8 and code page 866 at run time, one decoded step or one byte at a
 * time. The two directions are not inverse for control bytes: CR becomes ♪, which converts back to
 * '?'. utf8ToCp866 does not consult usualReplacement, so a caller wanting "-" for a dash must
 * substitute it first.
 */
#include "text/cp866.h"

namespace testoria {

std::string utf8ToCp866(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const Utf8Step step = utf8Step(utf8.substr(i));
        const int code = step.kind == Utf8Step::character ? cp866ByteFor(step.codePoint) : -1;
        out += code < 0 ? '?' : static_cast<char>(code);
        // A malformed step must also advance by at least one byte, or the loop would not end.
        i += step.length;
    }
    return out;
}

std::string utf8Of(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For example, U+0410 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x10 = 0x90.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string cp866ToUtf8(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    // Where char is signed, bytes from 128 up would index the table negatively without the cast.
    for (char c : cp866) out += utf8Of(cp866ToUnicode[static_cast<unsigned char>(c)]);
    return out;
}

const char* usualReplacement(char32_t cp) {
    switch (cp) {
        case 0x00AB:  // « »
        case 0x00BB:
        case 0x201C:  // “ ” „ ‟
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:  // ″
            return "\"";
        case 0x2018:  // ‘ ’ ‚ ′
        case 0x2019:
        case 0x201A:
        case 0x2032:
            return "'";
        case 0x2010:  // the hyphens and dashes, and the minus sign
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2212:
            return "-";
        case 0x2026:  // …
            return "...";
        case 0x00D7:  // ×
            return "x";
        default:
            // Null means no replacement, so test it before building a string.
            return nullptr;
    }
}

}  // namespace testoria

// Code page 866: the table from its bytes to Unicode, and the compile-time
// literal `"..."_cp866` that turns the station's UTF-8 source texts into the
// exact CP866 bytes the screen, the files and the protocol hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace testoria {

// Unicode code point shown for every CP866 byte. The control range 0-31 and
// 127 map to their PC glyphs (24 is the up arrow, 26 the right arrow, ...).
inline constexpr std::array<char32_t, 256> cp866ToUnicode = [] {
    std::array<char32_t, 256> t{};
    constexpr char32_t low[32] = {U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660',
                                  U'\u2022', U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A',
                                  U'\u266B', U'\u263C', U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6',
                                  U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190',
                                  U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    t[127] = U'\u2302';
    for (int i = 0; i < 48; ++i) t[128 + i] = U'\u0410' + i;  // А-Я а-п
    constexpr char32_t box[48] = {U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562',
                                  U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C',
                                  U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500',
                                  U'\u253C', U'\u255E', U'\u255F', U'\u255A', U'\u2554', U'\u2569', U'\u2566',
                                  U'\u2560', U'\u2550', U'\u256C', U'\u2567', U'\u2568', U'\u2564', U'\u2565',
                                  U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A', U'\u2518',
                                  U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580'};
    for (int i = 0; i < 48; ++i) t[176 + i] = box[i];
    for (int i = 0; i < 16; ++i) t[224 + i] = U'\u0440' + i;  // р-я
    constexpr char32_t high[16] = {U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457',
                                   U'\u040E', U'\u045E', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A',
                                   U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0'};
    for (int i = 0; i < 16; ++i) t[240 + i] = high[i];
    return t;
}();

// The CP866 byte for a code point, or -1 when the code page has none.
// Printable ASCII maps to itself and the house glyph to 127; of the control
// range only the arrow glyphs 24-27 are accepted, since those are the ones
// the station writes (a typed smiley must not become a control key).
constexpr int unicodeToCp866(char32_t cp) {
    if (cp >= 32 && cp < 127) return static_cast<int>(cp);
    if (cp == cp866ToUnicode[127]) return 127;
    for (int i = 24; i <= 27; ++i)
        if (cp866ToUnicode[i] == cp) return i;
    for (int i = 128; i < 256; ++i)
        if (cp866ToUnicode[i] == cp) return i;
    return -1;
}

// The byte a code point is written as: control characters ("\r\n") pass as
// they are, everything else through the code page; -1 when it has none.
constexpr int cp866ByteFor(char32_t cp) {
    if (cp < 32 || cp == 127) return static_cast<int>(cp);
    return unicodeToCp866(cp);
}

// The station's own UTF-8 text to CP866, as the _cp866 literal turns it
// (the arrows become their glyph codes 24-27); code points the code page
// lacks, and malformed bytes, become '?'. A teacher's file is read through
// content_encoding.h instead, where no character becomes a control code.
std::string utf8ToCp866(std::string_view utf8);
// CP866 text to UTF-8, every byte through cp866ToUnicode (controls as glyphs).
std::string cp866ToUtf8(std::string_view cp866);

// One code point in UTF-8.
std::string utf8Of(char32_t cp);

// The text usually written in place of a character code page 866 lacks:
// " for the typographic quotes, ' for the single ones, - for the dashes and
// the minus sign, ... and x; nothing for any other.
const char* usualReplacement(char32_t cp);

template <std::size_t N>
struct FixedUtf8 {
    char bytes[N]{};
    consteval FixedUtf8(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

// A CP866 text built at compile time; converts to std::string.
template <std::size_t N>
struct Cp866Text {
    std::array<char, N> bytes{};
    std::size_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }
};

template <std::size_t N>
std::string operator+(const Cp866Text<N>& a, std::string_view b) {
    std::string s(a.view());
    s += b;
    return s;
}
template <std::size_t N>
std::string operator+(std::string a, const Cp866Text<N>& b) {
    a += b.view();
    return a;
}
template <std::size_t N>
bool operator==(const std::string& a, const Cp866Text<N>& b) {
    return std::string_view(a) == b.view();
}

template <FixedUtf8 S>
consteval auto operator""_cp866() {
    Cp866Text<sizeof(S.bytes)> out{};
    const std::string_view text(S.bytes, sizeof(S.bytes) - 1);  // without the terminating NUL
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Step step = utf8Step(text.substr(i));
        const int code = step.kind == Utf8Step::character ? cp866ByteFor(step.codePoint) : -1;
        if (code < 0) throw "character has no code page 866 byte";
        out.bytes[out.size++] = static_cast<char>(code);
        i += step.length;
    }
    return out;
}

}  // namespace testoria

/*
 * Converts text between UTF-8 and the one-byte CP866 code page. Going to CP866, each UTF-8
 * sequence is put together into a code point, which `unicodeToCp866` then looks up; going back,
 * each byte indexes `cp866ToUnicode` and `appendUtf8` encodes the result. Bad sequences and
 * characters without a CP866 code become '?' instead of raising an error.
 */
#include "state/cp866.h"

namespace testoria {

// The lead byte gives the top bits and the number of continuation bytes, each adding six bits: D0
// 9D gives 0x10, then 0x10 * 64 + 0x1D = 0x41D, the letter Н.
std::string utf8ToCp866(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or a byte from F8 up, costs one '?' and one
            // byte.
            out += '?';
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            // The byte that breaks a sequence is not consumed, so it starts the next character: D0
            // 41 gives "?A".
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        if (!ok) {
            out += '?';
            continue;
        }
        // Control characters and DEL keep their codes without the table.
        if (cp < 32 || cp == 127) {
            out += static_cast<char>(cp);
            continue;
        }
        int code = unicodeToCp866(cp);
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

// Picks the length by the size of the code point: U+2551 needs three bytes, E2 95 91.
static void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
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
}

std::string cp866ToUtf8(std::string_view cp866) {
    std::string out;
    out.reserve(cp866.size() * 2);
    // Where `char` is signed, codes from 0x80 up are negative and would index before the table
    // without the cast.
    for (char c : cp866) appendUtf8(out, cp866ToUnicode[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace testoria

// The encodings of the content files. A teacher's file comes in whatever its
// editor saves: UTF-8 with or without the byte-order mark, code page 866 (the
// old stations' files, and DOS editors), Windows-1251 (a Russian Windows'
// "ANSI") or KOI8-R. Every one is turned into the CP866 bytes the station
// works in as it is read.
//
// The whole file decides, by a rule of our own (content_encoding.cpp says
// why): the mark makes it UTF-8; so does decoding as UTF-8 to text in the
// station's languages, with at most a stray malformed byte here and there
// (each becomes "?"). Otherwise it is one of the three one-byte code pages,
// and code page 866 unless its bytes hold what no CP866 text holds and
// another code page reads them as better Russian.
//
// No character ever becomes a control code: what code page 866 cannot show,
// and what it shows only as a control code's picture (→ ☺ ♪ ...), becomes
// its usual replacement (->, ", -, ...) or "?".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_ends.h"
#include "text/utf8.h"

namespace testoria {

enum class ContentEncoding { cp866, utf8, utf8WithMark, windows1251, koi8r };

inline constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
inline constexpr char unshownCharacter = '?';

// The encoding's name as a teacher knows it ("UTF-8", "Windows-1251", ...), in English.
const char* encodingName(ContentEncoding encoding);

// Decides a file's encoding from its bytes, fed in pieces as they are read.
class EncodingDetector {
public:
    void feed(std::string_view bytes);
    // True once the rest of the file changes nothing: it has the mark, or it
    // has reached a Ctrl-Z (nothing after one is read).
    bool decided() const { return marked_ || ended_; }
    ContentEncoding result() const;

    // What the decision rests on: the counts of what has been fed.
    struct Tally {
        // Multi-byte UTF-8 characters (other than the two-byte ones, which
        // pairs holds) in the station's languages, others, and malformed runs.
        std::uint64_t textCharacters = 0, otherCharacters = 0, malformed = 0;
        // How often each byte from 0x80 up stands, a byte repeating the one
        // before it not counted (runs of a frame's ═══ are no letters); the
        // bytes of two-byte characters are counted as pairs instead, a counter
        // a character (lead 0xC0-0xDF, continuation), and folded in at the end.
        std::array<std::uint64_t, 128> highBytes{};
        std::array<std::uint32_t, 32 * 64> pairs{};
        std::array<std::uint32_t, 32> repeatedLeads{};  // leads of pairs that repeated the byte before
        std::string tail;                               // an unfinished sequence at the end of the last piece
        bool operator==(const Tally&) const = default;
    };
    const Tally& tally() const { return tally_; }

    // A file decided in parts at once (contentEncoding with threads): one
    // part of it, counted as feed would count it there. A part begins at
    // the file's start (with no mark) or just after an ASCII byte, and
    // ends before any Ctrl-Z; every part but the last ends with an ASCII
    // byte, so no character is cut between two parts.
    void feedPart(std::string_view part);
    // The counts of the part after this detector's own, taken in.
    void add(const EncodingDetector& next);

private:
    void countByte(unsigned char b);
    void scan(std::string_view bytes);
    // One character (or malformed run) of three or four bytes at the start
    // of `bytes`, counted; its length, 0 when it is cut by the end of `bytes`.
    std::size_t takeOther(std::string_view bytes);
    // The same for p[0] from E0 to EF with a continuation after it and a
    // byte after that.
    std::size_t takeThreeBytes(const unsigned char* p);

    Tally tally_;
    bool started_ = false, marked_ = false, ended_ = false;
    unsigned char previous_ = 0;
};

// A code point of a teacher's file as CP866 text: itself below 0x80, its
// CP866 byte where the code page has it as a character, else its usual
// replacement or "?". Never a byte below 32 for a code point from 32 up.
struct Cp866Character {
    char bytes[3]{};
    std::uint8_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};
Cp866Character contentCharacter(char32_t codePoint);
// The code point a byte of a one-byte code page stands for; nothing for
// the one byte of Windows-1251 without a character.
std::optional<char32_t> codePointOf(ContentEncoding encoding, unsigned char byte);

// A content file's bytes in `encoding` to CP866, fed in pieces: a UTF-8
// sequence cut between two pieces is kept until the next one completes it.
// The mark is not its business: the reader skips it.
class ContentDecoder {
public:
    explicit ContentDecoder(ContentEncoding encoding = ContentEncoding::cp866) : encoding_(encoding) {}
    void decode(std::string_view bytes, std::string& out);
    // The file has ended: an unfinished sequence becomes one "?".
    void finish(std::string& out);

private:
    void decodeUtf8(std::string_view bytes, std::string& out);
    ContentEncoding encoding_;
    std::string tail_;
};

ContentEncoding contentEncoding(std::string_view wholeFile);
// The same decision for a file read whole, made on up to `threads` threads
// at once, each counting a part of at least `leastPart` bytes.
ContentEncoding contentEncoding(std::string_view wholeFile, unsigned threads,
                                std::size_t leastPart = std::size_t{1} << 20);
// The parts of `bytes` (with no mark and no Ctrl-Z) that contentEncoding
// counts apart: at most `parts`, as nearly equal as the ASCII bytes they
// must end with allow; together, `bytes` whole.
std::vector<std::string_view> encodingParts(std::string_view bytes, std::size_t parts);
// A whole file's bytes as the station reads them, in CP866 (a UTF-8 mark dropped).
std::string contentAsCp866(std::string_view wholeFile);
std::string contentAsCp866(std::string_view wholeFile, ContentEncoding encoding);

}  // namespace testoria

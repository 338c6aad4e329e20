// The encodings of the content files. A teacher's file comes in UTF-8, with
// or without the byte-order mark, or in code page 866. A file that starts
// with the mark, or is valid UTF-8 and holds at least one multi-byte
// sequence, is UTF-8; any other file is code page 866, read byte for byte.
// UTF-8 is decoded into the CP866 bytes the station works in, "?" standing
// for every character the code page cannot show (and, in a file marked as
// UTF-8, for every malformed sequence).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testoria {

enum class ContentEncoding { cp866, utf8, utf8WithMark };

inline constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
inline constexpr char unshownCharacter = '?';
// Ctrl-Z ends a content file wherever it stands, as the physical end does.
inline constexpr char ctrlZ = 26;

// One step of strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) at the start of `bytes`, which is not empty.
struct Utf8Step {
    enum Kind { character, malformed, incomplete } kind = malformed;
    char32_t codePoint = 0;  // for a character
    std::size_t length = 0;  // bytes it takes: a malformed run is at least 1 long
};
Utf8Step utf8Step(std::string_view bytes);

// Decides a file's encoding from its bytes, fed in pieces as they are read.
class EncodingDetector {
public:
    void feed(std::string_view bytes);
    // True once the rest of the file changes nothing: it has the mark, it
    // cannot be UTF-8, or it has reached a Ctrl-Z (nothing after one is read).
    bool decided() const { return invalid_ || marked_ || ended_; }
    ContentEncoding result() const;

private:
    std::string tail_;  // an unfinished sequence at the end of the last piece
    std::size_t seen_ = 0;
    bool marked_ = false, invalid_ = false, multiByte_ = false, ended_ = false;
};

// UTF-8 to CP866, fed in pieces: a sequence cut between two pieces is kept
// until the next one completes it.
class Utf8ToCp866Decoder {
public:
    void decode(std::string_view bytes, std::string& out);
    // The file has ended: an unfinished sequence becomes one "?".
    void finish(std::string& out);

private:
    std::string tail_;
};

// The CP866 byte for a code point: controls pass as they are, "?" for what
// the code page has not.
char cp866OrUnshown(char32_t codePoint);

// The length of the line end at bytes[at], a CR or an LF: CR LF, LF, a lone
// CR, and the CR CR LF of a file converted to CR LF twice each end one line.
std::size_t lineEndLength(std::string_view bytes, std::size_t at);

ContentEncoding contentEncoding(std::string_view wholeFile);
// A whole file's bytes as the station reads them: UTF-8 decoded (its mark
// dropped), code page 866 unchanged.
std::string contentAsCp866(std::string_view wholeFile);

}  // namespace testoria

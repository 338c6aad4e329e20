// Why a rule of our own and not a general detector (uchardet, with iconv to
// convert): the files the station meets are short and Russian, and a
// detector guesses where we must not. A six-line CONFIG.QZ has three letters
// to go by; a code page 866 code such as "сок" is valid UTF-8 (U+1BAA), and
// a detector takes it for UTF-8. What decides here is what the station's
// files hold: UTF-8 that decodes to Cyrillic, Latin and the punctuation and
// symbols of such texts, or bytes that read as Russian letters in one code
// page. Code page 866, the old stations' own, is taken whenever its reading
// holds nothing Russian text never holds, so a file that worked on an old
// station reads the same here; only where it does, the code page that reads
// the letters as the likeliest Russian wins. The conversion is three
// 256-entry tables straight into CP866, with the replacements the station
// shows in place of what CP866 lacks, so no second pass through UTF-8.
#include "text/content_encoding.h"

#include <cstring>
#include <utility>

#include "text/code_pages.h"
#include "text/cp866.h"

namespace testoria {

namespace {

// `bytes` behind the cut sequence `tail` that the piece before them ended
// with (kept in `joined`); `tail` is then taken.
std::string_view afterTail(std::string& tail, std::string_view bytes, std::string& joined) {
    if (tail.empty()) return bytes;
    joined = std::move(tail);
    joined += bytes;
    tail.clear();
    return joined;
}

// Text in the station's languages, beyond ASCII: Latin letters and signs,
// accents, Greek and Cyrillic, and the punctuation, arrows, mathematical
// signs, frames and symbols such texts hold. Code page 866 text that happens
// to be valid UTF-8 decodes to none of these (U+1BAA for "сок": a Cyrillic
// letter from р to я followed by two from а to п gives U+0800-0BFF,
// U+1800-1BFF, U+2800-2BFF, ...).
bool isStationText(char32_t cp) {
    return (cp >= 0x0300 && cp < 0x0530) || (cp >= 0x00A0 && cp < 0x0250) || (cp >= 0x2000 && cp < 0x27C0) ||
           (cp >= 0x1E00 && cp < 0x1F00) || cp == 0xFEFF || cp == 0xFFFD;
}

// How often a letter stands in Russian text, per mille (а to я, then ё).
constexpr int letterFrequency[33] = {80, 16, 45, 17, 30, 85, 9,  17, 74, 12, 35, 44, 32, 67, 110, 28, 47,
                                     55, 63, 26, 3,  10, 5,  14, 7,  4,  1,  19, 17, 3,  6,  20,  1};
// A character no Russian text holds weighs against the code page that reads it.
constexpr int foreignWeight = -60;

// What a character read through a one-byte code page says for that code page.
int characterWeight(char32_t cp) {
    if (cp >= 0x0410 && cp < 0x0430) return letterFrequency[cp - 0x0410];
    if (cp >= 0x0430 && cp < 0x0450) return letterFrequency[cp - 0x0430];
    if (cp == 0x0401 || cp == 0x0451) return letterFrequency[32];
    switch (cp) {
        case 0x00A0:  // no-break space
        case 0x00AB:  // « »
        case 0x00BB:
        case 0x00B0:  // °
        case 0x00B1:  // ±
        case 0x00B7:  // ·
        case 0x00D7:  // ×
        case 0x2013:  // – —
        case 0x2014:
        case 0x2018:  // ‘ ’ “ ” „
        case 0x2019:
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x2026:  // …
        case 0x2116:  // №
        case 0x2219:  // ∙ √
        case 0x221A:
            return 0;
        default:
            return foreignWeight;
    }
}

const std::array<char32_t, 256>& tableOf(ContentEncoding encoding) {
    switch (encoding) {
        case ContentEncoding::windows1251:
            return windows1251ToUnicode;
        case ContentEncoding::koi8r:
            return koi8rToUnicode;
        default:
            return cp866ToUnicode;
    }
}

// The CP866 byte of a code point below U+2600 that the code page has as a
// character (from 0x80, and 127), or 0.
const std::array<unsigned char, 0x2600>& cp866Characters() {
    static const std::array<unsigned char, 0x2600> table = [] {
        std::array<unsigned char, 0x2600> t{};
        for (int b = 127; b < 256; ++b) t[cp866ToUnicode[b]] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

// The usual stand-ins for what code page 866 has only as the picture of a
// control code, or not at all, beyond those of usualReplacement (which the
// check also suggests to the teacher). None begins a line as a mark would:
// no "*", "$", "?" or "#".
const char* standIn(char32_t cp) {
    if (const char* r = usualReplacement(cp)) return r;
    switch (cp) {
        case 0x2192:  // →
            return "->";
        case 0x2190:  // ←
            return "<-";
        case 0x2194:  // ↔
            return "<->";
        case 0x21D2:  // ⇒
            return "=>";
        case 0x21D4:  // ⇔
            return "<=>";
        case 0x203C:  // ‼
            return "!!";
        case 0x25BA:  // ►
            return ">";
        case 0x25C4:  // ◄
            return "<";
        case 0x2022:  // •, a bullet: "-", since "*" would begin a record header
            return "-";
        case 0x2264:  // ≤ ≥ ≠
            return "<=";
        case 0x2265:
            return ">=";
        case 0x2260:
            return "!=";
        case 0x00B1:  // ±
            return "+-";
        default:
            return nullptr;
    }
}

Cp866Character computeCharacter(char32_t cp) {
    Cp866Character c;
    if (cp < 0x80) {
        c.bytes[0] = static_cast<char>(cp);
        c.size = 1;
        return c;
    }
    if (cp == 0xFEFF) return c;  // a mark inside a file (two files put together) shows as nothing
    if (cp < 0x2600) {
        if (unsigned char b = cp866Characters()[cp]) {
            c.bytes[0] = static_cast<char>(b);
            c.size = 1;
            return c;
        }
    }
    const char* text = standIn(cp);
    if (!text) text = "?";
    const std::size_t n = std::strlen(text);
    std::memcpy(c.bytes, text, n);
    c.size = static_cast<std::uint8_t>(n);
    return c;
}

// The CP866 text of every byte of a one-byte code page.
struct ByteTable {
    std::array<Cp866Character, 256> of;
};

ByteTable tableFor(ContentEncoding encoding) {
    ByteTable t;
    const auto& unicode = tableOf(encoding);
    for (int b = 0; b < 256; ++b) {
        constexpr char32_t noCharacter = 0xFFFD;
        t.of[b] = computeCharacter(b >= 0x80 && unicode[b] == 0 ? noCharacter : unicode[b]);
    }
    return t;
}

}  // namespace

const char* encodingName(ContentEncoding encoding) {
    switch (encoding) {
        case ContentEncoding::cp866:
            return "code page 866";
        case ContentEncoding::utf8:
            return "UTF-8";
        case ContentEncoding::utf8WithMark:
            return "UTF-8 with its mark";
        case ContentEncoding::windows1251:
            return "Windows-1251";
        case ContentEncoding::koi8r:
            return "KOI8-R";
    }
    return "";
}

void EncodingDetector::countByte(unsigned char b) {
    tally_.highBytes[b - 0x80] += b != previous_;
    previous_ = b;
}

std::size_t EncodingDetector::takeOther(std::string_view bytes) {
    const Utf8Step step = utf8Step(bytes);
    if (step.kind == Utf8Step::incomplete) return 0;
    for (std::size_t k = 0; k < step.length; ++k) countByte(static_cast<unsigned char>(bytes[k]));
    if (step.kind == Utf8Step::malformed)
        ++tally_.malformed;
    else if (isStationText(step.codePoint))
        ++tally_.textCharacters;
    else
        ++tally_.otherCharacters;
    return step.length;
}

std::size_t EncodingDetector::takeThreeBytes(const unsigned char* p) {
    const unsigned char b = p[0], second = p[1], third = p[2];
    countByte(b);
    // E0 80-9F would be overlong, ED A0-BF a surrogate.
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F)) {
        ++tally_.malformed;
        return 1;
    }
    countByte(second);
    if ((third & 0xC0) != 0x80) {
        ++tally_.malformed;
        return 2;
    }
    countByte(third);
    const char32_t cp = (static_cast<char32_t>(b & 0x0F) << 12) |
                        (static_cast<char32_t>(second & 0x3F) << 6) | (third & 0x3F);
    ++(isStationText(cp) ? tally_.textCharacters : tally_.otherCharacters);
    return 3;
}

// One pass over a piece, in runs: ASCII, then two-byte characters (all of
// Cyrillic), one counter a character; the bytes that begin no UTF-8 at all
// (most of a code page's letters) and the leads that no continuation
// follows, one at a time; three-byte characters through takeThreeBytes and
// the rest through takeOther.
void EncodingDetector::scan(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const auto* p = begin;
    auto pairAt = [&](const unsigned char* at) {
        return at + 1 < end && at[0] >= 0xC2 && at[0] <= 0xDF && (at[1] & 0xC0) == 0x80;
    };
    unsigned char previous = previous_;
    while (p < end) {
        const auto* run = p;
        while (p < end && *p < 0x80) ++p;
        if (p != run) previous = p[-1];
        if (p == end) break;
        if (pairAt(p)) {
            tally_.repeatedLeads[p[0] - 0xC0] += p[0] == previous;
            do {
                ++tally_.pairs[static_cast<std::size_t>((p[0] - 0xC0) << 6) | (p[1] & 0x3F)];
                p += 2;
            } while (pairAt(p));
            previous = p[-1];
            continue;
        }
        const unsigned char b = *p;
        if (b < 0xC2 || b > 0xF4 || (p + 1 < end && (p[1] & 0xC0) != 0x80)) {
            tally_.highBytes[b - 0x80] += b != previous;
            previous = b;
            ++tally_.malformed;
            ++p;
            continue;
        }
        previous_ = previous;
        std::size_t taken = 0;
        if (b >= 0xE0 && b <= 0xEF && p + 2 < end) {
            taken = takeThreeBytes(p);
        } else {
            taken = takeOther(bytes.substr(static_cast<std::size_t>(p - begin)));
            if (taken == 0) {
                tally_.tail =
                    std::string(bytes.substr(static_cast<std::size_t>(p - begin)));  // cut by the piece's end
                return;
            }
        }
        previous = previous_;
        p += taken;
    }
    previous_ = previous;
}

void EncodingDetector::feed(std::string_view piece) {
    if (decided()) return;
    std::string joined;
    std::string_view bytes = afterTail(tally_.tail, piece, joined);
    if (!started_) {
        // The mark counts only as the file's first bytes, and may come in pieces.
        if (bytes.size() < utf8Mark.size() && utf8Mark.starts_with(bytes)) {
            tally_.tail = std::string(bytes);
            return;
        }
        if (bytes.starts_with(utf8Mark)) {
            marked_ = true;
            return;
        }
        started_ = !bytes.empty();
    }
    // Nothing after a Ctrl-Z is read.
    const std::size_t stop = bytes.find(ctrlZ);
    if (stop != std::string_view::npos) bytes = bytes.substr(0, stop);
    scan(bytes);
    if (stop != std::string_view::npos) ended_ = true;
}

void EncodingDetector::feedPart(std::string_view part) {
    started_ = true;
    scan(part);
}

void EncodingDetector::add(const EncodingDetector& next) {
    const Tally& n = next.tally_;
    tally_.textCharacters += n.textCharacters;
    tally_.otherCharacters += n.otherCharacters;
    tally_.malformed += n.malformed;
    for (std::size_t i = 0; i < n.highBytes.size(); ++i) tally_.highBytes[i] += n.highBytes[i];
    for (std::size_t i = 0; i < n.pairs.size(); ++i) tally_.pairs[i] += n.pairs[i];
    for (std::size_t i = 0; i < n.repeatedLeads.size(); ++i) tally_.repeatedLeads[i] += n.repeatedLeads[i];
    // Only the last part can end in a cut sequence; every other ends with an ASCII byte.
    tally_.tail = n.tail;
    previous_ = next.previous_;
}

ContentEncoding EncodingDetector::result() const {
    if (marked_) return ContentEncoding::utf8WithMark;
    // The two-byte characters into the counts.
    const Tally& t = tally_;
    std::array<std::uint64_t, 128> highBytes = t.highBytes;
    std::uint64_t textCharacters = t.textCharacters, otherCharacters = t.otherCharacters;
    for (std::size_t lead = 0; lead < 32; ++lead) {
        std::uint64_t ofLead = 0;
        for (std::size_t next = 0; next < 64; ++next) {
            const std::uint32_t n = t.pairs[(lead << 6) | next];
            if (n == 0) continue;
            ofLead += n;
            highBytes[next] += n;  // the continuation, 0x80 + next
            const char32_t cp = static_cast<char32_t>(((lead & 0x1F) << 6) | next);
            (isStationText(cp) ? textCharacters : otherCharacters) += n;
        }
        highBytes[0x40 + lead] += ofLead - t.repeatedLeads[lead];  // the lead, 0xC0 + lead
    }
    std::uint64_t against = otherCharacters + t.malformed;
    std::uint64_t high = 0;
    for (std::uint64_t count : highBytes) high += count;
    if (!t.tail.empty()) {
        ++against;  // a sequence cut by the end of the file
        for (char b : t.tail) high += static_cast<unsigned char>(b) >= 0x80;
    }
    // UTF-8 that reads as the station's text, a stray byte here and there
    // allowed (each one is "?" and an error of the check).
    if (textCharacters > 0 && textCharacters >= 2 * against) return ContentEncoding::utf8;
    if (high == 0) return ContentEncoding::cp866;  // ASCII reads the same in all of them

    struct Reading {
        ContentEncoding encoding;
        long long weight = 0;
        bool foreign = false;  // holds a character no Russian text holds
    };
    Reading readings[] = {{ContentEncoding::cp866}, {ContentEncoding::windows1251}, {ContentEncoding::koi8r}};
    for (Reading& r : readings) {
        const auto& unicode = tableOf(r.encoding);
        for (int b = 0; b < 128; ++b) {
            if (highBytes[b] == 0) continue;
            const int w = characterWeight(unicode[0x80 + b]);
            r.weight += static_cast<long long>(w) * static_cast<long long>(highBytes[b]);
            r.foreign = r.foreign || w < 0;
        }
    }
    // Code page 866 unless it reads as no Russian text does and another
    // code page reads the letters as likelier Russian.
    if (!readings[0].foreign) return ContentEncoding::cp866;
    const Reading* best = &readings[0];
    for (const Reading& r : readings)
        if (r.weight > best->weight) best = &r;
    return best->encoding;
}

Cp866Character contentCharacter(char32_t codePoint) {
    return computeCharacter(codePoint);
}

std::optional<char32_t> codePointOf(ContentEncoding encoding, unsigned char byte) {
    const char32_t cp = tableOf(encoding)[byte];
    if (byte >= 0x80 && cp == 0) return std::nullopt;
    if (encoding == ContentEncoding::cp866 && byte < 0x80) return byte;  // controls are controls in a file
    return cp;
}

void ContentDecoder::decode(std::string_view bytes, std::string& out) {
    switch (encoding_) {
        case ContentEncoding::cp866:
            out += bytes;
            return;
        case ContentEncoding::utf8:
        case ContentEncoding::utf8WithMark:
            decodeUtf8(bytes, out);
            return;
        case ContentEncoding::windows1251:
        case ContentEncoding::koi8r: {
            static const ByteTable for1251 = tableFor(ContentEncoding::windows1251);
            static const ByteTable forKoi8 = tableFor(ContentEncoding::koi8r);
            const ByteTable& table = encoding_ == ContentEncoding::windows1251 ? for1251 : forKoi8;
            for (char b : bytes) out += table.of[static_cast<unsigned char>(b)].view();
            return;
        }
    }
}

// The CP866 letter of the two-byte UTF-8 sequences D0 xx and D1 xx that
// are А to я (all but Ё and ё), by the lead's last bit and the second
// byte; 0 for the others.
constexpr auto cyrillicPairs = [] {
    std::array<unsigned char, 512> t{};  // (lead & 1) << 8 | second byte
    for (int cp = 0x0410; cp < 0x0450; ++cp) {
        const int lead = 0xC0 | (cp >> 6), next = 0x80 | (cp & 0x3F);
        t[static_cast<std::size_t>(((lead & 1) << 8) | next)] =
            static_cast<unsigned char>(cp < 0x0440 ? 0x80 + (cp - 0x0410) : 0xE0 + (cp - 0x0440));
    }
    return t;
}();

// The hot path of a UTF-8 topic: runs of ASCII copied whole, the two-byte
// Cyrillic letters decoded in place, everything else through utf8Step. What
// comes out is never longer than what went in (a character's stand-in is no
// longer than its UTF-8), so it is written into room made once.
void ContentDecoder::decodeUtf8(std::string_view piece, std::string& out) {
    std::string joined;
    const std::string_view bytes = afterTail(tail_, piece, joined);
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char* q = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        while (p < end && *p < 0x80) *q++ = static_cast<char>(*p++);
        while (p + 1 < end && (*p & 0xFE) == 0xD0) {
            const unsigned char letter = cyrillicPairs[static_cast<std::size_t>((*p & 1) << 8) | p[1]];
            if (letter == 0) break;
            *q++ = static_cast<char>(letter);
            p += 2;
        }
        if (p == end || *p < 0x80) continue;
        const std::size_t at =
            static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(bytes.data()));
        const Utf8Step step = utf8Step(bytes.substr(at));
        if (step.kind == Utf8Step::incomplete) {
            tail_ = bytes.substr(at);
            break;
        }
        if (step.kind == Utf8Step::malformed) {
            *q++ = unshownCharacter;
        } else {
            const Cp866Character c = computeCharacter(step.codePoint);
            std::memcpy(q, c.bytes, c.size);
            q += c.size;
        }
        p += step.length;
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
}

void ContentDecoder::finish(std::string& out) {
    if (!tail_.empty()) out += unshownCharacter;
    tail_.clear();
}

ContentEncoding contentEncoding(std::string_view wholeFile) {
    EncodingDetector detector;
    detector.feed(wholeFile);
    return detector.result();
}

std::string contentAsCp866(std::string_view wholeFile, ContentEncoding encoding) {
    if (encoding == ContentEncoding::cp866) return std::string(wholeFile);
    if (encoding == ContentEncoding::utf8WithMark) wholeFile.remove_prefix(utf8Mark.size());
    std::string out;
    ContentDecoder decoder(encoding);
    decoder.decode(wholeFile, out);
    decoder.finish(out);
    return out;
}

std::string contentAsCp866(std::string_view wholeFile) {
    return contentAsCp866(wholeFile, contentEncoding(wholeFile));
}

}  // namespace testoria

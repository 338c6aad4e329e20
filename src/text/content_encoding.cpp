#include "text/content_encoding.h"

#include <utility>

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

}  // namespace

Utf8Step utf8Step(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {Utf8Step::character, lead, 1};
    std::size_t extra = 0;
    char32_t codePoint = 0;
    // The range the second byte must lie in; the others are 80-BF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // shorter forms are overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return {Utf8Step::malformed, 0, 1};
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k >= bytes.size()) return {Utf8Step::incomplete, 0, bytes.size()};
        const unsigned char next = byte(k);
        if (next < low || next > high) return {Utf8Step::malformed, 0, k};
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {Utf8Step::character, codePoint, extra + 1};
}

void EncodingDetector::feed(std::string_view bytes) {
    if (decided() || ended_) return;
    std::string joined;
    bytes = afterTail(tail_, bytes, joined);
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) == ctrlZ) {
            ended_ = true;  // the station reads nothing after it
            return;
        }
        Utf8Step step = utf8Step(bytes.substr(i));
        if (step.kind == Utf8Step::incomplete) {
            tail_ = bytes.substr(i);
            break;
        }
        if (step.kind == Utf8Step::malformed) {
            invalid_ = true;
            break;
        }
        if (seen_ == 0 && step.codePoint == 0xFEFF) {
            marked_ = true;
            break;
        }
        if (step.length > 1) multiByte_ = true;
        ++seen_;
        i += step.length;
    }
}

ContentEncoding EncodingDetector::result() const {
    if (marked_) return ContentEncoding::utf8WithMark;
    if (invalid_ || !multiByte_ || !tail_.empty()) return ContentEncoding::cp866;
    return ContentEncoding::utf8;
}

char cp866OrUnshown(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    if (codePoint >= 0x0410 && codePoint < 0x0440) return static_cast<char>(0x80 + (codePoint - 0x0410));
    if (codePoint >= 0x0440 && codePoint < 0x0450) return static_cast<char>(0xE0 + (codePoint - 0x0440));
    int code = cp866ByteFor(codePoint);
    return code < 0 ? unshownCharacter : static_cast<char>(code);
}

void Utf8ToCp866Decoder::decode(std::string_view bytes, std::string& out) {
    std::string joined;
    bytes = afterTail(tail_, bytes, joined);
    std::size_t i = 0;
    while (i < bytes.size()) {
        Utf8Step step = utf8Step(bytes.substr(i));
        if (step.kind == Utf8Step::incomplete) {
            tail_ = bytes.substr(i);
            return;
        }
        out += step.kind == Utf8Step::character ? cp866OrUnshown(step.codePoint) : unshownCharacter;
        i += step.length;
    }
}

void Utf8ToCp866Decoder::finish(std::string& out) {
    if (!tail_.empty()) out += unshownCharacter;
    tail_.clear();
}

std::size_t lineEndLength(std::string_view bytes, std::size_t at) {
    if (bytes[at] != '\r') return 1;
    if (bytes.substr(at + 1, 1) == "\n") return 2;
    if (bytes.substr(at + 1, 2) == "\r\n") return 3;
    return 1;
}

ContentEncoding contentEncoding(std::string_view wholeFile) {
    EncodingDetector detector;
    detector.feed(wholeFile);
    return detector.result();
}

std::string contentAsCp866(std::string_view wholeFile) {
    ContentEncoding encoding = contentEncoding(wholeFile);
    if (encoding == ContentEncoding::cp866) return std::string(wholeFile);
    if (encoding == ContentEncoding::utf8WithMark) wholeFile.remove_prefix(utf8Mark.size());
    std::string out;
    Utf8ToCp866Decoder decoder;
    decoder.decode(wholeFile, out);
    decoder.finish(out);
    return out;
}

}  // namespace testoria

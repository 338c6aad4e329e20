// The encoding of any content file: decided the same whether the file comes
// whole or in two pieces cut anywhere, decoded the same either way, and no
// byte below 32 in what the station reads that the file did not hold as one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/content_encoding.h"

using namespace testoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ContentEncoding whole = contentEncoding(bytes);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    EncodingDetector detector;
    detector.feed(bytes.substr(0, cut));
    detector.feed(bytes.substr(cut));
    if (detector.result() != whole) std::abort();

    const std::string read = contentAsCp866(bytes, whole);
    std::string_view body = bytes;
    if (whole == ContentEncoding::utf8WithMark) body.remove_prefix(utf8Mark.size());
    const std::size_t bodyCut = std::min(cut, body.size());
    ContentDecoder decoder(whole);
    std::string pieces;
    decoder.decode(body.substr(0, bodyCut), pieces);
    decoder.decode(body.substr(bodyCut), pieces);
    decoder.finish(pieces);
    if (pieces != read) std::abort();

    auto controls = [](std::string_view s) {
        return std::count_if(s.begin(), s.end(), [](char b) { return static_cast<unsigned char>(b) < 32; });
    };
    if (controls(read) != controls(body)) std::abort();
    return 0;
}

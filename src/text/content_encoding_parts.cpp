// A large file's encoding decided on several threads at once: each counts a
// part of the bytes, and the counts are added up in the order of the parts.
// A part ends just after an ASCII byte, where the counting of one detector
// fed the whole file starts afresh: an ASCII byte is never part of a UTF-8
// sequence or of a malformed run, and no count looks back past it (the
// byte before a high byte only matters when it is the same high byte). So
// the sum is what one detector counts, and the decision the same.
#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

#include "text/content_encoding.h"

namespace testoria {

std::vector<std::string_view> encodingParts(std::string_view bytes, std::size_t parts) {
    std::vector<std::string_view> out;
    if (parts < 1) parts = 1;
    std::size_t from = 0;
    for (std::size_t k = 1; k < parts && from < bytes.size(); ++k) {
        std::size_t cut = bytes.size() / parts * k;
        if (cut < from) cut = from;
        while (cut < bytes.size() && static_cast<unsigned char>(bytes[cut]) >= 0x80) ++cut;
        if (cut >= bytes.size()) break;  // no ASCII byte left to end a part with
        ++cut;                           // just after it
        out.push_back(bytes.substr(from, cut - from));
        from = cut;
    }
    if (from < bytes.size() || out.empty()) out.push_back(bytes.substr(from));
    return out;
}

ContentEncoding contentEncoding(std::string_view wholeFile, unsigned threads, std::size_t leastPart) {
    if (leastPart < 1) leastPart = 1;
    // The mark decides alone (and a file as short as it is one detector's work).
    const std::size_t parts = std::min<std::size_t>(threads, wholeFile.size() / leastPart);
    if (parts < 2 || wholeFile.size() < utf8Mark.size() || wholeFile.starts_with(utf8Mark))
        return contentEncoding(wholeFile);
    // Nothing after a Ctrl-Z is read.
    const std::string_view bytes = wholeFile.substr(0, wholeFile.find(ctrlZ));
    const std::vector<std::string_view> pieces = encodingParts(bytes, parts);
    std::vector<EncodingDetector> detectors(pieces.size());
    std::vector<std::future<void>> counting;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        auto count = [&detectors, &pieces, k] { detectors[k].feedPart(pieces[k]); };
        try {
            counting.push_back(std::async(std::launch::async, count));
        } catch (const std::system_error&) {
            count();  // no thread to be had: counted here
        }
    }
    detectors[0].feedPart(pieces[0]);
    for (auto& c : counting) c.get();
    for (std::size_t k = 1; k < detectors.size(); ++k) detectors[0].add(detectors[k]);
    return detectors[0].result();
}

}  // namespace testoria

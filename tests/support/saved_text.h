// For tests: UTF-8 text as a teacher's editor saves it, in another encoding
// and with other line ends, made by the C library's iconv, so that the
// station's own tables are held to an independent reference.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace testoria {

// `utf8` in the encoding iconv knows as `to` ("WINDOWS-1251", "KOI8-R", "CP866").
inline std::string encodedWith(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no iconv for " << to;
        return {};
    }
    std::string in = utf8, out(utf8.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    std::size_t il = in.size(), ol = out.size();
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1))
        ADD_FAILURE() << "iconv to " << to << " failed on " << utf8;
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

// Every LF of `text` as `end`.
inline std::string withLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? end : std::string(1, ch);
    return out;
}

}  // namespace testoria

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "check/check_support.h"
#include "support/saved_text.h"
#include "text/code_pages.h"
#include "text/cp866.h"

namespace testoria::check {
namespace {

// UTF-8 text as a one-byte code page reads its bytes, saved again as UTF-8.
std::string readAs(const std::array<char32_t, 256>& codePage, const std::string& utf8) {
    std::string out;
    for (char b : utf8) out += utf8Of(codePage[static_cast<unsigned char>(b)]);
    return out;
}

std::string shown(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings)
        out += std::to_string(f.line) + (f.severity == Severity::error ? " E " : " W ") + f.what + "\n";
    return out;
}

// What the check of a file's characters finds, its blocks of lines on
// threads at once; the file's name as a teacher's editor saved it.
std::string checked(const std::string& bytes, const WorkSharing& sharing, std::vector<Finding>& found) {
    const ContentRead content{SharedText(bytes), contentEncoding(bytes)};
    Findings findings;
    std::string encoding = checkCharacters(content, "11.QZ", true, findings, sharing);
    found = findings.list();
    return encoding;
}

// Lines with something to find at their starts and ends, beside every kind
// of line end, in every encoding: blocks cut anywhere must number them and
// judge them as the whole file does.
TEST(CharacterCheck, InBlocksOnThreadsAsInOne) {
    const std::string mixed =
        "3\r\nТема\tс табуляцией\r\n*1\r\n\x01Вопрос\r\n$да\x7F\n?нет\r?ещё\r\r\n*2\r\n";
    const std::string twice = readAs(windows1251ToUnicode, "таблица и дальше");
    const std::string twice866 = readAs(cp866ToUnicode, "таблица");
    std::vector<std::string> files = {
        utf8ToCp866(mixed + mixed + "\x1A" + mixed),
        utf8ToCp866(mixed) + "\r\n\r\n\n\n\r\r" + utf8ToCp866(mixed),
        mixed + "«Ёж» → x² ≈ 5\r\n" + twice + "\r\n" + mixed + twice + "\r\n",
        std::string(utf8Mark) + mixed + "\xFF\r\n\xE2\x80\r\n→\r\n" + mixed,
        utf8ToCp866(mixed + twice866 + "\r\n" + mixed + twice866 + "\n" + mixed),
        encodedWith("3\r\nТема\r\n«Ёж» №5\r\n*1\r\n\tВопрос\r\n$да\r\n", "WINDOWS-1251") + "\x98\r\n\x1A",
        encodedWith("3\r\nТема\r\n*1\r\n\tВопрос\r\n$да\r\n", "KOI8-R") + "\x80\x81\r\n",
        "\x1A" + mixed,
        "",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        std::vector<Finding> alone, shared;
        const std::string encoding = checked(bytes, {std::size_t{1} << 20, std::size_t{1} << 20, 1}, alone);
        for (std::size_t least : {1, 2, 3, 5, 8, 13, 64})
            for (unsigned threads : {2U, 4U, 8U}) {
                ASSERT_EQ(checked(bytes, {least, std::size_t{1} << 20, threads}, shared), encoding);
                ASSERT_EQ(shown(shared), shown(alone))
                    << "blocks of " << least << " on " << threads << " threads";
            }
    }
}

}  // namespace
}  // namespace testoria::check

// The characters of a content file, from its bytes: what code page 866
// cannot show (the station shows "?"), bytes that are not UTF-8 in a file
// marked as UTF-8, tabs and control characters (shown as PC glyphs), a
// Ctrl-Z that ends the file early, and text that looks converted twice.
#include <array>
#include <cstdio>
#include <optional>

#include "check/check_support.h"
#include "console/file_opening.h"
#include "messages/translate.h"
#include "text/content_encoding.h"
#include "text/cp866.h"

namespace testoria::check {

namespace {

constexpr char32_t tab = 9;
constexpr long firstRecordLine = 3;   // lines 1 and 2 of a topic file are its count and title
constexpr int pairsOfConversion = 3;  // pairs in one line that tell a twice-converted text

// Code page 1251 from 0x80 to 0xBF (0x98 has no character).
constexpr std::array<char32_t, 64> cp1251Upper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The byte code page 1251 has for a code point: ASCII, its letters, its upper half.
std::optional<unsigned char> cp1251Byte(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    if (cp >= 0x0410 && cp < 0x0450) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
    for (std::size_t i = 0; i < cp1251Upper.size(); ++i)
        if (cp1251Upper[i] == cp && cp != 0) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string codeOf(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

// One line's characters: code points, or nothing for a malformed byte run.
struct Character {
    std::optional<char32_t> codePoint;
    unsigned char firstByte = 0;
};

std::vector<Character> charactersOf(std::string_view line, bool utf8) {
    std::vector<Character> characters;
    std::size_t i = 0;
    while (i < line.size()) {
        auto byte = static_cast<unsigned char>(line[i]);
        if (!utf8) {
            characters.push_back({byte < 0x80 ? char32_t{byte} : cp866ToUnicode[byte], byte});
            ++i;
            continue;
        }
        Utf8Step step = utf8Step(line.substr(i));
        if (step.kind == Utf8Step::character)
            characters.push_back({step.codePoint, byte});
        else
            characters.push_back({std::nullopt, byte});
        i += step.length;
    }
    return characters;
}

// Text that looks converted twice: a UTF-8 letter's two bytes read as two
// characters of code page 1251 (Р or С and one of its upper half) or of code
// page 866 (╨ or ╤ and a letter or a box piece), again and again in a line.
// What the line reads once undone, when it is that.
std::optional<std::string> undoneConversion(const std::vector<Character>& characters) {
    auto undo = [&](auto byteOf) -> std::optional<std::string> {
        std::string bytes;
        for (const Character& c : characters) {
            if (!c.codePoint) return std::nullopt;
            auto b = byteOf(*c.codePoint);
            if (!b) return std::nullopt;
            bytes += static_cast<char>(*b);
        }
        if (contentEncoding(bytes) != ContentEncoding::utf8) return std::nullopt;
        return bytes;
    };
    int as1251 = 0, as866 = 0;
    for (std::size_t i = 0; i + 1 < characters.size(); ++i) {
        if (!characters[i].codePoint || !characters[i + 1].codePoint) continue;
        char32_t lead = *characters[i].codePoint, next = *characters[i + 1].codePoint;
        auto b1251 = cp1251Byte(next);
        if ((lead == U'Р' || lead == U'С') && b1251 && *b1251 >= 0x80 && *b1251 < 0xC0) ++as1251;
        int b866 = unicodeToCp866(next);
        if ((lead == U'╨' || lead == U'╤') && b866 >= 0x80 && b866 < 0xC0) ++as866;
    }
    if (as1251 >= pairsOfConversion) return undo(cp1251Byte);
    if (as866 >= pairsOfConversion)
        return undo([](char32_t cp) -> std::optional<unsigned char> {
            int b = cp < 0x80 ? static_cast<int>(cp) : unicodeToCp866(cp);
            if (b < 0) return std::nullopt;
            return static_cast<unsigned char>(b);
        });
    return std::nullopt;
}

class CharacterCheck {
public:
    CharacterCheck(const std::string& name, bool topic, Findings& findings)
        : name_(name), topic_(topic), findings_(findings) {}

    // The first pass: is the text converted twice? Then the characters it
    // garbled are that one mistake, not each one of its own.
    void findConversion(long line, std::string_view bytes, ContentEncoding encoding) {
        if (converted_) return;
        if (auto undone = undoneConversion(charactersOf(bytes, encoding != ContentEncoding::cp866))) {
            converted_ = true;
            findings_.error(
                name_, line,
                trf("the text looks converted twice, as UTF-8 read in another code page and "
                    "saved again: once undone this line reads {1}; convert the original file only "
                    "once",
                    check::quoted(utf8ToCp866(*undone))));
        }
    }

    void checkLine(long line, std::string_view bytes, ContentEncoding encoding) {
        const std::vector<Character> characters = charactersOf(bytes, encoding != ContentEncoding::cp866);
        for (std::size_t i = 0; i < characters.size(); ++i)
            checkCharacter(line, static_cast<long>(i + 1), characters[i], encoding);
    }

    void checkEnd(long line, std::string_view rest) {
        if (rest.find_first_not_of(" \t\r\n\x1A") == std::string_view::npos) return;
        findings_.error(
            name_, line,
            tr("a Ctrl-Z character (code 26) ends the file for the station here: nothing after it is "
               "read; remove it"));
    }

private:
    void checkCharacter(long line, long column, const Character& c, ContentEncoding encoding) {
        auto at = [column](const std::string& what) { return trf("column {1}: {2}", column, what); };
        if (!c.codePoint) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", c.firstByte);
            findings_.warning(
                name_, line,
                at(trf("the byte {1} is not UTF-8, though the file begins with the UTF-8 mark: the station "
                       "shows ? in its place",
                       byte)));
            return;
        }
        const char32_t cp = *c.codePoint;
        if (cp == tab) {
            findings_.warning(name_, line,
                              at(trf("a tab character: the station has no tab stops and shows it as \"{1}\"; "
                                     "write blanks instead",
                                     cp866ToUtf8(std::string(1, '\t')))));
            return;
        }
        if (cp < 32 || cp == 127) {
            findings_.warning(name_, line,
                              at(trf("the control character {1}: the station shows it as \"{2}\"; remove it",
                                     codeOf(cp), cp866ToUtf8(std::string(1, static_cast<char>(cp))))));
            return;
        }
        if (encoding == ContentEncoding::cp866 || cp866ByteFor(cp) >= 0 || converted_) return;
        const char* replacement = usualReplacement(cp);
        const std::string instead =
            replacement ? trf("write {1} instead", replacement) : tr("write it another way");
        const std::string character = "\"" + utf8Of(cp) + "\" (" + codeOf(cp) + ")";
        if (topic_ && column == 1 && line >= firstRecordLine)
            findings_.error(
                name_, line,
                at(trf(
                    "the line begins with {1}, which code page 866 does not have: the station reads it as ?, "
                    "the mark of a wrong answer; {2}",
                    character, instead)));
        else
            findings_.warning(name_, line,
                              at(trf("{1} is not in code page 866: the station shows ? in its place; {2}",
                                     character, instead)));
    }

    const std::string& name_;
    bool topic_;
    Findings& findings_;
    bool converted_ = false;
};

// Calls `each` with every line's number and bytes as the station reads the
// file, then `end` with the line of a Ctrl-Z and what follows it.
template <typename Each, typename End>
void forEachLine(const std::string& bytes, ContentEncoding encoding, Each&& each, End&& end) {
    std::size_t at = encoding == ContentEncoding::utf8WithMark ? utf8Mark.size() : 0;
    long line = 1;
    while (at < bytes.size()) {
        std::size_t stop = bytes.find_first_of("\r\n\x1A", at);
        if (stop == std::string::npos) stop = bytes.size();
        each(line, std::string_view(bytes).substr(at, stop - at));
        if (stop == bytes.size()) return;
        if (bytes[stop] == ctrlZ) {
            end(line, std::string_view(bytes).substr(stop + 1));
            return;
        }
        at = stop + lineEndLength(bytes, stop);
        ++line;
    }
}

}  // namespace

void checkCharacters(const std::filesystem::path& path, const std::string& name, bool topic,
                     Findings& findings) {
    std::string bytes;
    try {
        // Read as the station reads: a regular file only, never waiting, within its size bound.
        bytes = readRegularFile(path, name);
    } catch (const std::exception&) {
        return;  // what cannot be read is reported by the file's own check
    }
    const ContentEncoding encoding = contentEncoding(bytes);
    CharacterCheck check(name, topic, findings);
    auto noEnd = [](long, std::string_view) {};
    forEachLine(
        bytes, encoding,
        [&](long line, std::string_view text) { check.findConversion(line, text, encoding); }, noEnd);
    forEachLine(
        bytes, encoding, [&](long line, std::string_view text) { check.checkLine(line, text, encoding); },
        [&](long line, std::string_view rest) { check.checkEnd(line, rest); });
}

}  // namespace testoria::check

// The characters of a content file, from its bytes: what code page 866
// cannot show (the station shows "?"), bytes that are not UTF-8 in a file
// marked as UTF-8, tabs and control characters (shown as PC glyphs), a
// Ctrl-Z that ends the file early, and text that looks converted twice.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "check/check_support.h"
#include "console/file_opening.h"
#include "messages/translate.h"
#include "text/code_pages.h"
#include "text/content_encoding.h"
#include "text/cp866.h"

namespace testoria::check {

namespace {

constexpr char32_t tab = 9;
constexpr long firstRecordLine = 3;   // lines 1 and 2 of a topic file are its count and title
constexpr int pairsOfConversion = 3;  // pairs in one line that tell a twice-converted text

// The byte code page 1251 has for a code point.
std::optional<unsigned char> cp1251Byte(char32_t cp) {
    if (cp < 0x80) return static_cast<unsigned char>(cp);
    for (int b = 0x80; b < 256; ++b)
        if (windows1251ToUnicode[b] == cp && cp != 0) return static_cast<unsigned char>(b);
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

// The characters of `line` into `characters` (its room kept from line to line).
void charactersOf(std::string_view line, ContentEncoding encoding, std::vector<Character>& characters) {
    characters.clear();
    const bool utf8 = encoding == ContentEncoding::utf8 || encoding == ContentEncoding::utf8WithMark;
    std::size_t i = 0;
    while (i < line.size()) {
        auto byte = static_cast<unsigned char>(line[i]);
        if (!utf8) {
            characters.push_back({codePointOf(encoding, byte), byte});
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
}

// The pairs of characters that a UTF-8 letter read as code page 1251, and
// as code page 866, leaves behind.
std::pair<int, int> conversionPairs(const std::vector<Character>& characters) {
    int as1251 = 0, as866 = 0;
    for (std::size_t i = 0; i + 1 < characters.size(); ++i) {
        if (!characters[i].codePoint || !characters[i + 1].codePoint) continue;
        const char32_t lead = *characters[i].codePoint, next = *characters[i + 1].codePoint;
        // Only after one of the four leads is the next character looked up.
        if (lead == U'Р' || lead == U'С') {
            auto b1251 = cp1251Byte(next);
            if (b1251 && *b1251 >= 0x80 && *b1251 < 0xC0) ++as1251;
        } else if (lead == U'╨' || lead == U'╤') {
            const int b866 = unicodeToCp866(next);
            if (b866 >= 0x80 && b866 < 0xC0) ++as866;
        }
    }
    return {as1251, as866};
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
    const auto [as1251, as866] = conversionPairs(characters);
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
        charactersOf(bytes, encoding, characters_);
        if (auto undone = undoneConversion(characters_)) {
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
        charactersOf(bytes, encoding, characters_);
        const std::vector<Character>& characters = characters_;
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
            if (encoding == ContentEncoding::windows1251) {
                findings_.warning(name_, line,
                                  at(trf("the byte {1} is no character of Windows-1251: the station shows ? "
                                         "in its place",
                                         byte)));
                return;
            }
            // One bad byte in a UTF-8 file: the rest of it is still read as UTF-8.
            findings_.error(name_, line,
                            at(trf("the byte {1} is not UTF-8, though the rest of the file is: the station "
                                   "shows ? in its place; retype the character there",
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
        if (encoding == ContentEncoding::cp866 || converted_) return;
        const Cp866Character shown = contentCharacter(cp);
        if (shown.size == 1 && static_cast<unsigned char>(shown.bytes[0]) >= 0x80)
            return;  // the code page has it
        if (shown.size == 1 && cp < 0x80) return;
        if (cp == 0xFEFF) return;  // a mark inside the file: shows as nothing
        const std::string character = "\"" + utf8Of(cp) + "\" (" + codeOf(cp) + ")";
        const std::string seen = cp866ToUtf8(std::string(shown.view()));
        if (seen == "?") {
            const char* replacement = usualReplacement(cp);
            const std::string instead =
                replacement ? trf("write {1} instead", replacement) : tr("write it another way");
            if (topic_ && column == 1 && line >= firstRecordLine)
                findings_.error(name_, line,
                                at(trf("the line begins with {1}, which code page 866 does not have: the "
                                       "station reads it as ?, the mark of a wrong answer; {2}",
                                       character, instead)));
            else
                findings_.warning(name_, line,
                                  at(trf("{1} is not in code page 866: the station shows ? in its place; {2}",
                                         character, instead)));
            return;
        }
        findings_.warning(name_, line,
                          at(trf("{1} is not in code page 866 as a character: the station shows \"{2}\" in "
                                 "its place",
                                 character, seen)));
    }

    const std::string& name_;
    bool topic_;
    Findings& findings_;
    bool converted_ = false;
    std::vector<Character> characters_;  // of the line at hand
};

}  // namespace

std::optional<std::string> checkCharacters(const std::filesystem::path& path, const std::string& name,
                                           bool topic, Findings& findings) {
    std::string bytes;
    try {
        // Read as the station reads: a regular file only, never waiting, within its size bound.
        bytes = readRegularFile(path, name);
    } catch (const std::exception&) {
        return std::nullopt;  // what cannot be read is reported by the file's own check
    }
    const ContentEncoding encoding = contentEncoding(bytes);
    std::string_view text(bytes);
    if (encoding == ContentEncoding::utf8WithMark) text.remove_prefix(utf8Mark.size());
    CharacterCheck check(name, topic, findings);
    forEachLine(text, true, [&](long line, std::string_view lineBytes) {
        check.findConversion(line, lineBytes, encoding);
    });
    long lastLine = 0;
    const LineBreak last = forEachLine(text, true, [&](long line, std::string_view lineBytes) {
        check.checkLine(line, lineBytes, encoding);
        lastLine = line;
    });
    if (last.kind == LineBreak::fileEndMark) check.checkEnd(lastLine, text.substr(last.next));
    // Plain ASCII reads the same in every encoding.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    return ascii ? "ASCII" : encodingName(encoding);
}

}  // namespace testoria::check

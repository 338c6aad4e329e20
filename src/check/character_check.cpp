// The characters of a content file, from its bytes: what code page 866
// cannot show (the station shows "?"), bytes that are not UTF-8 in a file
// marked as UTF-8, tabs and control characters (shown as PC glyphs), a
// Ctrl-Z that ends the file early, and text that looks converted twice.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "check/check_support.h"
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

// Only after one of the four leads is the next character looked up: Р and
// С lead a letter read as code page 1251, ╨ and ╤ one read as 866.
constexpr std::array<char32_t, 4> conversionLeads = {U'Р', U'С', U'╨', U'╤'};

// The pairs of characters that a UTF-8 letter read as code page 1251, and
// as code page 866, leaves behind.

std::pair<int, int> conversionPairs(const std::vector<Character>& characters) {
    int as1251 = 0, as866 = 0;
    for (std::size_t i = 0; i + 1 < characters.size(); ++i) {
        if (!characters[i].codePoint || !characters[i + 1].codePoint) continue;
        const char32_t lead = *characters[i].codePoint, next = *characters[i + 1].codePoint;
        if (lead == conversionLeads[0] || lead == conversionLeads[1]) {
            auto b1251 = cp1251Byte(next);
            if (b1251 && *b1251 >= 0x80 && *b1251 < 0xC0) ++as1251;
        } else if (lead == conversionLeads[2] || lead == conversionLeads[3]) {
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

// The bytes each lead of a twice-converted letter stands as in `encoding`:
// its UTF-8 sequence, or the byte of a one-byte code page that has it.
std::vector<std::string> leadBytes(ContentEncoding encoding) {
    std::vector<std::string> bytes;
    const bool utf8 = encoding == ContentEncoding::utf8 || encoding == ContentEncoding::utf8WithMark;
    for (char32_t lead : conversionLeads) {
        if (utf8) {
            bytes.push_back(utf8Of(lead));
            continue;
        }
        for (int b = 0x80; b < 256; ++b)
            if (codePointOf(encoding, static_cast<unsigned char>(b)) == lead)
                bytes.emplace_back(1, static_cast<char>(b));
    }
    return bytes;
}

// One finding, before it is added.
struct CharacterFinding {
    Severity severity = Severity::warning;
    std::string what;
};

class CharacterCheck {
public:
    // `converted`: the text is known to be converted twice already.
    CharacterCheck(const std::string& name, bool topic, ContentEncoding encoding, Findings& findings,
                   bool converted = false)
        : name_(name),
          topic_(topic),
          encoding_(encoding),
          utf8_(encoding == ContentEncoding::utf8 || encoding == ContentEncoding::utf8WithMark),
          findings_(findings),
          converted_(converted),
          leadBytes_(leadBytes(encoding)) {}

    bool converted() const { return converted_; }

    // The first pass: is the text converted twice? Then the characters it
    // garbled are that one mistake, not each one of its own.
    void findConversion(long line, std::string_view bytes) {
        if (converted_ || !mayHoldConversion(bytes)) return;
        charactersOf(bytes, encoding_, characters_);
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

    // The second pass, after the first has gone over every line.
    void checkLine(long line, std::string_view bytes) {
        if (isQuiet(bytes)) return;
        charactersOf(bytes, encoding_, characters_);
        const std::vector<Character>& characters = characters_;
        for (std::size_t i = 0; i < characters.size(); ++i)
            if (auto found = findingOf(line, static_cast<long>(i + 1), characters[i]))
                findings_.add(found->severity, name_, line, std::move(found->what));
    }

    void checkEnd(long line, std::string_view rest) {
        if (rest.find_first_not_of(" \t\r\n\x1A") == std::string_view::npos) return;
        findings_.error(
            name_, line,
            tr("a Ctrl-Z character (code 26) ends the file for the station here: nothing after it is "
               "read; remove it"));
    }

private:
    // Fewer leads than a twice-converted line needs pairs of: nothing to undo.
    bool mayHoldConversion(std::string_view bytes) const {
        int leads = 0;
        for (const std::string& lead : leadBytes_)
            for (auto at = bytes.find(lead); at != std::string_view::npos; at = bytes.find(lead, at + 1))
                if (++leads >= pairsOfConversion) return true;
        return false;
    }

    // A line none of whose characters gives a finding, as most lines are:
    // each character's verdict is found once for the file and kept.
    bool isQuiet(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            // Only the code point decides (in a one-byte code page, the byte).
            char32_t key = byte;
            std::size_t length = 1;
            if (utf8_) {
                const Utf8Step step = utf8Step(bytes.substr(i));
                if (step.kind != Utf8Step::character || step.codePoint >= quiet_.size()) return false;
                key = step.codePoint;
                length = step.length;
            }
            std::uint8_t& verdict = quiet_[key];
            if (verdict == unknown) {
                const Character c{utf8_ ? std::optional<char32_t>(key) : codePointOf(encoding_, byte), byte};
                verdict = findingOf(firstRecordLine, 1, c) ? loud : quiet;
            }
            if (verdict == loud) return false;
            i += length;
        }
        return true;
    }

    std::optional<CharacterFinding> findingOf(long line, long column, const Character& c) const {
        const ContentEncoding encoding = encoding_;
        auto at = [column](const std::string& what) { return trf("column {1}: {2}", column, what); };
        auto warning = [](std::string what) { return CharacterFinding{Severity::warning, std::move(what)}; };
        auto error = [](std::string what) { return CharacterFinding{Severity::error, std::move(what)}; };
        if (!c.codePoint) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", c.firstByte);
            if (encoding == ContentEncoding::windows1251)
                return warning(
                    at(trf("the byte {1} is no character of Windows-1251: the station shows ? "
                           "in its place",
                           byte)));
            // One bad byte in a UTF-8 file: the rest of it is still read as UTF-8.
            return error(
                at(trf("the byte {1} is not UTF-8, though the rest of the file is: the station "
                       "shows ? in its place; retype the character there",
                       byte)));
        }
        const char32_t cp = *c.codePoint;
        if (cp == tab)
            return warning(
                at(trf("a tab character: the station has no tab stops and shows it as \"{1}\"; "
                       "write blanks instead",
                       cp866ToUtf8(std::string(1, '\t')))));
        if (cp < 32 || cp == 127)
            return warning(at(trf("the control character {1}: the station shows it as \"{2}\"; remove it",
                                  codeOf(cp), cp866ToUtf8(std::string(1, static_cast<char>(cp))))));
        if (encoding == ContentEncoding::cp866 || converted_) return std::nullopt;
        const Cp866Character shown = contentCharacter(cp);
        if (shown.size == 1 && static_cast<unsigned char>(shown.bytes[0]) >= 0x80)
            return std::nullopt;  // the code page has it
        if (shown.size == 1 && cp < 0x80) return std::nullopt;
        if (cp == 0xFEFF) return std::nullopt;  // a mark inside the file: shows as nothing
        const std::string character = "\"" + utf8Of(cp) + "\" (" + codeOf(cp) + ")";
        const std::string seen = cp866ToUtf8(std::string(shown.view()));
        if (seen == "?") {
            const char* replacement = usualReplacement(cp);
            const std::string instead =
                replacement ? trf("write {1} instead", replacement) : tr("write it another way");
            if (topic_ && column == 1 && line >= firstRecordLine)
                return error(
                    at(trf("the line begins with {1}, which code page 866 does not have: the "
                           "station reads it as ?, the mark of a wrong answer; {2}",
                           character, instead)));
            return warning(at(trf("{1} is not in code page 866: the station shows ? in its place; {2}",
                                  character, instead)));
        }
        return warning(
            at(trf("{1} is not in code page 866 as a character: the station shows \"{2}\" in "
                   "its place",
                   character, seen)));
    }

    const std::string& name_;
    bool topic_;
    ContentEncoding encoding_;
    bool utf8_;
    Findings& findings_;
    bool converted_ = false;
    std::vector<Character> characters_;  // of the line at hand
    std::vector<std::string> leadBytes_;
    // Whether each code point below U+10000 (each byte, in a one-byte code
    // page) gives a finding wherever it stands; set the first time it is met.
    enum : std::uint8_t { unknown, quiet, loud };
    std::vector<std::uint8_t> quiet_ = std::vector<std::uint8_t>(0x10000, unknown);
};

// Where a block may end, at or after `from`: just after an LF (an LF ends
// every kind of line end), or after a lone CR, one followed by neither CR
// nor LF (an old Macintosh file has no LF at all); npos when nowhere.
std::size_t blockEnd(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find_first_of("\r\n", from); at != std::string_view::npos;
         at = text.find_first_of("\r\n", at + 1)) {
        if (text[at] == '\n') return at + 1;
        if (at + 1 < text.size() && text[at + 1] != '\r' && text[at + 1] != '\n') return at + 1;
    }
    return std::string_view::npos;
}

// The text cut into blocks of whole lines, nearly equal, each but the last
// ending with a line end before the first Ctrl-Z, so that each block's lines
// are the text's own, numbered on from the blocks before.
std::vector<std::string_view> lineBlocks(std::string_view text, std::size_t blocks) {
    const std::size_t stop = std::min(text.find(ctrlZ), text.size());
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (std::size_t k = 1; k < blocks; ++k) {
        const std::size_t end = blockEnd(text, std::max(from, text.size() / blocks * k));
        if (end == std::string_view::npos || end >= stop) break;
        out.push_back(text.substr(from, end - from));
        from = end;
    }
    out.push_back(text.substr(from));
    return out;
}

}  // namespace

std::optional<ContentRead> readContent(const std::filesystem::path& path, const std::string& name) {
    SharedText bytes;
    try {
        bytes = readWholeFile(path, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const ContentEncoding encoding = contentEncoding(bytes.view(), workThreads());
    return ContentRead{std::move(bytes), encoding};
}

std::optional<std::string> checkCharacters(const std::filesystem::path& path, const std::string& name,
                                           bool topic, Findings& findings) {
    const std::optional<ContentRead> content = readContent(path, name);
    if (!content) return std::nullopt;
    return checkCharacters(*content, name, topic, findings);
}

std::string checkCharacters(const ContentRead& content, const std::string& name, bool topic,
                            Findings& findings, const WorkSharing& sharing) {
    const ContentEncoding encoding = content.encoding;
    std::string_view text = content.bytes.view();
    if (encoding == ContentEncoding::utf8WithMark) text.remove_prefix(utf8Mark.size());
    const std::size_t wanted = sharing.parts(text.size(), sharing.leastBytes);
    const std::vector<std::string_view> blocks = lineBlocks(text, wanted);
    const std::size_t count = blocks.size();

    // The first pass, block by block at once: is the text converted twice,
    // and where first? Each block's lines are counted meanwhile.
    struct Block {
        Findings findings;
        long lines = 0, first = 0;  // its lines, and the number of the first
        bool converted = false, ascii = true;
    };
    std::vector<Block> done(count);
    onThreads(count, [&](std::size_t k) {
        Block& b = done[k];
        CharacterCheck check(name, topic, encoding, b.findings);
        forEachLine(blocks[k], true, [&](long line, std::string_view lineBytes) {
            check.findConversion(line, lineBytes);
            b.lines = line;
        });
        b.converted = check.converted();
        b.ascii = std::all_of(blocks[k].begin(), blocks[k].end(),
                              [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    });
    bool converted = false;
    for (std::size_t k = 0; k < count; ++k) {
        done[k].first = k == 0 ? 1 : done[k - 1].first + done[k - 1].lines;
        // Only the first line that looks converted is named.
        if (done[k].converted && !converted) {
            converted = true;
            for (Finding& f : done[k].findings.list()) {
                f.line += done[k].first - 1;
                findings.list().push_back(std::move(f));
            }
        }
        done[k].findings.list().clear();
    }

    // The second pass, knowing it.
    long lastLine = 0;
    LineBreak last;
    onThreads(count, [&](std::size_t k) {
        Block& b = done[k];
        CharacterCheck check(name, topic, encoding, b.findings, converted);
        const long before = b.first - 1;
        const LineBreak end = forEachLine(blocks[k], true, [&](long line, std::string_view lineBytes) {
            check.checkLine(before + line, lineBytes);
        });
        if (k + 1 == count) {
            lastLine = before + b.lines;
            last = end;
        }
    });
    for (Block& b : done)
        for (Finding& f : b.findings.list()) findings.list().push_back(std::move(f));
    if (last.kind == LineBreak::fileEndMark) {
        CharacterCheck check(name, topic, encoding, findings, converted);
        check.checkEnd(lastLine, blocks.back().substr(last.next));
    }
    // Plain ASCII reads the same in every encoding.
    const bool ascii = std::all_of(done.begin(), done.end(), [](const Block& b) { return b.ascii; });
    return ascii ? "ASCII" : encodingName(encoding);
}

}  // namespace testoria::check

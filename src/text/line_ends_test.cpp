#include "text/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testoria {
namespace {

TEST(LineEnds, EveryLineEndEndsOneLine) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},     {"a\nb", {"a", "b"}},           {"a\rb", {"a", "b"}},
        {"a\r\r\nb", {"a", "b"}},   {"a\r\rb", {"a", "", "b"}},     {"a\r", {"a"}},
        {"a\r\n", {"a"}},           {"\r\n\r\n", {"", ""}},         {"", {}},
        {"a\n\rb", {"a", "", "b"}}, {"a\r\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        forEachLine(c.bytes, true, [&](long, std::string_view line) { lines.emplace_back(line); });
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
}

TEST(LineEnds, CtrlZEndsTheFileWhereItCounts) {
    std::vector<std::string> lines;
    LineBreak last =
        forEachLine("a\r\nb\x1A\r\nc", true, [&](long, std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(last.kind, LineBreak::fileEndMark);
    EXPECT_EQ(last.end, 4u);
    lines.clear();
    forEachLine("a\x1A\r\nb", false, [&](long, std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"a\x1A", "b"}));
}

// Read piece by piece, a CR at the end of a piece waits for the next one.
// A line end is found wherever it stands in a long line, whatever other
// stop comes later or never: a line of lone CRs has no LF after it at all.
TEST(LineEnds, ALineEndIsFoundAtAnyDistance) {
    struct Case {
        std::string end;
        LineBreak::Kind kind;
        std::size_t length;  // of the line end
    } cases[] = {{"\r\n", LineBreak::lineEnd, 2},
                 {"\r", LineBreak::lineEnd, 1},
                 {"\n", LineBreak::lineEnd, 1},
                 {"\r\r\n", LineBreak::lineEnd, 3},
                 {"\x1A", LineBreak::fileEndMark, 1}};
    for (const Case& c : cases)
        for (std::size_t at : {0, 1, 511, 512, 513, 1023, 1024, 1025, 4000}) {
            for (const std::string& later :
                 {std::string(), std::string("\n"), std::string("\r"), std::string("\x1A")}) {
                const std::string bytes = std::string(at, 'x') + c.end + "y" + std::string(600, 'z') + later;
                const LineBreak b = findLineBreak(bytes, 0, false, true);
                EXPECT_EQ(b.kind, c.kind) << at;
                EXPECT_EQ(b.end, at) << at;
                EXPECT_EQ(b.next, at + c.length) << at;
                // From further on, the same line end.
                if (at > 0) {
                    EXPECT_EQ(findLineBreak(bytes, at - 1, false, true).end, at) << at;
                }
            }
        }
    const std::string none(5000, 'x');
    const LineBreak b = findLineBreak(none, 0, true, true);
    EXPECT_EQ(b.kind, LineBreak::dataEnd);
    EXPECT_EQ(b.end, none.size());
}

TEST(LineEnds, ACarriageReturnAtTheEndOfAPieceIsUnfinished) {
    EXPECT_EQ(findLineBreak("ab\r", 0, true, true).kind, LineBreak::unfinished);
    EXPECT_EQ(findLineBreak("ab\r\r", 0, true, true).kind, LineBreak::unfinished);
    EXPECT_EQ(findLineBreak("ab", 0, true, true).kind, LineBreak::dataEnd);
    LineBreak b = findLineBreak("ab\r", 0, false, true);
    EXPECT_EQ(b.kind, LineBreak::lineEnd);
    EXPECT_EQ(b.next, 3u);
    b = findLineBreak("ab\r\r\nc", 0, true, true);
    EXPECT_EQ(b.end, 2u);
    EXPECT_EQ(b.next, 5u);
}

// Wherever the line end stands from where the search starts, and however
// near the end of the bytes, the first of them is found; a Ctrl-Z only
// where it counts.
TEST(LineEnds, TheFirstLineEndIsFoundAtEveryOffset) {
    for (const std::string stop : {"\n", "\r\n", "\r", "\x1A"})
        for (bool stopAtCtrlZ : {true, false})
            for (std::size_t from = 0; from < 20; ++from)
                for (std::size_t at = from; at < from + 40; ++at)
                    for (std::size_t after = 0; after < 20; ++after) {
                        const std::string bytes = std::string(at, '\x8A') + stop + std::string(after, 'y');
                        const LineBreak b = findLineBreak(bytes, from, false, stopAtCtrlZ);
                        const bool ends = stop != "\x1A" || stopAtCtrlZ;
                        ASSERT_EQ(b.end, ends ? at : bytes.size()) << from << " " << at << " " << after;
                        ASSERT_EQ(b.kind, !ends            ? LineBreak::dataEnd
                                          : stop == "\x1A" ? LineBreak::fileEndMark
                                                           : LineBreak::lineEnd);
                    }
}

}  // namespace
}  // namespace testoria

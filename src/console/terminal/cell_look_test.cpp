/*
 * Checks the drawing rules against curses' own colour constants: the depth chosen, the pair and
 * attributes of a cell, blinking, the character table and the cursor shape. Pair numbers are
 * mostly not compared directly but looked up in the list colourPairs() gives, so a look and the
 * pairs set up for it are tested as one. No terminal is opened.
 */
#include "console/terminal/cell_look.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace testoria {
namespace {

// Packs an attribute byte: text colour in bits 0-3, background in bits 4-6, blinking in bit 7.
// Colour 14 on 3 gives 0x3E, and 0xBE when blinking. A background above 7 would run into the blink
// bit.
constexpr std::uint8_t attribute(int fg, int bg, bool blink = false) {
    return static_cast<std::uint8_t>(fg | (bg << 4) | (blink ? 0x80 : 0));
}

TEST(CursesColour, SwapsTheRedAndBlueBits) {
    const int expected[16] = {COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
                              COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
                              8 + COLOR_BLACK, 8 + COLOR_BLUE,    8 + COLOR_GREEN,  8 + COLOR_CYAN,
                              8 + COLOR_RED,   8 + COLOR_MAGENTA, 8 + COLOR_YELLOW, 8 + COLOR_WHITE};
    // Colour 6 is binary 0110: the green bit stays as 2 and the red bit 4 moves down to 1, giving
    // 3, COLOR_YELLOW. Bit 3 passes through, so 14 gives 8 + 3.
    for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(cursesColour(cga), expected[cga]) << "CGA colour " << cga;
}

TEST(ColourDepth, FollowsWhatTheTerminalOffers) {
    EXPECT_EQ(colourDepthFor(true, 256, 65536), ColourDepth::sixteen);
    EXPECT_EQ(colourDepthFor(true, 16, 256), ColourDepth::sixteen);
    EXPECT_EQ(colourDepthFor(true, 16, 64), ColourDepth::eight);  // too few pairs for 16 x 8
    EXPECT_EQ(colourDepthFor(true, 8, 64), ColourDepth::eight);
    // Eight colours are no use without the 64 pairs that combine them, so the depth falls to none.
    EXPECT_EQ(colourDepthFor(true, 8, 32), ColourDepth::none);
    EXPECT_EQ(colourDepthFor(false, 0, 0), ColourDepth::none);
}

// The pair a look names, as set up for its depth.
ColourPair pairOf(const CellLook& look, ColourDepth depth) {
    // Pair 0 is missing from the lists of colourPairs(), so it is answered before the search.
    if (look.pair == 0) return {0, COLOR_WHITE, COLOR_BLACK};  // curses' own default pair
    auto pairs = colourPairs(depth);
    auto it =
        std::find_if(pairs.begin(), pairs.end(), [&](const ColourPair& p) { return p.pair == look.pair; });
    EXPECT_NE(it, pairs.end()) << "pair " << look.pair << " is never set up";
    // EXPECT_NE lets the test run on, so a missing pair yields colours that match nothing instead
    // of a read past the end.
    return it == pairs.end() ? ColourPair{-1, -1, -1} : *it;
}

TEST(CellLook, SixteenColoursShowEveryAttributeByItsOwnPair) {
    std::set<short> seen;
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg) {
            CellLook look = cellLook(attribute(fg, bg), ColourDepth::sixteen);
            ColourPair p = pairOf(look, ColourDepth::sixteen);
            EXPECT_EQ(p.foreground, cursesColour(fg)) << fg << " on " << bg;
            EXPECT_EQ(p.background, cursesColour(bg)) << fg << " on " << bg;
            EXPECT_FALSE(look.bold);
            EXPECT_FALSE(look.blink);
            seen.insert(look.pair);
        }
    // With 16 x 8 combinations, 128 distinct numbers mean that no two share a pair.
    EXPECT_EQ(seen.size(), 128u);
    EXPECT_EQ(seen.count(0), 0u);  // never the terminal's default colours
}

TEST(CellLook, EightColoursDrawBrightTextBold) {
    // Bright 14 is drawn as 6 in bold. Pair 3 * 8 + 6 = 30 holds curses colours 3 and 6, yellow on
    // cyan.
    CellLook window = cellLook(attribute(14, 3), ColourDepth::eight);
    EXPECT_TRUE(window.bold);
    ColourPair p = pairOf(window, ColourDepth::eight);
    EXPECT_EQ(p.foreground, COLOR_YELLOW);
    EXPECT_EQ(p.background, COLOR_CYAN);

    CellLook normal = cellLook(attribute(7, 0), ColourDepth::eight);
    EXPECT_FALSE(normal.bold);
    // Light grey on black would be number 7, but trades places with 0 to use the default pair.
    EXPECT_EQ(normal.pair, 0);

    // The other half of the trade: black on black moves from 0 to 7 and must be set up, or hidden
    // text would show in the default colours.
    CellLook hidden = cellLook(attribute(0, 0), ColourDepth::eight);
    p = pairOf(hidden, ColourDepth::eight);
    EXPECT_EQ(p.foreground, COLOR_BLACK);
    EXPECT_EQ(p.background, COLOR_BLACK);

    auto pairs = colourPairs(ColourDepth::eight);
    // All 64 combinations except the default pair.
    EXPECT_EQ(pairs.size(), 63u);
    for (const auto& q : pairs) EXPECT_LT(q.pair, 64) << "beyond the 64 pairs of an 8-colour terminal";
}

TEST(CellLook, WithoutColoursBrightIsBoldAndABackgroundIsReverse) {
    // Any background other than black turns on reverse, whatever its colour.
    CellLook window = cellLook(attribute(14, 3), ColourDepth::none);
    EXPECT_TRUE(window.bold);
    EXPECT_TRUE(window.reverse);
    CellLook normal = cellLook(attribute(7, 0), ColourDepth::none);
    EXPECT_FALSE(normal.bold);
    EXPECT_FALSE(normal.reverse);
    EXPECT_TRUE(colourPairs(ColourDepth::none).empty());
}

TEST(CellLook, BlinkingAtEveryDepth) {
    for (ColourDepth d : {ColourDepth::none, ColourDepth::eight, ColourDepth::sixteen}) {
        // Blinking does not depend on colours, so it must survive even at depth none.
        EXPECT_TRUE(cellLook(attribute(11, 0, true), d).blink);
        EXPECT_FALSE(cellLook(attribute(11, 0), d).blink);
    }
    // The blink bit does not change the colours.
    EXPECT_EQ(cellLook(attribute(11, 0, true), ColourDepth::sixteen).pair,
              cellLook(attribute(11, 0), ColourDepth::sixteen).pair);
}

TEST(CellLook, SoftwareBlinkingHidesTheTextEveryOtherTurn) {
    const std::uint8_t blinking = attribute(11, 0, true), steady = attribute(11, 0);
    for (ColourDepth d : {ColourDepth::none, ColourDepth::eight, ColourDepth::sixteen}) {
        EXPECT_FALSE(cellLook(blinking, d, BlinkMode::software).blink) << "never the terminal's blink";
        EXPECT_EQ(cellLook(blinking, d, BlinkMode::software).pair, cellLook(steady, d).pair);
    }
    // The text goes, its colours stay: only the background shows.
    EXPECT_EQ(shownCharacter(251, blinking, true), L' ');
    EXPECT_EQ(shownCharacter(251, blinking, false), L'√');
    // Steady text ignores the hidden turn; only cells with the blink bit go blank.
    EXPECT_EQ(shownCharacter(251, steady, true), L'√');
    // Byte 0x1A is a control code in ASCII but has a glyph in the table.
    EXPECT_EQ(shownCharacter(0x1A, steady, false), L'→');
    // Turns of four ticks: shown, hidden, shown again.
    const bool turns[] = {true, true, true, true, false, false, false, false, true};
    // Ticks 0-3 divide to turn 0, 4-7 to turn 1, and 8 to turn 2; even turns show the text.
    for (int tick = 0; tick < 9; ++tick) EXPECT_EQ(softBlinkShows(tick), turns[tick]) << "tick " << tick;
}

TEST(DisplayTable, NeverSendsAControlCharacter) {
    const auto& t = displayTable();
    for (int i = 0; i < 256; ++i) {
        // Covers both control ranges, 0x00-0x1F and 0x7F-0x9F, as Unicode values after the
        // conversion, not as CP866 bytes.
        EXPECT_FALSE(t[i] < 0x20 || (t[i] >= 0x7F && t[i] < 0xA0)) << "byte " << i;
    }
    EXPECT_EQ(t[0], L' ');
    EXPECT_EQ(t[24], L'↑');
    EXPECT_EQ(t[27], L'←');
    EXPECT_EQ(t[13], L'♪');
    EXPECT_EQ(t[127], L'⌂');
    EXPECT_EQ(t[201], L'╔');
    EXPECT_EQ(t[205], L'═');
    EXPECT_EQ(t[220], L'▄');
    EXPECT_EQ(t[251], L'√');
    // CP866 byte 128 lies in the second control range as a number, yet is a Cyrillic letter, so
    // filtering by byte would lose it.
    EXPECT_EQ(t[128], L'А');
    EXPECT_EQ(t[239], L'я');
    EXPECT_EQ(t['A'], L'A');
}

TEST(CursorShape, BlockFromTheTopUnderlineNearTheBottom) {
    EXPECT_EQ(cursorShapeCode(0), 1);
    EXPECT_EQ(cursorShapeCode(3), 1);
    EXPECT_EQ(cursorShapeCode(4), 3);
    EXPECT_EQ(cursorShapeCode(6), 3);
}

}  // namespace
}  // namespace testoria

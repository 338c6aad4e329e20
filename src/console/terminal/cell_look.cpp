/*
 * Turns a cell's attribute byte and character byte into what curses needs to draw it. The pair
 * numbers cellLook() hands out are only meaningful once the pairs colourPairs() lists for the same
 * depth are set up, so both use the same numbering formula. The character goes a separate way,
 * through a table built on first use.
 */
#include "console/terminal/cell_look.h"

#include "console/screen_buffer.h"
#include "text/cp866.h"

namespace testoria {

namespace {
// In eight colours the default pair 0 is light grey on black: that is the
// station's normal colour, so pair numbers 0 and 7 trade places.
short eightColourPair(int index) {
    // The swap is its own inverse, so cellLook() and colourPairs() can both apply it and agree.
    return static_cast<short>(index == 7 ? 0 : index == 0 ? 7 : index);
}
}  // namespace

ColourDepth colourDepthFor(bool hasColours, int colours, int pairs) {
    if (!hasColours || colours < 8) return ColourDepth::none;
    // The 16 x 8 pairs are numbered from 1 to 128, so the terminal must offer at least 129,
    // counting pair 0.
    if (colours >= 16 && pairs > 128) return ColourDepth::sixteen;
    if (pairs >= 64) return ColourDepth::eight;
    return ColourDepth::none;
}

CellLook cellLook(std::uint8_t attribute, ColourDepth depth, BlinkMode blink) {
    const int fg = attrForeground(attribute);
    const int bg = attrBackground(attribute);
    CellLook look;
    look.blink = blink == BlinkMode::terminal && attrBlinking(attribute);
    switch (depth) {
        case ColourDepth::sixteen:
            // The 1 keeps clear of pair 0: colour 14 on 3 gives 1 + 48 + 14 = 63.
            look.pair = static_cast<short>(1 + bg * 16 + fg);
            break;
        case ColourDepth::eight:
            // Colour 14 on 3 gives 3 * 8 + 6 = 30; the lost brightness bit comes back as bold.
            look.pair = eightColourPair(bg * 8 + (fg & 7));
            look.bold = fg >= 8;
            break;
        case ColourDepth::none:
            look.bold = fg >= 8;
            look.reverse = bg != 0;
            break;
    }
    return look;
}

std::vector<ColourPair> colourPairs(ColourDepth depth) {
    std::vector<ColourPair> pairs;
    if (depth == ColourDepth::sixteen) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                pairs.push_back({static_cast<short>(1 + bg * 16 + fg), static_cast<short>(cursesColour(fg)),
                                 static_cast<short>(cursesColour(bg))});
    } else if (depth == ColourDepth::eight) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg) {
                short pair = eightColourPair(bg * 8 + fg);
                // Pair 0 needs no setting up: it is the default light grey on black.
                if (pair != 0)
                    pairs.push_back(
                        {pair, static_cast<short>(cursesColour(fg)), static_cast<short>(cursesColour(bg))});
            }
    }
    return pairs;
}

const std::array<wchar_t, 256>& displayTable() {
    static const std::array<wchar_t, 256> table = [] {
        std::array<wchar_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            char32_t cp = cp866ToUnicode[i];
            // What is still a control code after the conversion, such as byte 0, becomes a blank.
            bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
            t[i] = control ? L' ' : static_cast<wchar_t>(cp);
        }
        return t;
    }();
    return table;
}

wchar_t shownCharacter(std::uint8_t ch, std::uint8_t attribute, bool hideBlinking) {
    if (hideBlinking && attrBlinking(attribute)) return L' ';
    return displayTable()[ch];
}

int cursorShapeCode(int firstLine) {
    return firstLine < 4 ? 1 : 3;
}

}  // namespace testoria

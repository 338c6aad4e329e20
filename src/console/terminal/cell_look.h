// How a screen cell looks on a curses terminal: the character from the CP866
// display table, and the colour pair and attributes for its attribute byte.
// Blinking text blinks through the terminal's blink attribute, or, for
// terminals that show no blink, by being hidden and shown again in turns.
// The CGA colours 0-7 are blue, green, cyan, red, ... with blue in bit 0;
// curses has red in bit 0, so the red and blue bits swap. Colours 8-15 are
// the bright ones where the terminal has 16 colours; with 8 they are the
// dark ones drawn bold; with none, bold and reverse video stand in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testoria {

enum class ColourDepth { none, eight, sixteen };

// The depth to use for a terminal with `colours` colours and `pairs` pairs.
ColourDepth colourDepthFor(bool hasColours, int colours, int pairs);

// The curses colour number of CGA colour 0-15 (8-15 as 8 + the dark one).
constexpr int cursesColour(int cga) {
    return (cga & 0x0A) | ((cga & 1) << 2) | ((cga & 4) >> 2);
}

// Who makes blinking text blink: the terminal (A_BLINK), or the platform,
// which redraws the blinking cells with their text hidden every other turn.
enum class BlinkMode { terminal, software };

// The length of one turn of software blinking, in clock ticks.
inline constexpr std::int64_t softBlinkTicks = 4;

// Whether software blinking shows blinking text at clock tick `tick`.
constexpr bool softBlinkShows(std::int64_t tick) {
    return tick / softBlinkTicks % 2 == 0;
}

struct CellLook {
    short pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
// In software blinking the terminal's blink attribute is never used.
CellLook cellLook(std::uint8_t attribute, ColourDepth depth, BlinkMode blink = BlinkMode::terminal);

// The pairs to set up for a depth: pair number, curses foreground, background.
struct ColourPair {
    short pair, foreground, background;
};
std::vector<ColourPair> colourPairs(ColourDepth depth);

// What each CP866 byte is drawn as: cp866ToUnicode, the control range as its
// PC glyphs, so that no cell ever sends a control character.
const std::array<wchar_t, 256>& displayTable();

// The character drawn for a cell: its glyph from the display table, or a
// blank for blinking text while `hideBlinking` (the hidden turn of software
// blinking), so that only the background shows, as on the old screen.
wchar_t shownCharacter(std::uint8_t ch, std::uint8_t attribute, bool hideBlinking);

// The DECSCUSR shape for a cursor whose first scan line is `firstLine`
// (0 the top of the cell): a blinking block (1) when it starts in the upper
// half of the cell, else a blinking underline (3).
int cursorShapeCode(int firstLine);

}  // namespace testoria

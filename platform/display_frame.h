// What the terminal console shows, worked out without a terminal: the style of a PC attribute on a
// terminal of a given colour depth and the frame of cells to show (text screen or the logo
// picture), whose values the console compares with the last frame shown.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

enum class ColourDepth {
  kMono,      // no colours (or NO_COLOR): attributes as a monochrome display shows them
  kColour8,   // eight colours: bright foregrounds are drawn bold
  kColour16,  // sixteen colours or more
};

// A cell's look in terminal terms. Colours are ANSI numbers (0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white, +8 bright); -1 where the depth shows no colour.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool invisible = false;  // shown as a blank
  bool operator==(const CellStyle&) const = default;
};

// PC colour numbers count blue, green, red from bit 0; ANSI ones red, green, blue.
constexpr int pc_to_ansi(int pc) { return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

CellStyle style_for_attribute(std::uint8_t attribute, ColourDepth depth);

// One frame of the display, a value per cell: a text cell is its character | attribute << 8; a
// picture cell (kPictureCell set) holds the PC colours of its upper and lower half.
using Frame = std::array<std::uint32_t, kRows * kColumns>;
inline constexpr std::uint32_t kPictureCell = 0x10000;

Frame text_frame(const TextScreen& screen);

// The colour (0..3) of a pixel of the 320 x 200 picture: even rows from offset 0, odd rows from
// offset 8192, 80 bytes a row, four pixels a byte with the leftmost in the top bits.
int picture_pixel(const PictureMemory& picture, int x, int y);
// The PC colour that picture colour 0..3 shows as: 0 is the background colour, 1 to 3 the mode's
// default palette in its bright form (light cyan, light magenta, white).
int picture_colour(int pixel, int background);
// The picture scaled to 80 x 25 cells, each an upper and a lower block of 4 x 4 pixels coloured by
// the colour most of its pixels have (the lowest such colour on a tie).
Frame picture_frame(const PictureMemory& picture, int background);

}  // namespace platform

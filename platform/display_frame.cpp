// Attribute styles and frames of the terminal console.
#include "platform/display_frame.h"

namespace platform {

// Turns PC screen state into values a terminal console can draw and compare. One path splits an
// attribute byte into a CellStyle for the colour depth. The other packs a whole screen into a
// Frame, from text cells or from picture pixels reduced to half-cell blocks. Nothing here keeps
// state between calls.
CellStyle style_for_attribute(std::uint8_t attribute, ColourDepth depth) {
  CellStyle s;
  const int fg = attribute & 15;
  const int bg = (attribute >> 4) & 7;
  s.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::kColour16:
      s.fg = pc_to_ansi(fg);
      s.bg = pc_to_ansi(bg);
      break;
    case ColourDepth::kColour8:
      // Intensity moves from the colour number to bold: attribute 0x1E gives yellow (3), bold, on
      // blue (4).
      s.fg = pc_to_ansi(fg & 7);
      s.bg = pc_to_ansi(bg);
      s.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kMono:
      // The monochrome adapter: black on black is nothing, a background means reverse video,
      // foreground 1 underlines, the intensity bit brightens.
      if ((fg & 7) == 0 && bg == 0) {
        s.invisible = true;
        // Bright black on black (8) lands here too, and a hidden cell must not blink.
        s.blink = false;
        break;
      }
      s.reverse = bg != 0;
      s.underline = !s.reverse && (fg & 7) == 1;
      s.bold = (fg & 8) != 0;
      break;
  }
  return s;
}

Frame text_frame(const TextScreen& screen) {
  Frame f;
  // Cells are character and attribute byte pairs: 0x41 with attribute 7 becomes 0x0741.
  for (int i = 0; i < kRows * kColumns; ++i)
    f[i] = screen.cells[2 * i] | (static_cast<std::uint32_t>(screen.cells[2 * i + 1]) << 8);
  return f;
}

int picture_pixel(const PictureMemory& picture, int x, int y) {
  return (picture[picture_offset(x, y)] >> picture_shift(x)) & 3;
}

int picture_colour(int pixel, int background) {
  static constexpr std::array<int, 4> kPalette = {0, 11, 13, 15};
  return pixel == 0 ? (background & 15) : kPalette[pixel & 3];
}

namespace {

// The most frequent colour of the 4 x 4 pixels from (x, y).
int block_colour(const PictureMemory& picture, int x, int y) {
  std::array<int, 4> count{};
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 4; ++dx) ++count[picture_pixel(picture, x + dx, y + dy)];
  int best = 0;
  // The strict comparison keeps the lower colour on a tie.
  for (int c = 1; c < 4; ++c)
    if (count[c] > count[best]) best = c;
  return best;
}

}  // namespace

Frame picture_frame(const PictureMemory& picture, int background) {
  Frame f;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      // 80 columns of 4 pixels and 25 rows of 8 cover 320 x 200 exactly, so no block reads outside
      // the picture.
      const int upper = picture_colour(block_colour(picture, col * 4, row * 8), background);
      const int lower = picture_colour(block_colour(picture, col * 4, row * 8 + 4), background);
      // White over blue gives 0x100F1; text cells stay below 0x10000, so the two kinds never
      // compare equal.
      f[row * kColumns + col] = kPictureCell | static_cast<std::uint32_t>(upper << 4 | lower);
    }
  return f;
}

}  // namespace platform

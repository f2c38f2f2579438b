// What the terminal console shows, without a terminal: PC attributes as terminal styles at each
// colour depth, the logo picture's memory layout and scaling, and the cell diff.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display_frame.h"

namespace {

using platform::CellStyle;
using platform::ColourDepth;

TEST(TerminalStyle, PcColoursBecomeAnsiColours) {
  // PC: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, +8 bright. ANSI: 1 red, 4 blue.
  const std::vector<std::pair<int, int>> cases = {
      {0, 0}, {1, 4},  {2, 2},   {3, 6},   {4, 1},  {5, 5},   {6, 3},   {7, 7},
      {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15},
  };
  for (const auto& [pc, ansi] : cases) EXPECT_EQ(platform::pc_to_ansi(pc), ansi) << "PC " << pc;
}

TEST(TerminalStyle, AttributesInEachColourDepth) {
  struct Case {
    int attribute;
    ColourDepth depth;
    CellStyle style;
  };
  auto colour = [](int fg, int bg, bool bold = false, bool blink = false) {
    CellStyle s;
    s.fg = fg;
    s.bg = bg;
    s.bold = bold;
    s.blink = blink;
    return s;
  };
  auto mono = [](bool bold, bool underline, bool reverse, bool blink = false) {
    CellStyle s;
    s.bold = bold;
    s.underline = underline;
    s.reverse = reverse;
    s.blink = blink;
    return s;
  };
  CellStyle nothing;
  nothing.invisible = true;
  const std::vector<Case> cases = {
      {7, ColourDepth::kColour16, colour(7, 0)},
      {3, ColourDepth::kColour16, colour(6, 0)},      // cyan
      {14, ColourDepth::kColour16, colour(11, 0)},    // yellow
      {12, ColourDepth::kColour16, colour(9, 0)},     // light red
      {13, ColourDepth::kColour16, colour(13, 0)},    // light magenta
      {10, ColourDepth::kColour16, colour(10, 0)},    // light green
      {4, ColourDepth::kColour16, colour(1, 0)},      // red
      {112, ColourDepth::kColour16, colour(0, 7)},    // black on light grey
      {0x1F, ColourDepth::kColour16, colour(15, 4)},  // white on blue
      {0xCE, ColourDepth::kColour16, colour(11, 1, false, true)},
      {14, ColourDepth::kColour8, colour(3, 0, true)},
      {12, ColourDepth::kColour8, colour(1, 0, true)},
      {3, ColourDepth::kColour8, colour(6, 0)},
      {0x9E, ColourDepth::kColour8, colour(3, 4, true, true)},
      {7, ColourDepth::kMono, mono(false, false, false)},
      {15, ColourDepth::kMono, mono(true, false, false)},
      {1, ColourDepth::kMono, mono(false, true, false)},
      {9, ColourDepth::kMono, mono(true, true, false)},
      {112, ColourDepth::kMono, mono(false, false, true)},
      {0x87, ColourDepth::kMono, mono(false, false, false, true)},
      {12, ColourDepth::kMono, mono(true, false, false)},
      {0, ColourDepth::kMono, nothing},
      {0x80, ColourDepth::kMono, nothing},
  };
  for (const Case& c : cases) {
    const CellStyle got =
        platform::style_for_attribute(static_cast<std::uint8_t>(c.attribute), c.depth);
    EXPECT_EQ(got, c.style) << "attribute " << c.attribute << " depth " << static_cast<int>(c.depth)
                            << ": got fg " << got.fg << " bg " << got.bg << " bold " << got.bold
                            << " underline " << got.underline << " reverse " << got.reverse
                            << " blink " << got.blink << " invisible " << got.invisible;
  }
}

// The cells that the console's diff sends again: those whose frame values differ.
std::vector<int> cells_that_differ(const platform::Frame& a, const platform::Frame& b) {
  std::vector<int> cells;
  for (int i = 0; i < platform::kRows * platform::kColumns; ++i)
    if (a[i] != b[i]) cells.push_back(i);
  return cells;
}

TEST(TerminalFrame, TextCellsAndTheirChanges) {
  platform::TextScreen screen;
  for (int i = 0; i < platform::kCellBytes; i += 2) {
    screen.cells[i] = ' ';
    screen.cells[i + 1] = 7;
  }
  const platform::Frame before = platform::text_frame(screen);
  EXPECT_EQ(before[0], 0x0720u);

  // A clock tick: two digits; a character that keeps its glyph but changes colour; the last cell.
  screen.cells[(0 * 80 + 70) * 2] = '5';
  screen.cells[(0 * 80 + 71) * 2] = '9';
  screen.cells[(12 * 80 + 3) * 2 + 1] = 14;
  screen.cells[(24 * 80 + 79) * 2] = 0xDB;
  const platform::Frame after = platform::text_frame(screen);
  EXPECT_EQ(after[12 * 80 + 3], 0x0E20u);
  EXPECT_EQ(cells_that_differ(before, after), (std::vector<int>{70, 71, 12 * 80 + 3, 1999}));
}

TEST(TerminalPicture, PixelsFollowTheInterleavedLayout) {
  platform::PictureMemory picture{};
  picture[0] = 0b11'10'01'00;                    // row 0, pixels 0..3
  picture[8192] = 0b01'00'00'00;                 // row 1, pixel 0
  picture[80 + 1] = 0b00'00'00'10;               // row 2, pixel 7
  picture[8192 + 99 * 80 + 79] = 0b00'00'00'11;  // row 199, pixel 319
  struct Case {
    int x, y, colour;
  };
  const std::vector<Case> cases = {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}, {3, 0, 0},     {0, 1, 1},
                                   {1, 1, 0}, {7, 2, 2}, {6, 2, 0}, {319, 199, 3}, {319, 198, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::picture_pixel(picture, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(TerminalPicture, CellsTakeTheMostCommonColourOfEachHalf) {
  platform::PictureMemory picture{};
  // Cell (0, 0): its upper half (rows 0-3, x 0-3) mostly colour 2, one row colour 1; the lower
  // half (rows 4-7) all colour 3.
  picture[0] = 0b01'01'01'01;          // row 0
  picture[8192] = 0b10'10'10'10;       // row 1
  picture[80] = 0b10'10'10'10;         // row 2
  picture[8192 + 80] = 0b10'10'10'10;  // row 3
  for (int y = 4; y < 8; ++y) picture[(y & 1) * 8192 + (y >> 1) * 80] = 0xFF;
  const platform::Frame frame = platform::picture_frame(picture, 1);
  EXPECT_EQ(frame[0], platform::kPictureCell | (13u << 4) | 15u);  // light magenta over white
  EXPECT_EQ(frame[1], platform::kPictureCell | (1u << 4) | 1u);    // background: blue
  EXPECT_EQ(platform::picture_colour(0, 1), 1);
  EXPECT_EQ(platform::picture_colour(1, 1), 11);
  // A picture cell never equals a text cell, so switching modes redraws every cell.
  platform::TextScreen screen{};
  EXPECT_EQ(cells_that_differ(platform::text_frame(screen), frame).size(), 2000u);
}

}  // namespace

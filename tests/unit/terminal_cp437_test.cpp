// The code-page-437 table of the terminal console: the PC glyphs of the control codes, the frame
// characters, the accented letters, and that every byte has a glyph of its own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/cp437.h"

namespace {

TEST(Cp437, ShowsThePcGlyphs) {
  struct Case {
    int byte;
    char32_t glyph;
  };
  const std::vector<Case> cases = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
      {0x08, U'\u25D8'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'},
      {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'},
      {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xDA, U'\u250C'},
      {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xD9, U'\u2518'}, {0xBA, U'\u2551'}, {0xCD, U'\u2550'},
      {0xC9, U'\u2554'}, {0xBB, U'\u2557'}, {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xD6, U'\u2553'},
      {0xB7, U'\u2556'}, {0xD3, U'\u2559'}, {0xBD, U'\u255C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::cp437_to_unicode(static_cast<std::uint8_t>(c.byte)), c.glyph)
        << "byte 0x" << std::hex << c.byte;
}

TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
  for (int b = 1; b < 256; ++b) {
    const char32_t g = platform::cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b << " is a control code";
    // A glyph shared by two bytes would send the reverse lookup to the other byte.
    EXPECT_EQ(platform::unicode_to_cp437(g), b) << "byte " << b;
  }
}

TEST(Cp437, ReverseLookupOfUnknownCharactersFails) {
  EXPECT_EQ(platform::unicode_to_cp437(U' '), 32);
  EXPECT_EQ(platform::unicode_to_cp437(U'\u20AC'), -1);  // the euro came after the PC
  EXPECT_EQ(platform::unicode_to_cp437(U'\u4E2D'), -1);
}

}  // namespace

// Test Mode start-up: the screen it lays out and its checks of the display.
#include <gtest/gtest.h>

#include "support.h"
#include "testmode/test_mode.h"

namespace {

using platform::HeadlessConsole;
using platform::run_to_exit;

// Esc and the exit code are the test run's: start-up only lays out the screen.
TEST(TestModeStartUp, LaysOutTheTestScreen) {
  test_support::ScratchFolder folder;
  HeadlessConsole c;
  winlib::reset_library();
  testmode::start_up();
  EXPECT_EQ(c.mode_requests(), 1);
  EXPECT_EQ(c.text(0, 25, 27), " ORQ ENGLISH - [Test Mode] ");
  EXPECT_EQ(c.attr_at(0, 25), 7);
  EXPECT_EQ(c.text(2, 3, 3), "\xDA\xC4\xC4");
  EXPECT_EQ(c.char_at(2, 75), 0xBF);
  EXPECT_EQ(c.char_at(9, 3), 0xC0);
  EXPECT_EQ(c.char_at(9, 75), 0xD9);
  for (int r = 3; r <= 8; ++r) EXPECT_EQ(c.char_at(r, 3), 0xB3) << r;
  EXPECT_EQ(c.text(23, 1, 31), " [ ]   [ ]   [ ]   [ ]   [ ]  :");
  EXPECT_EQ(c.text(24, 0, 70),
            " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS ");
  // The passage window is the only framed window: no frame glyph outside rows 2-9.
  for (int r = 0; r < 25; ++r) {
    if (r >= 2 && r <= 9) continue;
    for (int col = 0; col < 80; ++col) EXPECT_LT(c.char_at(r, col), 0xB3) << r << "," << col;
  }
  EXPECT_EQ(testmode::state.box_column, (std::array<int, 5>{2, 8, 14, 20, 26}));
  EXPECT_TRUE(testmode::state.buffers.bank && testmode::state.buffers.help &&
              testmode::state.buffers.passage);
}

TEST(TestModeStartUp, WritesAtTheMonochromeMemoryInMode7AndRejectsOtherModes) {
  {
    HeadlessConsole mono(platform::kModeMono);  // a monochrome display stays in mode 7
    winlib::reset_library();
    testmode::start_up();
    EXPECT_EQ(mono.text(0, 25, 27), " ORQ ENGLISH - [Test Mode] ");
  }
  HeadlessConsole bad(platform::kModeNone);
  EXPECT_EQ(run_to_exit([] { testmode::orq_e_main(); }), 99);
  EXPECT_EQ(test_support::trimmed(bad.row_text(12)),
            "ERROR : video must be in 80 column text mode MAIN");
  // Nothing of the test screen was drawn.
  EXPECT_EQ(bad.row_text(23), std::string(80, ' '));
  EXPECT_EQ(bad.row_text(24), std::string(80, ' '));
}

}  // namespace

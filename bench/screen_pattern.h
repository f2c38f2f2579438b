// What both benchmark clients draw: a pattern screen (letters whose colours change every ten
// columns and every row, blank runs in light grey on black as the programs' windows have them, a
// five-letter word that the "change" step rewrites and a two-digit clock), and recorded screens to
// step through (the programs' screens as the emulator showed them).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace bench {

inline constexpr int kWordRow = 12;
inline constexpr int kWordColumn = 30;
inline constexpr int kClockRow = 0;
inline constexpr int kClockColumn = 70;
inline constexpr int kCursorRow = 23;
inline constexpr int kCursorColumn = 33;

// The blank runs: rows 14 to 18 from column 20 to the end, and row 8 from column 10 to 39.
inline bool pattern_blank(int row, int col) {
  return (row >= 14 && row <= 18 && col >= 20) || (row == 8 && col >= 10 && col < 40);
}
inline char pattern_char(int row, int col) {
  return pattern_blank(row, col) ? ' ' : static_cast<char>('A' + (row + col) % 26);
}
// A PC attribute: foreground by row and column band, background by row band; never black on black.
inline int pattern_attribute(int row, int col) {
  if (pattern_blank(row, col)) return 7;
  const int fg = (row + col / 10) % 16;
  const int bg = (row / 4) % 8;
  return (fg == bg ? 15 : fg) | bg << 4;
}

// One cell of a recorded screen: its character and ANSI colours (-1: the terminal's default).
struct RecordedCell {
  std::uint32_t ch;
  std::int8_t fg;
  std::int8_t bg;
  std::int8_t unused[2];
};
inline constexpr int kCellsPerScreen = 25 * 80;

inline constexpr int kMaxScreens = 64;

// Reads the recorded screens in the file named by BENCH_SCREENS into `screens` (room for
// kMaxScreens); answers how many. C stdio and no allocation: the bare client must not need the
// C++ library, and nothing is read before a step asks for it, so start-up memory stays as it was.
inline int read_recorded_screens(RecordedCell* screens) {
  const char* path = std::getenv("BENCH_SCREENS");
  if (path == nullptr) return 0;
  const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), std::fclose);
  if (!f) return 0;
  const std::size_t cells =
      std::fread(screens, sizeof(RecordedCell), kMaxScreens * kCellsPerScreen, f.get());
  return static_cast<int>(cells / kCellsPerScreen);
}

// Whether the client starts on the first recorded screen instead of the pattern.
inline bool start_recorded() { return std::getenv("BENCH_START_RECORDED") != nullptr; }

// Steps through the recorded screens, drawing the next with draw(const RecordedCell*); they are
// read at the first step.
template <typename Draw>
void draw_next_recorded_screen(Draw draw) {
  static RecordedCell screens[kMaxScreens * kCellsPerScreen];
  static int count = -1;
  static int next = 0;
  if (count < 0) count = read_recorded_screens(screens);
  if (count == 0) return;
  draw(&screens[next * kCellsPerScreen]);
  next = (next + 1) % count;
}

}  // namespace bench

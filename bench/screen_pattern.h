// The screen both benchmark clients draw: every cell a letter, colours changing every ten columns
// and every row, a five-letter word that the "change" step rewrites and a two-digit clock.
#pragma once

namespace bench {

inline constexpr int kWordRow = 12;
inline constexpr int kWordColumn = 30;
inline constexpr int kClockRow = 0;
inline constexpr int kClockColumn = 70;
inline constexpr int kCursorRow = 23;
inline constexpr int kCursorColumn = 33;
inline constexpr int kIdleSeconds = 10;

inline char pattern_char(int row, int col) { return static_cast<char>('A' + (row + col) % 26); }
// A PC attribute: foreground by row and column band, background by row band; never black on black.
inline int pattern_attribute(int row, int col) {
  const int fg = (row + col / 10) % 16;
  const int bg = (row / 4) % 8;
  return (fg == bg ? 15 : fg) | bg << 4;
}

}  // namespace bench

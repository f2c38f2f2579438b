// The benchmark client on our terminal console: draws the pattern screen into the cell memory and
// then, key by key, changes five cells, two cells (a clock tick), nothing, the next recorded
// screen, idles in a key-test loop with a clock until a key, or exits. See console_bench.cpp.
#include <cstdlib>

#include "bench/screen_pattern.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/terminal_console.h"

namespace {

void put(int row, int col, std::uint8_t ch, int attribute) {
  auto& cells = platform::text_screen().cells;
  cells[(row * 80 + col) * 2] = ch;
  cells[(row * 80 + col) * 2 + 1] = static_cast<std::uint8_t>(attribute);
}

int tick = 0;
void clock_tick() {
  ++tick;
  const int a = bench::pattern_attribute(bench::kClockRow, bench::kClockColumn);
  put(bench::kClockRow, bench::kClockColumn, static_cast<std::uint8_t>('0' + tick / 10 % 10), a);
  put(bench::kClockRow, bench::kClockColumn + 1, static_cast<std::uint8_t>('0' + tick % 10), a);
}

// ANSI colours back to PC ones (red and blue swap places); the default is light grey on black.
int pc(int ansi, int fallback) {
  if (ansi < 0) return fallback;
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi >> 2) & 1);
}

void draw_recorded(const bench::RecordedCell* cells) {
  for (int i = 0; i < bench::kCellsPerScreen; ++i) {
    const int byte = platform::unicode_to_cp437(cells[i].ch);
    put(i / 80, i % 80, static_cast<std::uint8_t>(byte < 0 ? '?' : byte),
        pc(cells[i].fg, 7) | (pc(cells[i].bg, 0) & 7) << 4);
  }
}

void idle() {
  std::int32_t last = platform::system_time();
  for (;;) {
    if (platform::key_waiting()) {
      platform::get_key();
      return;
    }
    if (const std::int32_t now = platform::system_time(); now != last) {
      clock_tick();
      last = now;
    }
  }
}

}  // namespace

int main() {
  platform::TerminalConsole console;
  if (bench::start_recorded()) {
    bench::draw_next_recorded_screen(draw_recorded);
  } else {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        put(r, c, static_cast<std::uint8_t>(bench::pattern_char(r, c)),
            bench::pattern_attribute(r, c));
  }
  platform::set_cursor(bench::kCursorRow, bench::kCursorColumn);
  for (;;) {
    switch (platform::get_key() & 0xFF) {
      case 'a': {
        static const char* words[] = {"HELLO", "WORLD"};
        static int w = 0;
        w ^= 1;
        for (int i = 0; i < 5; ++i)
          put(bench::kWordRow, bench::kWordColumn + i, static_cast<std::uint8_t>(words[w][i]),
              bench::pattern_attribute(bench::kWordRow, bench::kWordColumn + i));
        break;
      }
      case 'b': clock_tick(); break;
      case 'c': break;
      case 'n': bench::draw_next_recorded_screen(draw_recorded); break;
      case 'i': idle(); break;
      case 'q': platform::exit_program(0);
      default: break;
    }
  }
}

// The benchmark's yardstick: the same client as orq_client.cpp written straight on ncurses, the
// way a small full-screen program would be, with nothing of ours in between.
#include <curses.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include "bench/screen_pattern.h"

namespace {

// PC colours to ANSI ones: red and blue swap places.
int ansi(int pc) { return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

// Pair number from the two colours, each from -1 (the terminal's default) up: fg to 15, bg to 7.
// Grey 7 on black 0 gives 1 + 8 * 9 + 1 = 74; the highest is 153, the array's last slot. Pair 0 is
// skipped because ncurses reserves it. init_pair runs once per pair.
int pair_of(int fg, int bg) {
  static bool ready[1 + 17 * 9];
  const int pair = 1 + (fg + 1) * 9 + (bg + 1);
  if (!ready[pair]) {
    init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    ready[pair] = true;
  }
  return pair;
}

// Low four bits are the foreground, the next three the background, bit 7 is dropped: 0x1F becomes
// foreground 15 on ANSI 4.
void put(int row, int col, char ch, int attribute) {
  const int pair = pair_of(ansi(attribute & 15), ansi(attribute >> 4 & 7));
  mvaddch(row, col, static_cast<chtype>(ch) | COLOR_PAIR(pair));
}

int tick = 0;
void clock_tick() {
  ++tick;
  const int a = bench::pattern_attribute(bench::kClockRow, bench::kClockColumn);
  put(bench::kClockRow, bench::kClockColumn, static_cast<char>('0' + tick / 10 % 10), a);
  put(bench::kClockRow, bench::kClockColumn + 1, static_cast<char>('0' + tick % 10), a);
}

void draw_recorded(const bench::RecordedCell* cells) {
  for (int i = 0; i < bench::kCellsPerScreen; ++i) {
    const wchar_t text[2] = {static_cast<wchar_t>(cells[i].ch), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, static_cast<short>(pair_of(cells[i].fg, cells[i].bg)), nullptr);
    mvadd_wch(i / 80, i % 80, &cell);
  }
}

// Drawing moves the cursor, so it is put back before the refresh sends the changes.
void show() {
  move(bench::kCursorRow, bench::kCursorColumn);
  refresh();
}

// One millisecond extra makes up for the truncation, so the wait does not end just short of the
// second: at 250 ms it returns 751.
int ms_to_next_second() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return 1000 - static_cast<int>(t.tv_nsec / 1'000'000) + 1;
}

// A clock shown every second while waiting for a key, as a program that polls would.
void idle() {
  time_t last = time(nullptr);
  for (;;) {
    timeout(ms_to_next_second());
    // The key that ends the loop is swallowed here; quitting from idle takes a second one.
    if (getch() != ERR) break;
    if (const time_t now = time(nullptr); now != last) {
      clock_tick();
      show();
      last = now;
    }
  }
  // Back to blocking reads for the main loop.
  timeout(-1);
}

}  // namespace

int main() {
  // Must precede initscr, which takes its character encoding from the locale.
  std::setlocale(LC_CTYPE, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  start_color();
  use_default_colors();
  if (bench::start_recorded()) {
    bench::draw_next_recorded_screen(draw_recorded);
  } else {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        put(r, c, bench::pattern_char(r, c), bench::pattern_attribute(r, c));
  }
  show();
  for (;;) {
    switch (getch()) {
      case 'a': {
        static const char* words[] = {"HELLO", "WORLD"};
        static int w = 0;
        // Flipped before use, so WORLD comes first.
        w ^= 1;
        for (int i = 0; i < 5; ++i)
          put(bench::kWordRow, bench::kWordColumn + i, words[w][i],
              bench::pattern_attribute(bench::kWordRow, bench::kWordColumn + i));
        break;
      }
      case 'b': clock_tick(); break;
      // Changes no cell but still reaches show(), giving the cost of an empty refresh.
      case 'c': break;
      case 'n': bench::draw_next_recorded_screen(draw_recorded); break;
      case 'i': idle(); break;
      case 'q': endwin(); return 0;
      default: break;
    }
    show();
  }
}

// The benchmark's yardstick: the same client as orq_client.cpp written straight on ncurses, the
// way a small full-screen program would be, with nothing of ours in between.
#include <curses.h>
#include <sys/resource.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "bench/screen_pattern.h"

namespace {

// PC colours to ANSI ones: red and blue swap places.
int ansi(int pc) { return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

void put(int row, int col, char ch, int attribute) {
  const int fg = ansi(attribute & 15);
  const int bg = ansi(attribute >> 4 & 7);
  const int pair = 1 + fg * 8 + bg;
  static bool ready[129];
  if (!ready[pair]) {
    init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    ready[pair] = true;
  }
  mvaddch(row, col, static_cast<chtype>(ch) | COLOR_PAIR(pair));
}

int tick = 0;
void clock_tick() {
  ++tick;
  const int a = bench::pattern_attribute(bench::kClockRow, bench::kClockColumn);
  put(bench::kClockRow, bench::kClockColumn, static_cast<char>('0' + tick / 10 % 10), a);
  put(bench::kClockRow, bench::kClockColumn + 1, static_cast<char>('0' + tick % 10), a);
}

void show() {
  move(bench::kCursorRow, bench::kCursorColumn);
  refresh();
}

int ms_to_next_second() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return 1000 - static_cast<int>(t.tv_nsec / 1'000'000) + 1;
}

long long cpu_us(const rusage& u) {
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000LL + u.ru_utime.tv_usec +
         u.ru_stime.tv_usec;
}

void idle() {
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  const time_t start = time(nullptr);
  time_t last = start;
  for (time_t now; (now = time(nullptr)) < start + bench::kIdleSeconds;) {
    if (now != last) {
      clock_tick();
      show();
      last = now;
    }
    timeout(ms_to_next_second());
    getch();
  }
  timeout(-1);
  getrusage(RUSAGE_SELF, &after);
  if (const char* path = std::getenv("BENCH_STATS")) {
    // C stdio, not streams: this program must not need the C++ library.
    const std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "w"), std::fclose);
    if (f)
      std::fprintf(f.get(), "%lld %ld\n", cpu_us(after) - cpu_us(before),
                   after.ru_nvcsw - before.ru_nvcsw);
  }
}

}  // namespace

int main() {
  std::setlocale(LC_CTYPE, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  start_color();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      put(r, c, bench::pattern_char(r, c), bench::pattern_attribute(r, c));
  show();
  for (;;) {
    switch (getch()) {
      case 'a': {
        static const char* words[] = {"HELLO", "WORLD"};
        static int w = 0;
        w ^= 1;
        for (int i = 0; i < 5; ++i)
          put(bench::kWordRow, bench::kWordColumn + i, words[w][i],
              bench::pattern_attribute(bench::kWordRow, bench::kWordColumn + i));
        break;
      }
      case 'b': clock_tick(); break;
      case 'c': break;
      case 'i': idle(); break;
      case 'q': endwin(); return 0;
      default: break;
    }
    show();
  }
}

// The benchmark client on our terminal console: draws the pattern screen into the cell memory and
// then, key by key, changes five cells, two cells (a clock tick), nothing, idles in a key test loop
// with a clock, or exits. See run.sh.
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>

#include "bench/screen_pattern.h"
#include "platform/platform.h"
#include "platform/terminal_console.h"

namespace {

void put(int row, int col, char ch, int attribute) {
  auto& cells = platform::text_screen().cells;
  cells[(row * 80 + col) * 2] = static_cast<std::uint8_t>(ch);
  cells[(row * 80 + col) * 2 + 1] = static_cast<std::uint8_t>(attribute);
}

int tick = 0;
void clock_tick() {
  ++tick;
  const int a = bench::pattern_attribute(bench::kClockRow, bench::kClockColumn);
  put(bench::kClockRow, bench::kClockColumn, static_cast<char>('0' + tick / 10 % 10), a);
  put(bench::kClockRow, bench::kClockColumn + 1, static_cast<char>('0' + tick % 10), a);
}

long long cpu_us(const rusage& u) {
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1'000'000LL + u.ru_utime.tv_usec +
         u.ru_stime.tv_usec;
}

void idle() {
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  const std::int32_t start = platform::system_time();
  std::int32_t last = start;
  for (std::int32_t now; (now = platform::system_time()) < start + bench::kIdleSeconds;) {
    if (now != last) {
      clock_tick();
      last = now;
    }
    if (platform::key_waiting()) platform::get_key();
  }
  getrusage(RUSAGE_SELF, &after);
  if (const char* path = std::getenv("BENCH_STATS")) {
    std::ofstream(path) << cpu_us(after) - cpu_us(before) << ' ' << after.ru_nvcsw - before.ru_nvcsw
                        << '\n';
  }
}

}  // namespace

int main() {
  platform::TerminalConsole console;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      put(r, c, bench::pattern_char(r, c), bench::pattern_attribute(r, c));
  platform::set_cursor(bench::kCursorRow, bench::kCursorColumn);
  for (;;) {
    switch (platform::get_key() & 0xFF) {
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
      case 'q': platform::exit_program(0);
      default: break;
    }
  }
}

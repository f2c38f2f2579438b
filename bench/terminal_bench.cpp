// Measures the terminal console against a bare ncurses program on the same pseudo-terminal: bytes
// written per presentation, CPU time and wake-ups of a key-test loop idling with a clock, start-up
// to the first presented screen, and peak memory. Prints a table; run it through run.sh.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/screen_pattern.h"
#include "tests/e2e/vterm_harness.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Every figure starts at 0. The sizes are byte counts of the program's terminal output, taken as
// differences of the harness's growing output except `first_screen`, which is the whole output so
// far.
struct Figures {
  double startup_ms = 0;  // median
  long peak_rss_kib = 0;  // largest over the runs, taken before each exit
  std::size_t first_screen = 0;
  std::size_t five_cells = 0;
  std::size_t clock_tick = 0;
  std::size_t no_change = 0;
  double idle_cpu_ms = 0;
  double wakeups_per_second = 0;
  double idle_bytes_per_tick = 0;
};

constexpr int kStartRuns = 21;
const milliseconds kQuiet(150);

e2e::Launch launch_of(const std::string& program, const std::string& stats) {
  e2e::Launch launch;
  launch.program = program;
  launch.env.push_back("BENCH_STATS=" + stats);
  return launch;
}

// The whole pattern has arrived once its last cell shows.
bool screen_complete(const e2e::Terminal& t) {
  // For the last cell that is (24 + 79) % 26 = 25, a 'Z'; the cell lies outside the blank runs, so
  // an undrawn screen cannot match it.
  return t.cell(24, 79).text == std::string(1, bench::pattern_char(24, 79));
}

// The output must already be quiet on entry, or late bytes of the step before would be counted
// here. Each call settles at its end, which lets the steps follow one another directly.
std::size_t bytes_of_step(e2e::Terminal& t, std::string_view key) {
  const std::size_t before = t.output().size();
  t.send(key);
  t.settle(kQuiet);
  return t.output().size() - before;
}

Figures measure(const std::string& program) {
  Figures f;
  // The process id keeps two benchmark processes apart, but both calls of `measure` in one process
  // share this path, so they must run one after the other.
  const std::string stats =
      (std::filesystem::temp_directory_path() / ("orq_bench_stats_" + std::to_string(::getpid())))
          .string();
  std::vector<double> starts;
  for (int run = 0; run < kStartRuns; ++run) {
    // Taken before the terminal is built, so launching the process counts as start-up.
    const auto begin = Clock::now();
    e2e::Terminal t(launch_of(program, stats));
    // `ready` equal to `begin` means not seen yet; only the first sighting sets it, however often
    // the condition is tried.
    auto ready = begin;
    t.wait_until([&] {
      if (!screen_complete(t)) return false;
      if (ready == begin) ready = Clock::now();
      return true;
    });
    starts.push_back(std::chrono::duration<double, std::milli>(ready - begin).count());
    f.peak_rss_kib = std::max(f.peak_rss_kib, t.peak_memory_kib());
    t.send("q");
    t.wait_exit();
  }
  std::sort(starts.begin(), starts.end());
  // With 21 sorted runs this is index 10, with ten runs on either side.
  f.startup_ms = starts[starts.size() / 2];

  e2e::Terminal t(launch_of(program, stats));
  t.wait_until([&] { return screen_complete(t); });
  t.settle(kQuiet);
  f.first_screen = t.output().size();
  // On the terminal console's client the first "a" writes WORLD over QRSTU, so all five cells
  // really change.
  f.five_cells = bytes_of_step(t, "a");
  // There the first tick turns the pattern's "ST" into "01", changing both cells.
  f.clock_tick = bytes_of_step(t, "b");
  f.no_change = bytes_of_step(t, "c");
  // A file left from before would end the wait below at once, so it goes before the idle step
  // starts.
  std::remove(stats.c_str());
  const std::size_t before_idle = t.output().size();
  t.send("i");
  // A missing file and an empty one both peek as EOF, so the wait lasts until the file holds
  // something.
  t.wait_until([&] { return std::ifstream(stats).peek() != EOF; },
               milliseconds((bench::kIdleSeconds + 5) * 1000));
  t.settle(kQuiet);
  // Dividing by seconds gives bytes per tick because the clock is taken to tick once a second.
  f.idle_bytes_per_tick =
      static_cast<double>(t.output().size() - before_idle) / bench::kIdleSeconds;
  long long cpu_us = 0;
  long switches = 0;
  std::ifstream(stats) >> cpu_us >> switches;
  std::remove(stats.c_str());
  // Microseconds to milliseconds: 12500 becomes 12.5.
  f.idle_cpu_ms = static_cast<double>(cpu_us) / 1000.0;
  f.wakeups_per_second = static_cast<double>(switches) / bench::kIdleSeconds;
  f.peak_rss_kib = std::max(f.peak_rss_kib, t.peak_memory_kib());
  t.send("q");
  t.wait_exit();
  return f;
}

}  // namespace

int main() {
  std::printf("Measuring (about %d s)...\n", 2 * (bench::kIdleSeconds + 3));
  // Without the flush, a piped stdout would hold this line back until the end.
  std::fflush(stdout);
  const Figures ours = measure(e2e::program("bench_orq_client"));
  const Figures bare = measure(e2e::program("bench_bare_client"));
  std::printf("\n%-46s %12s %12s\n", "80 x 25, TERM=xterm-256color", "ours", "bare ncurses");
  // Each number becomes text first, so one column width fits every precision; `format` must take a
  // single double.
  auto row = [](const char* what, double a, double b, const char* format) {
    char x[32], y[32];
    std::snprintf(x, sizeof x, format, a);
    std::snprintf(y, sizeof y, format, b);
    std::printf("%-46s %12s %12s\n", what, x, y);
  };
  row("bytes: first full screen", ours.first_screen, bare.first_screen, "%.0f");
  row("bytes: 5-cell change", ours.five_cells, bare.five_cells, "%.0f");
  row("bytes: clock tick (2 cells)", ours.clock_tick, bare.clock_tick, "%.0f");
  row("bytes: no change", ours.no_change, bare.no_change, "%.0f");
  row("idle key-test loop, 10 s: CPU ms", ours.idle_cpu_ms, bare.idle_cpu_ms, "%.2f");
  row("idle key-test loop: wake-ups per second", ours.wakeups_per_second, bare.wakeups_per_second,
      "%.1f");
  row("idle key-test loop: bytes per clock tick", ours.idle_bytes_per_tick,
      bare.idle_bytes_per_tick, "%.1f");
  row("start-up to first screen, median ms", ours.startup_ms, bare.startup_ms, "%.2f");
  row("peak RSS, MiB", ours.peak_rss_kib / 1024.0, bare.peak_rss_kib / 1024.0, "%.2f");
}

// What the benchmarks measure a program by, on the end-to-end harness's pseudo-terminal: medians,
// the program's own counters in /proc, start-up to a first screen with its bytes and peak memory,
// and the table they print.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/screen_pattern.h"
#include "tests/e2e/vterm_harness.h"

namespace bench {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

inline constexpr int kStartRuns = 21;

inline double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A field of a /proc file of the program: "name: value" lines.
inline long long proc_field(pid_t pid, const char* file, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return std::stoll(line.substr(name.size() + 1));
  return -1;
}
inline long long write_calls(pid_t pid) { return proc_field(pid, "io", "syscw"); }
inline long long cpu_ns(pid_t pid) {
  long long ns = 0;
  std::ifstream("/proc/" + std::to_string(pid) + "/schedstat") >> ns;
  return ns;
}

struct Start {
  double ms = -1;
  double rss_mib = -1;
  double first_screen_bytes = -1;
};

// Start-up to a complete first screen (median of kStartRuns), its bytes and the peak memory.
inline Start start_of(const e2e::Launch& launch,
                      const std::function<bool(const e2e::Terminal&)>& ready) {
  Start s;
  std::vector<double> times;
  long peak = 0;
  for (int run = 0; run < kStartRuns; ++run) {
    const auto begin = Clock::now();
    e2e::Terminal t(launch);
    std::optional<Clock::time_point> at;
    if (!t.wait_until([&] {
          if (!ready(t)) return false;
          if (!at) at = Clock::now();
          return true;
        }))
      return s;
    times.push_back(ms_between(begin, *at));
    t.settle(milliseconds(100));
    peak = std::max(peak, t.peak_memory_kib());
    s.first_screen_bytes = static_cast<double>(t.output().size());
  }
  s.ms = median(times);
  s.rss_mib = peak / 1024.0;
  return s;
}

// One row of a table: a figure and up to two peers; a dash where there is none.
inline void row(const char* what, double ours, double peer, double other, const char* format) {
  auto cell = [&](double v) {
    char text[32] = "-";
    if (v >= 0) std::snprintf(text, sizeof text, format, v);
    return std::string(text);
  };
  std::printf("%-52s %10s %10s %10s\n", what, cell(ours).c_str(), cell(peer).c_str(),
              cell(other).c_str());
}

// The emulator's screen as a recorded screen for the clients.
inline void record_screen(const e2e::Terminal& t, std::vector<bench::RecordedCell>& out) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const e2e::Cell cell = t.cell(r, c);
      // The first character of the cell's UTF-8 text.
      const auto* b = reinterpret_cast<const unsigned char*>(cell.text.data());
      std::uint32_t ch = b[0];
      if (b[0] >= 0xE0 && cell.text.size() >= 3)
        ch = (b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F);
      else if (b[0] >= 0xC0 && cell.text.size() >= 2)
        ch = (b[0] & 0x1F) << 6 | (b[1] & 0x3F);
      out.push_back({ch,
                     static_cast<std::int8_t>(cell.fg < 0 ? -1 : cell.fg),
                     static_cast<std::int8_t>(cell.bg < 0 ? -1 : cell.bg),
                     {0, 0}});
    }
}

}  // namespace bench

// The terminal console beside its peers, all measured in one run on the same pseudo-terminal
// (80 x 25, xterm-256color) under the same emulator: Test Mode itself, our benchmark client, the
// same client written straight on ncurses, and dialog's menu. Prints one table; it is no test and
// decides nothing, and every wait in it has a timeout, so a run always ends.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/screen_pattern.h"
#include "tests/e2e/vterm_harness.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;
using bench::ms_between;
using bench::proc_field;
using bench::Start;
using bench::start_of;
using bench::write_calls;
using std::chrono::milliseconds;

constexpr int kSteps = 50;
constexpr int kIdleSeconds = 5;
const milliseconds kQuiet(60);

struct Step {
  double bytes = -1;
  double writes = -1;
};

// What one key makes the program write: bytes and write() calls.
Step step_of(e2e::Terminal& t, std::string_view key) {
  t.settle(milliseconds(150));
  const std::size_t bytes = t.output().size();
  const long long writes = write_calls(t.pid());
  t.send(key);
  t.settle(milliseconds(150));
  return {static_cast<double>(t.output().size() - bytes),
          static_cast<double>(write_calls(t.pid()) - writes)};
}

// Key written -> the last byte of the screen it changes read by the emulator. The program writes
// nothing else meanwhile (no clock runs), so the last byte before the quiet is the step's.
double latency_of(e2e::Terminal& t, std::string_view key) {
  t.settle(kQuiet);
  const auto sent = Clock::now();
  t.send(key);
  t.settle(kQuiet);
  return t.last_output_at() > sent ? ms_between(sent, t.last_output_at()) : -1;
}

struct Idle {
  double cpu_ms = -1;
  double wakeups = -1;  // per second
  double bytes = -1;    // per second
  double writes = -1;   // per second
};

Idle idle_of(e2e::Terminal& t) {
  const pid_t pid = t.pid();
  const long long cpu = bench::cpu_ns(pid);
  const long long switches = proc_field(pid, "status", "voluntary_ctxt_switches");
  const long long writes = write_calls(pid);
  const std::size_t bytes = t.output().size();
  const auto end = Clock::now() + std::chrono::seconds(kIdleSeconds);
  while (Clock::now() < end) t.settle(milliseconds(100));
  return {static_cast<double>(bench::cpu_ns(pid) - cpu) / 1e6,
          static_cast<double>(proc_field(pid, "status", "voluntary_ctxt_switches") - switches) /
              kIdleSeconds,
          static_cast<double>(t.output().size() - bytes) / kIdleSeconds,
          static_cast<double>(write_calls(pid) - writes) / kIdleSeconds};
}

bool pattern_complete(const e2e::Terminal& t) {
  return t.cell(24, 79).text == std::string(1, bench::pattern_char(24, 79));
}

struct TestModeFigures {
  Start start;
  std::vector<double> answer_ms;
  Idle shown, hidden;
  bool ran = false;
};

// Test Mode on the sample course: the answer steps (the clock hidden, so that nothing else is
// written), recording each screen for the clients, then idling with the clock hidden and shown.
TestModeFigures test_mode(const fs::path& sample_course, const std::string& screens_file) {
  TestModeFigures f;
  e2e::ScratchFolder folder;
  for (const auto& entry : fs::directory_iterator(sample_course))
    fs::copy_file(entry.path(), folder.path() / entry.path().filename());
  const e2e::Launch launch{.program = e2e::program("orq_e"), .folder = folder.path().string()};
  f.start = start_of(launch, [](const e2e::Terminal& t) {
    return t.text(0, 25, 27) == " ORQ ENGLISH - [Test Mode] " && t.text(24, 0, 6) != "      ";
  });
  e2e::Terminal t(launch);
  t.settle(milliseconds(300));
  t.send(e2e::keys::kSpace);
  if (!t.wait_for_text_at(10, 3, "QUESTION:  1")) return f;
  t.send(e2e::keys::kF7);
  if (!t.wait_until([&] { return t.text(1, 56, 16) == std::string(16, ' '); })) return f;
  std::vector<bench::RecordedCell> screens;
  t.settle(kQuiet);
  bench::record_screen(t, screens);
  for (int step = 1; step <= kSteps; ++step) {
    // Enter takes the box under the marker (SKIP): an answer on every question, saved as such.
    f.answer_ms.push_back(latency_of(t, e2e::keys::kEnter));
    char want[16];
    std::snprintf(want, sizeof want, "QUESTION: %2d", step + 1);
    if (t.text(10, 3, 12) != want) return f;
    bench::record_screen(t, screens);
  }
  std::ofstream(screens_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(screens.data()),
             static_cast<std::streamsize>(screens.size() * sizeof(bench::RecordedCell)));
  f.hidden = idle_of(t);
  t.send(e2e::keys::kF7);
  t.wait_until([&] { return t.text(1, 56, 10) == "TIME LEFT:"; });
  t.settle(milliseconds(200));
  f.shown = idle_of(t);
  f.ran = true;
  return f;
}

struct ClientFigures {
  Start start;
  Step five_cells, tick, nothing;
  std::vector<double> question_ms;
  Idle shown, hidden;
};

ClientFigures client(const std::string& program, const std::string& screens_file) {
  ClientFigures f;
  e2e::Launch launch{.program = program};
  launch.env.push_back("BENCH_SCREENS=" + screens_file);
  f.start = start_of(launch, pattern_complete);
  e2e::Terminal t(launch);
  if (!t.wait_until([&] { return pattern_complete(t); })) return f;
  f.five_cells = step_of(t, "a");
  f.tick = step_of(t, "b");
  f.nothing = step_of(t, "c");
  t.send("n");  // the first recorded screen, over the pattern
  for (int step = 0; step < kSteps; ++step) f.question_ms.push_back(latency_of(t, "n"));
  f.hidden = idle_of(t);  // waiting for a key, nothing to show
  t.send("i");
  t.settle(milliseconds(200));
  f.shown = idle_of(t);
  t.send("q");  // ends the idle loop
  t.send("q");
  t.wait_exit();
  return f;
}

struct DialogFigures {
  bool present = false;
  Start start;
  std::vector<double> down_ms;
};

DialogFigures dialog_menu() {
  DialogFigures f;
  if (!fs::exists("/usr/bin/dialog")) return f;
  e2e::Launch launch{.program = "/usr/bin/dialog"};
  launch.args = {"--menu", "Choose", "20", "50", "12"};
  for (int i = 1; i <= 12; ++i) {
    launch.args.push_back(std::to_string(i));
    launch.args.push_back("item " + std::to_string(i));
  }
  auto ready = [](const e2e::Terminal& t) {
    for (int r = 0; r < 25; ++r)
      if (t.row_text(r).find("item 12") != std::string::npos) return true;
    return false;
  };
  f.start = start_of(launch, ready);
  e2e::Terminal t(launch);
  if (!t.wait_until([&] { return ready(t); })) return f;
  // dialog puts the terminal in application mode: Down and Up arrive as SS3.
  for (int step = 0; step < kSteps; ++step)
    f.down_ms.push_back(latency_of(t, step % 2 == 0 ? "\x1bOB" : "\x1bOA"));
  f.present = true;
  return f;
}

// The table: a figure, ours, the bare ncurses client, dialog; a blank where there is no peer.
using bench::row;

}  // namespace

int main() {
  const fs::path sample = fs::path(e2e::program("")).parent_path().parent_path() / "sample_course";
  const std::string screens =
      (fs::temp_directory_path() / ("orq_bench_screens_" + std::to_string(::getpid()))).string();
  std::printf("Measuring (about a minute)...\n");
  std::fflush(stdout);
  const TestModeFigures tm = test_mode(sample, screens);
  if (!tm.ran) std::printf("(Test Mode did not run through on %s)\n", sample.c_str());
  const ClientFigures ours = client(e2e::program("bench_orq_client"), screens);
  const ClientFigures bare = client(e2e::program("bench_bare_client"), screens);
  const DialogFigures dialog = dialog_menu();
  std::remove(screens.c_str());

  std::printf("\n%-52s %10s %10s %10s\n", "80 x 25, TERM=xterm-256color, one run", "ours", "bare",
              "dialog");
  row("answer step, median of 50 (ms): Test Mode answer", median(tm.answer_ms),
      median(bare.question_ms), median(dialog.down_ms), "%.2f");
  row("  same screens stepped by the clients (ms)", median(ours.question_ms),
      median(bare.question_ms), -1, "%.2f");
  row("  slowest of the 50 (ms)",
      tm.answer_ms.empty() ? -1 : *std::max_element(tm.answer_ms.begin(), tm.answer_ms.end()),
      bare.question_ms.empty()
          ? -1
          : *std::max_element(bare.question_ms.begin(), bare.question_ms.end()),
      dialog.down_ms.empty() ? -1 : *std::max_element(dialog.down_ms.begin(), dialog.down_ms.end()),
      "%.2f");
  row("clock tick: bytes (client, 2 cells)", ours.tick.bytes, bare.tick.bytes, -1, "%.0f");
  row("clock tick: write() calls (client)", ours.tick.writes, bare.tick.writes, -1, "%.0f");
  row("clock tick: bytes per second, Test Mode idle", tm.shown.bytes, bare.shown.bytes, -1, "%.1f");
  row("clock tick: write() calls per second, Test Mode idle", tm.shown.writes, bare.shown.writes,
      -1, "%.1f");
  row("5-cell change: bytes", ours.five_cells.bytes, bare.five_cells.bytes, -1, "%.0f");
  row("no change: bytes", ours.nothing.bytes, bare.nothing.bytes, -1, "%.0f");
  row("idle, clock shown, Test Mode: CPU ms per 5 s", tm.shown.cpu_ms, bare.shown.cpu_ms, -1,
      "%.2f");
  row("idle, clock shown: wake-ups per second", tm.shown.wakeups, bare.shown.wakeups, -1, "%.1f");
  row("idle, clock hidden (F7): CPU ms per 5 s", tm.hidden.cpu_ms, bare.hidden.cpu_ms, -1, "%.2f");
  row("idle, clock hidden (F7): wake-ups per second", tm.hidden.wakeups, bare.hidden.wakeups, -1,
      "%.1f");
  row("first screen: bytes (client pattern)", ours.start.first_screen_bytes,
      bare.start.first_screen_bytes, dialog.start.first_screen_bytes, "%.0f");
  row("first screen: bytes, Test Mode introduction", tm.start.first_screen_bytes, -1, -1, "%.0f");
  row("start-up to first screen, median ms (client)", ours.start.ms, bare.start.ms, dialog.start.ms,
      "%.2f");
  row("start-up to first screen, median ms, Test Mode", tm.start.ms, -1, -1, "%.2f");
  row("peak RSS, MiB (client)", ours.start.rss_mib, bare.start.rss_mib, dialog.start.rss_mib,
      "%.2f");
  row("peak RSS, MiB, Test Mode", tm.start.rss_mib, -1, -1, "%.2f");
  return 0;
}

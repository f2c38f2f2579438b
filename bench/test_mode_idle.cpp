// Test Mode waiting on a question with the clock shown: CPU time, wake-ups and bytes written to
// the terminal over 10 s, read from outside the running orq_e on a pseudo-terminal.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"

namespace {

constexpr int kIdleSeconds = 10;

// Nanoseconds the process has run on a CPU (first field of schedstat).
long long cpu_ns(pid_t pid) {
  long long ns = 0;
  std::ifstream("/proc/" + std::to_string(pid) + "/schedstat") >> ns;
  return ns;
}

long voluntary_switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return 0;
}

}  // namespace

int main() {
  e2e::ScratchFolder folder;
  e2e::write_small_course(folder);
  e2e::Terminal t({.program = e2e::program("orq_e"), .folder = folder.path().string()});
  if (!t.wait_for_text("Welcome to the test")) {
    std::fprintf(stderr, "orq_e did not start:\n%s", t.screen_dump().c_str());
    return 1;
  }
  t.send(" ");
  t.wait_for_text_at(10, 3, "QUESTION:  1");
  t.settle(std::chrono::milliseconds(1500));

  const pid_t pid = t.pid();
  const long long cpu_before = cpu_ns(pid);
  const long switches_before = voluntary_switches(pid);
  const std::size_t bytes_before = t.output().size();
  const std::string clock_before = t.text(1, 56, 16);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kIdleSeconds);
  while (std::chrono::steady_clock::now() < end) t.settle(std::chrono::milliseconds(200));
  const double cpu_ms = (cpu_ns(pid) - cpu_before) / 1e6;
  const double wakeups =
      static_cast<double>(voluntary_switches(pid) - switches_before) / kIdleSeconds;
  const double bytes = static_cast<double>(t.output().size() - bytes_before) / kIdleSeconds;

  std::printf("Test Mode idle on a question, clock shown, %d s (%s -> %s)\n", kIdleSeconds,
              clock_before.c_str(), t.text(1, 56, 16).c_str());
  std::printf("  CPU time                 %8.2f ms   (target <= 5 ms)\n", cpu_ms);
  std::printf("  wake-ups per second      %8.2f      (target <= 2)\n", wakeups);
  std::printf("  bytes to the terminal/s  %8.1f      (the changed clock digits)\n", bytes);
  t.send("\x1b");
  t.wait_exit();
  return 0;
}

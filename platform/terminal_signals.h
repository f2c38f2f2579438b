// Signals of the terminal console: hang-up, termination and interrupt become stop requests, a
// resize is noted, crash signals put the terminal back first; every handler also wakes the
// console's wait through a pipe. The handlers only set flags and write: nothing unsafe runs in
// them.
#pragma once

#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::terminal {

// Set by the handlers, read and cleared by the console.
extern volatile std::sig_atomic_t hang_up_seen;
extern volatile std::sig_atomic_t resize_seen;

// A pipe whose read end the console waits on; both ends close with it.
struct WakePipe {
  int read_end = -1;
  int write_end = -1;
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  // Empties the pipe after a wake-up.
  void drain() const;
};

// The signal actions of the console, put back as they were by restore().
class SignalActions {
 public:
  void install(const WakePipe& wake);
  void restore();

 private:
  std::vector<std::pair<int, struct sigaction>> old_;
};

// What the crash handler does to leave the terminal usable: write these bytes and put back these
// line settings. Active only between arm_crash_reset and disarm_crash_reset.
void arm_crash_reset(std::string_view bytes, const struct termios& shell_modes);
void disarm_crash_reset();

}  // namespace platform::terminal

// The terminal console: shows the cell memory on the user's terminal, turns the terminal's keys
// into PC key codes, and puts the terminal back on every way out. The screen is presented only
// while the program waits (for a key, a key test, a timed wait or its exit) or asks for it. This
// file serves the console's calls and keeps its clock; the work is done by the files of each
// concern (terminal_output, terminal_input, terminal_size, terminal_child, terminal_signals).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/file_lock.h"
#include "platform/keys.h"
#include "platform/terminal_state.h"

namespace platform {

namespace {

// The one clock of the console: the seconds it reports and the wake-ups of the key tests both
// come from this reading, so a wake-up after the second has turned always sees the new second.
timespec wall_clock() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// Milliseconds from now until the wall clock reaches the start of this second, rounded up; the
// wait is cut to a minute so that a clock set forward is noticed.
int ms_until_second(const timespec& now, std::int32_t second) {
  const long long ns =
      (static_cast<long long>(second) - now.tv_sec) * 1'000'000'000LL - now.tv_nsec;
  if (ns <= 0) return 0;
  return static_cast<int>(std::min<long long>(ns / 1'000'000 + 1, 60'000));
}

}  // namespace

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
  install(*this);
  State& s = *state_;
  // Said when the program ends, under its video error, where the student still sees it.
  char line[240];
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::snprintf(line, sizeof line,
                  "%s: needs a terminal of 80 x 25; standard input or output is not one\n",
                  program_invocation_short_name);
    s.closing_line = line;
    return;
  }
  s.open_terminal();
  if (!s.open) {
    const char* term = std::getenv("TERM");
    // Terminals that are newer than this system's descriptions speak xterm's language.
    std::snprintf(line, sizeof line,
                  "%s: unknown terminal type \"%.40s\"; try TERM=xterm-256color\n",
                  program_invocation_short_name, term != nullptr ? term : "");
    s.closing_line = line;
    return;
  }
  // The size is settled before the program asks for the video mode: a student who gives up at
  // the notice gets no text mode, and the program stops as it would on the wrong display.
  s.update_size(false);
  while (s.too_small) {
    if (const int signal = stop_requested(); signal != 0) {
      s.restore();
      std::exit(128 + signal);
    }
    s.wait(s.wait_ms_for_keys(-1), true);
    s.take_keys();
    const bool esc = std::find(s.keys.begin(), s.keys.end(), kKeyEsc) != s.keys.end();
    s.keys.clear();
    if (esc && s.too_small) {
      s.mode = kModeNone;
      s.gave_up_small = true;
      break;
    }
  }
  s.starting = false;
}

namespace {

void say_closing_line(std::string& line) {
  if (line.empty()) return;
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  line.clear();
}

}  // namespace

TerminalConsole::~TerminalConsole() {
  State& s = *state_;
  s.present();
  s.restore();
  say_closing_line(s.closing_line);
  uninstall(*this);
}

int TerminalConsole::video_mode() { return state_->mode; }

void TerminalConsole::set_video_mode(int mode) {
  State& s = *state_;
  // Colour text modes need colours; a monochrome display keeps mode 7.
  if ((mode == 2 || mode == kModeColour) && s.mode != kModeNone && s.depth != ColourDepth::kMono)
    s.mode = mode;
}

std::uint16_t TerminalConsole::read_key() {
  State& s = *state_;
  s.present();
  // The program changes the screen after this key: its next key test answers at once, so that
  // the clock it then draws is presented with that screen.
  s.answer_at_once = true;
  s.take_keys();
  for (;;) {
    if (stop_requested() != 0) return 0;
    // Keys typed over the small-terminal notice are dropped: the student cannot see what they do.
    if (s.too_small) s.keys.clear();
    if (!s.keys.empty()) {
      const std::uint16_t key = s.keys.front();
      s.keys.pop_front();
      return key;
    }
    // Work put off (a save) waits while keys are queued: a burst typed ahead costs one save, run
    // once the program has caught up with the keys.
    run_after_presenting();
    if (s.take_keys()) continue;
    s.wait(s.wait_ms_for_keys(-1), true);
    s.take_keys();
  }
}

bool TerminalConsole::key_waiting() { return key_waiting_until(wall_clock().tv_sec + 1); }

bool TerminalConsole::key_waiting_until(std::int32_t second) {
  State& s = *state_;
  s.take_keys();
  if (s.too_small) s.keys.clear();
  if (stop_requested() != 0 || !s.keys.empty()) return true;
  // A second that the program has not yet been told of, or a screen that a key has just changed:
  // answer at once, so that what the program draws for it is presented with the rest.
  timespec now = wall_clock();
  if (s.answer_at_once || now.tv_sec != s.second_answered) {
    s.answer_at_once = false;
    s.second_answered = now.tv_sec;
    return false;
  }
  s.present();
  run_after_presenting();
  for (;;) {
    if (s.too_small) s.keys.clear();
    if (stop_requested() != 0 || !s.keys.empty()) return true;
    now = wall_clock();
    if (now.tv_sec >= second) {
      s.second_answered = now.tv_sec;
      return false;
    }
    s.wait(s.wait_ms_for_keys(ms_until_second(now, second)), true);
    s.take_keys();
  }
}

std::int32_t TerminalConsole::system_time() {
  return static_cast<std::int32_t>(wall_clock().tv_sec);
}

void TerminalConsole::wait_seconds(int seconds) {
  State& s = *state_;
  s.present();
  run_after_presenting();
  s.answer_at_once = true;
  if (seconds <= 0) return;
  // Ends as the clock's second turns, so that a wait until a given second of system_time() ends
  // on that second rather than up to a second after it.
  const std::int32_t until = static_cast<std::int32_t>(wall_clock().tv_sec) + seconds;
  for (;;) {
    const timespec now = wall_clock();
    if (now.tv_sec >= until || stop_requested() != 0) return;
    s.wait(ms_until_second(now, until), false);  // keys stay queued for later reads
  }
}

void TerminalConsole::present() { state_->present(); }

std::int32_t TerminalConsole::hidden_seconds() {
  const State& s = *state_;
  long long ms = s.hidden_ms;
  if (s.hidden_since_ms >= 0) ms += terminal::monotonic_ms() - s.hidden_since_ms;
  return static_cast<std::int32_t>(ms / 1000);
}

void TerminalConsole::console_written(std::string_view text) {
  State& s = *state_;
  if (!s.open) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  s.console_text.append(text);
}

void TerminalConsole::exit_program(int code) {
  State& s = *state_;
  s.present();
  run_after_presenting();
  unlock_beside();
  const bool can_write = s.open && !s.terminal_gone();
  s.restore();
  if (can_write) {
    s.say_console_text();
    if (s.gave_up_small) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "%s: the terminal was %d x %d, smaller than the 80 x 25 the course needs\n",
                    program_invocation_short_name, s.columns, s.rows);
      terminal::write_all(STDOUT_FILENO, line);
    }
  }
  say_closing_line(s.closing_line);
  std::fflush(stdout);
  std::exit(code);
}

void TerminalConsole::set_printer(PrinterDevice* printer) { state_->printer = printer; }

// Asking a print service can take a moment: what the program has drawn (its printing notice) is
// shown first.
int TerminalConsole::printer_status() {
  State& s = *state_;
  if (s.printer == nullptr) return kPrinterNotBusy;
  s.present();
  return s.printer->status();
}

PrintOutcome TerminalConsole::print_job(std::string_view title, std::string_view bytes) {
  State& s = *state_;
  if (s.printer == nullptr) return PrintOutcome{false, "no printer"};
  s.present();
  return s.printer->print(title, bytes);
}

std::string TerminalConsole::program_folder() {
  std::string path(4096, '\0');
  // No guess when the executable cannot be found: the current folder is the student's, and a
  // program planted there must never be started in place of the course's.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

bool TerminalConsole::graphics_begin() {
  State& s = *state_;
  if (!s.picture_possible || s.mode == kModeNone) return false;
  s.picture_shown = true;
  return true;
}

void TerminalConsole::graphics_end() {
  State& s = *state_;
  if (!s.picture_shown) return;
  s.picture_shown = false;
  s.shown_valid = false;
}

}  // namespace platform

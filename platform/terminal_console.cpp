// The terminal console: shows the cell memory on the user's terminal, turns the terminal's keys
// into PC key codes, and puts the terminal back on every way out. The screen is presented only
// while the program waits (for a key, a key test, a timed wait or its exit). This file serves the
// console's calls; the work is done by the files of each concern (terminal_output, terminal_input,
// terminal_size, terminal_child, terminal_signals).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/keys.h"
#include "platform/terminal_state.h"

namespace platform {

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
  install(*this);
  State& s = *state_;
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: needs a terminal of 80 x 25; standard input or output is not one\n",
                 program_invocation_short_name);
    return;
  }
  s.open_terminal();
  if (s.screen == nullptr) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "%s: needs a terminal of 80 x 25; terminal type \"%s\" is not known\n",
                 program_invocation_short_name, term != nullptr ? term : "");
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
    if (!s.wait(-1, true)) continue;
    int key;
    while ((key = s.next_key()) >= 0) {
      if (key == kKeyEsc) {
        s.mode = kModeNone;
        s.starting = false;
        return;
      }
    }
  }
  s.starting = false;
}

TerminalConsole::~TerminalConsole() {
  State& s = *state_;
  s.present();
  s.restore();
  if (s.screen != nullptr) ::delscreen(s.screen);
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
  for (;;) {
    if (stop_requested() != 0) return 0;
    if (!s.keys.empty()) {
      const std::uint16_t key = s.keys.front();
      s.keys.pop_front();
      return key;
    }
    if (s.take_key()) continue;
    s.wait(-1, true);
  }
}

bool TerminalConsole::key_waiting() {
  State& s = *state_;
  s.present();
  const long long deadline = terminal::monotonic_ms() + terminal::ms_to_next_second();
  for (;;) {
    if (stop_requested() != 0 || !s.keys.empty()) return true;
    if (s.take_key()) continue;
    const long long left = deadline - terminal::monotonic_ms();
    if (left <= 0) return false;
    s.wait(static_cast<int>(left), true);
  }
}

std::int32_t TerminalConsole::system_time() {
  return static_cast<std::int32_t>(std::time(nullptr));
}

void TerminalConsole::wait_seconds(int seconds) {
  State& s = *state_;
  s.present();
  if (seconds <= 0) return;
  // Ends as the clock's second turns, so that a wait until a given second of system_time() ends
  // on that second rather than up to a second after it.
  const long long deadline =
      terminal::monotonic_ms() + terminal::ms_to_next_second() + (seconds - 1) * 1000LL;
  for (;;) {
    const long long left = deadline - terminal::monotonic_ms();
    if (left <= 0 || stop_requested() != 0) return;
    s.wait(static_cast<int>(left), false);  // keys stay queued for later reads
  }
}

void TerminalConsole::console_written(std::string_view text) {
  State& s = *state_;
  if (s.screen == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  s.console_text.append(text);
}

void TerminalConsole::exit_program(int code) {
  State& s = *state_;
  s.present();
  const bool can_write = s.screen != nullptr && !s.terminal_gone();
  s.restore();
  if (can_write) s.say_console_text();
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

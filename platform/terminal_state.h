// The terminal console's state, shared by its files: one file per concern (signals, output, input,
// size, child programs) and terminal_console.cpp, which serves the console's calls from them.
// Only the terminal console's own files include this header.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/display_frame.h"
#include "platform/terminal_console.h"
#include "platform/terminal_signals.h"

// After our own headers: curses defines macros (scroll, ...) that would clash with their names.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace platform {

struct TerminalConsole::State {
  SCREEN* screen = nullptr;  // null: no usable terminal
  bool restored = false;
  bool gone = false;      // the terminal has hung up: nothing more is written to it
  bool in_child = false;  // a child program has the terminal
  int mode = kModeNone;
  ColourDepth depth = ColourDepth::kMono;
  bool picture_possible = false;
  bool picture_shown = false;
  int rows = 0;
  int columns = 0;
  bool too_small = false;
  bool starting = true;  // still in the constructor's size check
  struct termios shell_modes {};

  // What the terminal shows; invalid after a resize, a child program or a notice.
  Frame shown{};
  bool shown_valid = false;
  int cursor_visible = -1;

  std::array<wchar_t, 256> glyphs{};
  // With the terminal's own colours as pair 0, curses ends every update by going back to them
  // with one short sequence instead of also setting grey on black: light grey on black then has
  // a pair of its own after the picture pairs.
  bool default_pair_zero = false;
  std::array<bool, kPairsNeededForPicture + 1> pair_ready{};
  std::deque<std::uint16_t> keys;  // keys taken ahead by key tests
  std::string console_text;        // DOS console output, shown again after the program ends
  PrinterDevice* printer = nullptr;

  terminal::WakePipe wake;
  terminal::SignalActions signals;

  // terminal_output.cpp
  void open_terminal();
  void choose_colours();
  void prepare_reset_bytes();
  bool can_draw() { return screen != nullptr && !restored && !in_child && !terminal_gone(); }
  void present();
  void draw_cell(int index, std::uint32_t value);
  int colour_pair(int pair, int fg, int bg);
  void restore();
  void say_console_text();

  // terminal_input.cpp
  void bind_raw_keys();
  bool terminal_gone();
  bool wait(int timeout_ms, bool watch_keys);
  int next_key();
  bool take_key();

  // terminal_size.cpp
  void show_notice();
  void update_size(bool redraw);
};

namespace terminal {

// A lone Esc is told from the start of a sequence after this long.
inline constexpr int kEscDelayMs = 25;

long long monotonic_ms();
// Milliseconds until just after the wall clock's next whole second, when system_time() changes.
int ms_to_next_second();
void write_all(int fd, std::string_view bytes);

}  // namespace terminal

}  // namespace platform

// The terminal console's state, shared by its files: one file per concern (signals, the terminal's
// description, output, input, size, child programs) and terminal_console.cpp, which serves the
// console's calls from them. Only the terminal console's own files include this header.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/display_frame.h"
#include "platform/key_decode.h"
#include "platform/keys_ahead.h"
#include "platform/terminal_caps.h"
#include "platform/terminal_console.h"
#include "platform/terminal_signals.h"

namespace platform {

// The look last sent to the terminal, so that a change sends only what differs.
struct Pen {
  CellStyle style;
  bool known = false;
};

struct TerminalConsole::State {
  bool open = false;      // the terminal is ours: false when there is none or it is not known
  bool restored = false;  // given back for good
  bool gone = false;      // the terminal has hung up: nothing more is written to it
  bool in_child = false;  // a child program has the terminal
  // A parent program of ours keeps the alternate screen while we run: we neither enter nor
  // leave it, so that the shell's screen never shows between the two.
  bool screen_held = false;
  int mode = kModeNone;
  ColourDepth depth = ColourDepth::kMono;
  bool picture_possible = false;
  bool picture_shown = false;
  int rows = 0;
  int columns = 0;
  bool too_small = false;
  // How long the too-small notice has hidden the screen: earlier spells, and the start of the
  // one now showing (-1 when none is).
  long long hidden_ms = 0;
  long long hidden_since_ms = -1;
  // Where the screen stands on the terminal: the terminal's row and column of screen cell (0, 0),
  // centred on a larger terminal; and the first screen row shown: 1 on a terminal of 24 rows,
  // whose row 0 goes into the window title.
  int origin_row = 0;
  int origin_column = 0;
  int top_row = 0;
  bool title_on = false;       // our title is set (over the user's, pushed where the terminal can)
  std::string title_shown;     // the text of it
  bool starting = true;        // still in the constructor's size check
  bool gave_up_small = false;  // Esc at the small-terminal notice
  // The clock's second that the last key test answered "no key" in, and whether the next key
  // test answers at once (after a key or a timed wait the program draws a new screen).
  long long second_answered = -1;
  bool answer_at_once = true;
  struct termios shell_modes {};
  struct termios program_modes {};
  terminal::Capabilities caps;

  // What the terminal shows; invalid after a resize, a child program or a notice.
  Frame shown{};
  bool shown_valid = false;
  int cursor_visible = -1;  // -1: not known
  int at_row = -1;          // where the terminal's cursor is; -1: not known
  int at_column = -1;
  Pen pen;
  std::string out;  // the bytes of one presentation, sent with one write

  std::array<char32_t, 256> glyphs{};
  std::deque<std::uint16_t> keys;  // keys taken ahead by key tests
  KeyDecoder decoder;
  std::string console_text;  // DOS console output, shown again after the program ends
  std::string closing_line;  // why there is no screen: said last when the program ends
  PrinterDevice* printer = nullptr;

  terminal::WakePipe wake;
  terminal::SignalActions signals;

  // terminal_output.cpp
  void open_terminal();
  void choose_colours();
  void prepare_reset_bytes();
  bool can_draw() { return open && !restored && !in_child && !terminal_gone(); }
  void present();
  // Only the cells that changed (pre: shown_valid), or the whole screen after a clear.
  void draw_changes(const Frame& next);
  void draw_fresh(const Frame& next);
  void draw_cell(int index, std::uint32_t value);
  // The look (foreground and background) of a cell that is a blank an erase (el, ech, clear) gives
  // as it is, in that look's pen; kNotErasable otherwise.
  static constexpr int kNotErasable = -1;
  static constexpr int kPenColours = 17;  // -1 (the terminal's own) and 0 to 15
  int erase_look(std::uint32_t value) const;
  void set_erase_pen(int erase);
  // Whether the cells from the terminal's cursor up to this one, on its row, are few and all in
  // the pen's look.
  bool short_gap_in_pen_look(const Frame& next, int index) const;
  void set_pen(const CellStyle& style);
  void move_to(int row, int column);
  void show_cursor(bool visible);
  // The window title from screen row 0, on a terminal of 24 rows; title_off gives the terminal's
  // title back.
  void show_title(const Frame& next);
  void title_off();
  void forget_terminal();  // after anything else has written to the terminal
  void flush();
  void leave_program_modes(bool leave_screen);
  void enter_program_modes(bool enter_screen);
  void leave_below_screen();
  void restore();
  void say_console_text();

  // terminal_input.cpp
  bool terminal_gone();
  bool wait(int timeout_ms, bool watch_keys);
  bool take_keys();
  int wait_ms_for_keys(int timeout_ms) const;

  // terminal_size.cpp
  void show_notice();
  void update_size(bool redraw);
};

namespace terminal {

long long monotonic_ms();
// The environment variable that tells a child of ours that we hold the alternate screen for it.
const char* screen_held_variable();
void write_all(int fd, std::string_view bytes);

}  // namespace terminal

}  // namespace platform

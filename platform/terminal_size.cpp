// The terminal's size: taken at start and on every resize; a terminal smaller than 80 x 24 shows a
// notice in place of the screen until it has grown.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/terminal_state.h"

namespace platform {

void TerminalConsole::State::show_notice() {
  if (!can_draw()) return;
  char line[160];
  // Esc gives up only while the program starts; later the notice just waits for the size.
  std::snprintf(line, sizeof line, "Needs 80 x 25; this terminal is %d x %d. Enlarge it%s.",
                columns, rows, starting ? " or press Esc" : " to go on");
  std::string text = line;
  if (static_cast<int>(text.size()) > columns) text.resize(static_cast<std::size_t>(columns));
  out += caps.sgr0;
  out += caps.clear;
  out += terminal::address_of(caps, 0, 0);
  out += text;
  cursor_visible = -1;
  show_cursor(false);
  flush();
  forget_terminal();
  cursor_visible = 0;
}

// Takes the terminal's size; with redraw, shows the screen (or the notice) afresh.
void TerminalConsole::State::update_size(bool redraw) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else {
    rows = caps.described_rows > 0 ? caps.described_rows : kRows;
    columns = caps.described_columns > 0 ? caps.described_columns : kColumns;
  }
  // A terminal of 24 rows (the default of most) shows rows 1 to 24, with row 0 (a title or the
  // top edge of a frame) in its window title; a larger one has the screen in its middle.
  too_small = rows < kRows - 1 || columns < kColumns;
  const long long now = terminal::monotonic_ms();
  if (too_small && hidden_since_ms < 0) hidden_since_ms = now;
  if (!too_small && hidden_since_ms >= 0) {
    hidden_ms += now - hidden_since_ms;
    hidden_since_ms = -1;
  }
  top_row = rows == kRows - 1 ? 1 : 0;
  origin_row = rows >= kRows ? (rows - kRows) / 2 : -top_row;
  origin_column = (columns - kColumns) / 2;
  if (top_row == 0 && can_draw()) title_off();
  shown_valid = false;
  if (!can_draw()) return;
  if (too_small) {
    show_notice();
  } else if (redraw) {
    present();
  }
}

}  // namespace platform

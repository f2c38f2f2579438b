// The terminal's size: taken at start and on every resize; a terminal smaller than 80 x 25 shows a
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
  ::werase(stdscr);
  mvwaddnstr(stdscr, 0, 0, line, columns);
  ::leaveok(stdscr, TRUE);
  ::curs_set(0);
  cursor_visible = 0;
  ::clearok(curscr, TRUE);
  ::wnoutrefresh(stdscr);
  ::doupdate();
  shown_valid = false;
}

// Takes the terminal's size; with redraw, shows the screen (or the notice) afresh.
void TerminalConsole::State::update_size(bool redraw) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else {
    rows = LINES;
    columns = COLS;
  }
  if (rows != LINES || columns != COLS) ::resizeterm(rows, columns);
  too_small = rows < kRows || columns < kColumns;
  shown_valid = false;
  if (!can_draw()) return;
  if (too_small) {
    show_notice();
  } else if (redraw) {
    ::clearok(curscr, TRUE);
    present();
  }
}

}  // namespace platform

// Keyboard input through windows: one read that echoes printable keys into the window, one that
// does not, and the letter look-up that every choice by letter uses.
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace winlib {
namespace {

// Keeps the cursor row inside the window after a character key. With top 5 and bottom 10 the last
// interior row is 3, so row 4 gives 5 + 4 > 8 and goes back to 3. One call takes back one row at
// most.
void correct_row(Window& w) {
  if (w.cur_row < 0) w.cur_row = 0;
  if (w.top + w.cur_row > w.bottom - 2) --w.cur_row;
}

Window& open_window(int n, const char* routine) {
  if (n < 0 || n >= kWindowCount) fatal_error(ERR_TOO_MANY_WINDOWS, routine);
  Window& w = window_table[n];
  if (w.active == 0) fatal_error(ERR_NOT_ACTIVE, routine);
  return w;
}

}  // namespace

std::uint16_t get_key() { return platform::get_key(); }

// A key without a character returns at once, with nothing drawn and the cursor left where it was.
std::uint16_t window_getchx(int n) {
  Window& w = open_window(n, "WINDOW_GETCHX");
  window_xy(n, w.cur_row, w.cur_col);
  const std::uint16_t k = get_key();
  const int ch = platform::char_of(k);
  if (ch == 0) return k;
  if (platform::is_char_key(k, platform::kKeyBackspace)) {
    // The cursor steps back before the blank is written, so the blank lands on the last echoed
    // character. At column 0 it stays put.
    if (w.cur_col > 0) --w.cur_col;
    window_xy(n, w.cur_row, w.cur_col);
    screen_putchar(w.top + 1 + w.cur_row, w.left + 1 + w.cur_col, ' ', 7);
  } else if (!platform::is_char_key(k, platform::kKeyEnter)) {
    // At the right border the key is still returned, only not echoed. With left 10 and right 20,
    // column 8 is the last to take a character.
    if (w.left + w.cur_col < w.right - 1) {
      screen_putchar(w.top + 1 + w.cur_row, w.left + 1 + w.cur_col, ch, 7);
      ++w.cur_col;
    }
  }
  correct_row(w);
  window_xy(n, w.cur_row, w.cur_col);
  return k;
}

std::uint16_t window_getche(int n) {
  Window& w = open_window(n, "WINDOW_GETCHE");
  window_xy(n, w.cur_row, w.cur_col);
  const std::uint16_t k = get_key();
  if (platform::char_of(k) != 0) {
    correct_row(w);
    window_xy(n, w.cur_row, w.cur_col);
  }
  return k;
}

std::uint16_t wait_for_keys(std::initializer_list<std::uint16_t> keys, int n) {
  for (;;) {
    const std::uint16_t k = n >= 0 ? window_getche(n) : get_key();
    for (std::uint16_t named : keys)
      if (platform::is_char_key(k, named)) return k;
  }
}

// Positions count from 1 so that 0 can mean not found: 'b' in "abc" gives 2, and choose takes 1
// off to get the box.
int char_index(const char* text, int ch) {
  if (ch == 0) return 0;
  for (int i = 0; text[i] != '\0'; ++i)
    if (static_cast<unsigned char>(text[i]) == (ch & 0xFF)) return i + 1;
  return 0;
}

}  // namespace winlib

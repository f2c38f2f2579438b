// Screen and window table: framed rectangles that save what lies under them, text clipped to
// their interior with the "{", "@", "}" markup, and the BIOS-style cursor, scroll and clear.
#include "winlib/window.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace winlib {

// Zeroed slots have no interior, so window_xy ends the program on a slot that make_window has not
// filled.
std::array<Window, kWindowCount> window_table;
int markup_mode = 0;
int scroll_top = 0, scroll_left = 0, scroll_bottom = 0, scroll_right = 0;
// While this is null, cell returns null and writes to cells are dropped.
std::uint8_t* screen_base = nullptr;

namespace {

struct FrameChars {
  std::uint8_t side, line, top_left, top_right, bottom_left, bottom_right, attribute;
};

// Indexed by FrameStyle. The numbers are line-drawing characters of the PC character set, and the
// last one in a row is the attribute, 112 being reverse video.
constexpr std::array<FrameChars, 5> kFrames = {{
    {179, 196, 218, 191, 192, 217, 7},    // unused: styles start at 1
    {179, 196, 218, 191, 192, 217, 7},    // FRAME_SINGLE
    {186, 205, 201, 187, 200, 188, 7},    // FRAME_DOUBLE
    {179, 196, 218, 191, 192, 217, 112},  // FRAME_REVERSE
    {186, 196, 214, 183, 211, 189, 7},    // FRAME_DOUBLE_SIDES
}};

constexpr int kLastRow = platform::kRows - 1;
constexpr int kLastColumn = platform::kColumns - 1;

// Each cell is a character byte followed by an attribute byte, so with 80 columns row 1, column 2
// lies at offset 164. Only the offset is checked, not the column: a column past the edge reaches
// into the next row, which screen_puts relies on.
std::uint8_t* cell(int row, int col) {
  const int off = (row * platform::kColumns + col) * 2;
  if (screen_base == nullptr || off < 0 || off + 1 >= platform::kCellBytes) return nullptr;
  return screen_base + off;
}

void put_cell(int row, int col, int ch, int attribute) {
  if (std::uint8_t* p = cell(row, col)) {
    p[0] = static_cast<std::uint8_t>(ch);
    p[1] = static_cast<std::uint8_t>(attribute);
  }
}

// A window number outside the table would address memory that is not a slot.
Window& slot(int n, const char* routine) {
  if (n < 0 || n >= kWindowCount) fatal_error(ERR_TOO_MANY_WINDOWS, routine);
  return window_table[n];
}

// Counts the border as well as the interior: 3 rows by 10 columns need 60 bytes. An inverted
// rectangle with a negative product needs none.
std::size_t rectangle_bytes(const Window& w) {
  const long cells = static_cast<long>(w.bottom - w.top + 1) * (w.right - w.left + 1);
  return cells > 0 ? static_cast<std::size_t>(cells) * 2 : 0;
}

// One character at the window's cursor, clipped to the interior; a line feed starts the next row.
void put_char_plain(int n, int ch, int attribute) {
  Window& w = window_table[n];
  // Cursor positions count from the first interior cell, so 1 is added to step over the border.
  const int r = w.top + 1 + w.cur_row;
  const int c = w.left + 1 + w.cur_col;
  if (c >= w.right || r >= w.bottom) return;
  if (ch == '\n') {
    ++w.cur_row;
    w.cur_col = 0;
  } else {
    put_cell(r, c, ch, attribute);
    ++w.cur_col;
  }
  window_xy(n, w.cur_row, w.cur_col);
}

// Pre: w.save_buf holds at least rectangle_bytes(w) bytes.
void save_under(Window& w) {
  std::uint8_t* buf = w.save_buf->data();
  // Goes column by column, and buf moves on even for a cell that is off the screen. restore_under
  // must walk in the same order, or the cells come back in the wrong places. Only the character is
  // blanked here; the attribute stays until something is drawn.
  for (int c = w.left; c <= w.right; ++c)
    for (int r = w.top; r <= w.bottom; ++r, buf += 2)
      if (std::uint8_t* p = cell(r, c)) {
        buf[0] = p[0];
        buf[1] = p[1];
        p[0] = ' ';
      }
}

void restore_under(const Window& w) {
  const std::uint8_t* buf = w.save_buf->data();
  for (int c = w.left; c <= w.right; ++c)
    for (int r = w.top; r <= w.bottom; ++r, buf += 2) put_cell(r, c, buf[0], buf[1]);
}

void window_frame(const Window& w, int style) {
  // An unknown style falls back to the single frame.
  const FrameChars& f = kFrames[(style >= 1 && style <= 4) ? style : 1];
  for (int r = w.top + 1; r <= w.bottom - 1; ++r) {
    put_cell(r, w.left, f.side, f.attribute);
    put_cell(r, w.right, f.side, f.attribute);
  }
  for (int c = w.left + 1; c <= w.right - 1; ++c) {
    put_cell(w.top, c, f.line, f.attribute);
    put_cell(w.bottom, c, f.line, f.attribute);
  }
  // The loops above leave out the corners, which have characters of their own.
  put_cell(w.top, w.left, f.top_left, f.attribute);
  put_cell(w.top, w.right, f.top_right, f.attribute);
  put_cell(w.bottom, w.left, f.bottom_left, f.attribute);
  put_cell(w.bottom, w.right, f.bottom_right, f.attribute);
}

void window_title(const Window& w) {
  if (w.title == nullptr) return;
  // Centres the title on the top border: left 10, right 40 and 10 letters give offset 10, so it
  // starts at column 20. A title exactly as wide as the window gives -1 / 2, which truncates to 0
  // and is drawn; a longer one gives a negative offset and is left out.
  const int offset = (w.right - w.left - static_cast<int>(std::strlen(w.title))) / 2;
  if (offset >= 0) screen_puts(w.top, w.left + offset, w.title, 7);
}

}  // namespace

void reset_library() {
  window_table = {};
  markup_mode = 0;
  scroll_top = scroll_left = scroll_bottom = scroll_right = 0;
  screen_base = nullptr;
  printer_wait = [] {};
}

void start_screen() {
  set_cursor_shape(0, 0);
  const int mode = get_video_mode();
  if (mode != 2 && mode != 3 && mode != 7) fatal_error(ERR_VIDEO_MODE, "MAIN");
  // Monochrome mode 7 keeps its cells in a different segment from the colour text modes.
  screen_base =
      platform::video_memory(mode == 7 ? platform::kMonoSegment : platform::kColourSegment);
}

// Only fills in the slot; nothing is drawn until window_open. Close an open window before making
// it again, because its saved cells are replaced here and the slot is marked inactive without
// restoring the screen.
void make_window(int n, const char* title, int top, int left, int bottom, int right, int framed) {
  if (n > 10 || n < 0) fatal_error(ERR_TOO_MANY_WINDOWS, "MAKE_WINDOW");
  if (top > kLastRow || top < 0 || left > kLastColumn - 1 || left < 0)
    fatal_error(ERR_RANGE, "MAKE_WINDOW");
  if (bottom > kLastRow || right > kLastColumn) fatal_error(ERR_WONT_FIT, "MAKE_WINDOW");
  const long cells = static_cast<long>(bottom - top + 1) * (right - left + 1);
  if (cells < 0) fatal_error(ERR_NO_MEMORY, "MAKE_WINDOW");
  Window& w = window_table[n];
  w.top = static_cast<std::int16_t>(top);
  w.bottom = static_cast<std::int16_t>(bottom);
  w.left = static_cast<std::int16_t>(left);
  w.right = static_cast<std::int16_t>(right);
  w.save_buf.emplace(static_cast<std::size_t>(cells) * 2);
  w.title = title;
  w.framed = static_cast<std::int16_t>(framed);
  w.active = 0;
  w.cur_row = 0;
  w.cur_col = 0;
}

void window_open(int n, int style) {
  Window& w = slot(n, "WINDOW_OPEN");
  // Opening a window that is already open redraws its frame and title but saves nothing. A second
  // save would overwrite the cells from under the window with the window's own contents.
  if (w.active == 0) {
    // A released slot has no buffer; take one rather than write through nothing.
    if (!w.save_buf || w.save_buf->size() < rectangle_bytes(w))
      w.save_buf.emplace(rectangle_bytes(w));
    save_under(w);
    w.active = 1;
  }
  if (w.framed != 0) window_frame(w, style);
  // The title shares the top row with the frame, so it has to be drawn after it. A window without
  // a frame gets its title too.
  window_title(w);
  set_cursor(w.top + 1 + w.cur_row, w.left + 1 + w.cur_col);
}

// Puts back exactly what window_open saved, so overlapping windows must be closed in the reverse
// order of opening. Closing an inactive window draws nothing. With a release other than 1 the
// buffer stays in the slot for the next window_open.
void window_close(int n, int release) {
  Window& w = slot(n, "WINDOW_CLOSE");
  w.cur_row = 0;
  w.cur_col = 0;
  if (w.active == 1) {
    if (w.save_buf) restore_under(w);
    w.active = 0;
  }
  if (release == 1) w.save_buf.reset();
}

// Blanks the interior and leaves the border alone. The window's own cursor returns to 0, 0, but
// the hardware cursor stays until the next window_xy or output. The window need not be active.
void window_clear(int n) {
  Window& w = slot(n, "WINDOW_CLEAR");
  for (int r = w.top + 1; r <= w.bottom - 1; ++r)
    for (int c = w.left + 1; c <= w.right - 1; ++c) put_cell(r, c, ' ', 7);
  w.cur_row = 0;
  w.cur_col = 0;
}

void window_puts(int n, const char* text, int attribute) {
  if (slot(n, "WINDOW_PUTS").active == 0) fatal_error(ERR_NOT_ACTIVE, "WINDOW_PUTS");
  for (const char* p = text; *p != '\0'; ++p)
    window_putchar(n, static_cast<unsigned char>(*p), attribute);
}

void window_puts_at(int n, int row, int column, const char* text, int attribute) {
  window_xy(n, row, column);
  window_puts(n, text, attribute);
}

// Goes past window_putchar, so a markup mode left on by earlier text neither colours this text nor
// is changed by it.
void window_puts_plain(int n, const char* text, int attribute) {
  if (slot(n, "WINDOW_PUTS").active == 0) fatal_error(ERR_NOT_ACTIVE, "WINDOW_PUTS");
  for (const char* p = text; *p != '\0'; ++p)
    put_char_plain(n, static_cast<unsigned char>(*p), attribute);
}

int window_putchar(int n, int ch, int attribute) {
  Window& w = slot(n, "WINDOW_PUTCHAR");
  if (w.active == 0) fatal_error(ERR_NOT_ACTIVE, "WINDOW_PUTCHAR");
  ch &= 0xFF;
  // Markup characters switch the mode and take up no column. The mode is shared by all windows and
  // outlives the call, so text that opens with "{" and lacks "}" also affects what is written
  // next, even in another window.
  if (ch == '{' || ch == '}' || ch == '@') {
    markup_mode = ch == '{' ? 1 : ch == '@' ? 2 : 0;
    return 1;
  }
  // An active mode overrides the caller's attribute: "{A}B" with attribute 7 draws A in 112 and B
  // in 7, in adjacent columns.
  if (markup_mode == 1) attribute = 112;
  if (markup_mode == 2) attribute = 14;
  put_char_plain(n, ch, attribute);
  return 1;
}

int window_xy(int n, int row, int column) {
  Window& w = slot(n, "WINDOW_XY");
  // Besides a negative position, this refuses a window without an interior: top 5 and bottom 6
  // leave no row between the borders.
  if (row < 0 || w.top >= w.bottom - 1) fatal_error(ERR_RANGE, "WINDOW_XY");
  if (column < 0 || w.left >= w.right - 1) fatal_error(ERR_RANGE, "WINDOW_XY");
  w.cur_row = static_cast<std::int16_t>(row);
  w.cur_col = static_cast<std::int16_t>(column);
  set_cursor(w.top + 1 + row, w.left + 1 + column);
  return 1;
}

void screen_puts(int row, int column, const char* text, int attribute) {
  // Runs on into the next row past column 79, as the cell memory does; nothing past row 24.
  int pos = row * platform::kColumns + column;
  // The position is passed as a column of row 0, which makes the text wrap: from row 2, column 78,
  // the third character has position 240, which is row 3, column 0.
  for (const char* p = text; *p != '\0'; ++p, ++pos)
    put_cell(0, pos, static_cast<unsigned char>(*p), attribute);
}

// Unlike screen_puts, a column off the screen is dropped here and does not wrap.
void screen_putchar(int row, int column, int ch, int attribute) {
  if (row >= 0 && row < platform::kRows && column >= 0 && column < platform::kColumns)
    put_cell(row, column, ch, attribute);
}

// Scrolls by one line within the region held in the four scroll variables, which the caller sets
// beforehand. Any direction other than 6 scrolls the opposite way.
void scroll_window(int direction) {
  platform::scroll(direction == 6, scroll_top, scroll_left, scroll_bottom, scroll_right, 1, 0);
}

// A count of 0 lines blanks the whole region, as in the BIOS scroll call. It does not use
// screen_base, so fatal_error can call it before start_screen has set that.
void clear_screen() { platform::scroll(true, 0, 0, kLastRow, kLastColumn, 0, 7); }

int get_video_mode() { return platform::video_mode() & 0xFF; }

// The window cursor may stand anywhere past the interior (window_xy has no upper bound), but the
// hardware cursor stays on the screen: the console writes at it.
void set_cursor(int row, int column) {
  platform::set_cursor(std::clamp(row, 0, platform::kRows - 1),
                       std::clamp(column, 0, platform::kColumns - 1));
}

void set_cursor_shape(int first, int last) { platform::set_cursor_shape(first, last); }

}  // namespace winlib

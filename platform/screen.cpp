// The display adapter and the DOS console shared by both consoles: the cell memory, the cursor,
// the BIOS scroll, console output and the logo's picture memory.
#include <algorithm>

#include "platform/platform.h"

namespace platform {
namespace {

// Holds the one screen state that the functions below change in place. A cell is a character byte,
// then its attribute byte, at (row * 80 + column) * 2. Text output advances the shared cursor,
// scrolls when it runs off the bottom, then passes the text to the installed console.
TextScreen screen;
// What a program writes at the segment of the other adapter lands here, unseen.
std::array<std::uint8_t, kCellBytes> scratch_page;
PictureMemory picture;
int background = 0;

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

void put_blank(int row, int col, int attribute) {
  const int off = (row * kColumns + col) * 2;
  screen.cells[off] = ' ';
  screen.cells[off + 1] = static_cast<std::uint8_t>(attribute);
}

}  // namespace

TextScreen& text_screen() { return screen; }

std::uint8_t* video_memory(std::uint16_t segment) {
  const std::uint16_t shown = video_mode() == kModeMono ? kMonoSegment : kColourSegment;
  // The mode is asked on each call, so a pointer fetched before a mode change may no longer be the
  // shown page.
  return segment == shown ? screen.cells.data() : scratch_page.data();
}

void set_cursor(int row, int col) {
  screen.cursor_row = row;
  screen.cursor_col = col;
}

void set_cursor_shape(int first, int last) {
  screen.cursor_first = first;
  screen.cursor_last = last;
}

void scroll(bool up, int top, int left, int bottom, int right, int lines, int attribute) {
  top = clamp(top, 0, kRows - 1);
  bottom = clamp(bottom, 0, kRows - 1);
  left = clamp(left, 0, kColumns - 1);
  right = clamp(right, 0, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) put_blank(r, c, attribute);
    return;
  }
  const int width_bytes = (right - left + 1) * 2;
  auto row_at = [](int r, int c) { return screen.cells.data() + (r * kColumns + c) * 2; };
  if (up) {
    // Top row first, so each row is read before it is overwritten: for rows 5 to 9 and 2 lines, 7
    // to 9 land on 5 to 7, then 8 and 9 are blanked.
    for (int r = top; r + lines <= bottom; ++r)
      std::copy_n(row_at(r + lines, left), width_bytes, row_at(r, left));
    for (int r = bottom - lines + 1; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) put_blank(r, c, attribute);
  } else {
    // Bottom row first here, since the rows move down onto ones still to be read.
    for (int r = bottom; r - lines >= top; --r)
      std::copy_n(row_at(r - lines, left), width_bytes, row_at(r, left));
    for (int r = top; r < top + lines; ++r)
      for (int c = left; c <= right; ++c) put_blank(r, c, attribute);
  }
}

void console_write(std::string_view text) {
  for (const char ch : text) {
    if (ch == '\n' || ch == '\r') {
      // C text mode writes a newline as CR LF.
      screen.cursor_col = 0;
      if (ch == '\n') ++screen.cursor_row;
    } else {
      const int off = (screen.cursor_row * kColumns + screen.cursor_col) * 2;
      // The cell keeps its attribute; only the character changes.
      screen.cells[off] = static_cast<std::uint8_t>(ch);
      if (++screen.cursor_col == kColumns) {
        screen.cursor_col = 0;
        ++screen.cursor_row;
      }
    }
    // Tested after every character: one written at row 24, column 79 wraps to row 25, the screen
    // scrolls one line, and the cursor ends at row 24, column 0.
    if (screen.cursor_row >= kRows) {
      scroll(true, 0, 0, kRows - 1, kColumns - 1, 1, 7);
      screen.cursor_row = kRows - 1;
    }
  }
  console().console_written(text);
}

PictureMemory& picture_memory() { return picture; }
void set_background_colour(int colour) { background = colour & 15; }
int background_colour() { return background; }

}  // namespace platform

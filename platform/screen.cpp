// The display adapter and the DOS console shared by both consoles: the cell memory, the cursor,
// the BIOS scroll, console output, the logo's picture memory, and the dispatch of every service to
// the installed console.
#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

Console* installed = nullptr;
TextScreen screen;
// What a program writes at the segment of the other adapter lands here, unseen.
std::array<std::uint8_t, kCellBytes> scratch_page;
PictureMemory picture;
int background = 0;
StopHandler stop_handler = nullptr;
AfterPresenting pending_action = nullptr;
// Set from signal handlers.
volatile std::sig_atomic_t pending_stop = 0;

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

void put_blank(int row, int col, int attribute) {
  const int off = (row * kColumns + col) * 2;
  screen.cells[off] = ' ';
  screen.cells[off + 1] = static_cast<std::uint8_t>(attribute);
}

}  // namespace

void install(Console& console) {
  installed = &console;
  pending_stop = 0;
  stop_handler = nullptr;
  pending_action = nullptr;
}

void uninstall(Console& console) {
  if (installed == &console) installed = nullptr;
}

Console& console() {
  if (installed == nullptr) std::abort();  // a program must install a console before anything
  return *installed;
}

TextScreen& text_screen() { return screen; }

std::uint8_t* video_memory(std::uint16_t segment) {
  const std::uint16_t shown = video_mode() == kModeMono ? kMonoSegment : kColourSegment;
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
    for (int r = top; r + lines <= bottom; ++r)
      std::copy_n(row_at(r + lines, left), width_bytes, row_at(r, left));
    for (int r = bottom - lines + 1; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) put_blank(r, c, attribute);
  } else {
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
      screen.cells[off] = static_cast<std::uint8_t>(ch);
      if (++screen.cursor_col == kColumns) {
        screen.cursor_col = 0;
        ++screen.cursor_row;
      }
    }
    if (screen.cursor_row >= kRows) {
      scroll(true, 0, 0, kRows - 1, kColumns - 1, 1, 7);
      screen.cursor_row = kRows - 1;
    }
  }
  console().console_written(text);
}

int video_mode() { return console().video_mode(); }
void set_video_mode(int mode) { console().set_video_mode(mode); }

std::uint16_t get_key() {
  const std::uint16_t key = console().read_key();
  if (key == 0 || pending_stop != 0) handle_stop();
  return key;
}

bool key_waiting() {
  const bool waiting = console().key_waiting();
  if (pending_stop != 0) handle_stop();
  return waiting;
}

bool key_waiting_until(std::int32_t second) {
  const bool waiting = console().key_waiting_until(second);
  if (pending_stop != 0) handle_stop();
  return waiting;
}

void after_presenting(AfterPresenting action) { pending_action = action; }

void run_after_presenting() {
  // Cleared first: the action may itself end the program (a fatal error), which runs this again.
  const AfterPresenting action = pending_action;
  pending_action = nullptr;
  if (action != nullptr) action();
}

std::int32_t system_time() { return console().system_time(); }
void wait_seconds(int seconds) { console().wait_seconds(seconds); }
void present() { console().present(); }
void exit_program(int code) {
  console().exit_program(code);
  std::abort();  // a console's exit_program does not return
}
int printer_status() { return console().printer_status(); }
PrintOutcome print_job(std::string_view title, std::string_view bytes) {
  return console().print_job(title, bytes);
}
ChildResult run_child(const std::string& path) { return console().run_child(path); }
void drop_typed_keys() { console().drop_typed_keys(); }
void leave_error_message(std::string_view text) { console().leave_error_message(text); }
std::string take_error_message() { return console().take_error_message(); }
std::string program_folder() { return console().program_folder(); }
bool graphics_begin() { return console().graphics_begin(); }
void graphics_end() { console().graphics_end(); }
PictureMemory& picture_memory() { return picture; }
void set_background_colour(int colour) { background = colour & 15; }
int background_colour() { return background; }

void set_stop_handler(StopHandler handler) { stop_handler = handler; }
void request_stop(int signal) { pending_stop = signal; }
int stop_requested() { return pending_stop; }

void handle_stop() {
  const int signal = pending_stop;
  // The handler may itself wait for nothing more: clear its handler so a second stop cannot loop.
  const StopHandler handler = stop_handler;
  stop_handler = nullptr;
  run_after_presenting();
  if (handler != nullptr) handler();
  exit_program(128 + signal);
}

}  // namespace platform

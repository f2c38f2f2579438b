// The text window library: the screen model, the fixed table of eleven framed text windows,
// keyboard input through windows, the fatal-error routine and the printer check. All six programs
// put their text on the screen only through these operations.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace winlib {

inline constexpr int kWindowCount = 11;

enum FrameStyle : int {
  FRAME_SINGLE = 1,
  FRAME_DOUBLE = 2,
  FRAME_REVERSE = 3,
  FRAME_DOUBLE_SIDES = 4,
};

// One slot of the window table. The save buffer is owned by the slot: it exists from make_window
// until a window_close with release 1 gives it back.
struct Window {
  std::int16_t top = 0;
  std::int16_t bottom = 0;
  std::int16_t left = 0;
  std::int16_t right = 0;
  std::int16_t cur_row = 0;
  std::int16_t cur_col = 0;
  std::optional<std::vector<std::uint8_t>> save_buf;
  const char* title = nullptr;  // the caller's text, not copied
  std::int16_t framed = 0;
  std::int16_t active = 0;
};

extern std::array<Window, kWindowCount> window_table;
// Whether window n is open. Pre: n is 0 .. kWindowCount - 1.
inline bool window_is_open(int n) { return window_table[n].active != 0; }
// 0 normal, 1 reverse, 2 highlight; changed only by "{", "}" and "@" passing through
// window_putchar.
extern int markup_mode;
extern int scroll_top, scroll_left, scroll_bottom, scroll_right;
// Cell memory of the text screen, set by the program's start-up from the video mode.
extern std::uint8_t* screen_base;

// Returns the library to its state at program start: empty slots, normal markup, no scroll region,
// no screen, and a printer_wait that returns at once.
void reset_library();

// The start-up every program runs before its first window: cursor shape 0-0, check the video mode
// (fatal error 5 under "MAIN" unless 2, 3 or 7), point screen_base at the mode's cell memory.
void start_screen();

void make_window(int n, const char* title, int top, int left, int bottom, int right, int framed);
void window_open(int n, int style);
void window_close(int n, int release);
void window_clear(int n);
void window_puts(int n, const char* text, int attribute);
// As window_puts, but "{", "@" and "}" are shown as they stand: for text that the student typed
// (a name) or that a file brought, never markup.
void window_puts_plain(int n, const char* text, int attribute);
int window_putchar(int n, int ch, int attribute);
int window_xy(int n, int row, int column);
// window_xy, then window_puts.
void window_puts_at(int n, int row, int column, const char* text, int attribute);
void screen_puts(int row, int column, const char* text, int attribute);
void screen_putchar(int row, int column, int ch, int attribute);
void scroll_window(int direction);
void clear_screen();
int get_video_mode();
void set_cursor(int row, int column);
void set_cursor_shape(int first, int last);

// Keyboard input through windows.
std::uint16_t get_key();
std::uint16_t window_getchx(int n);
std::uint16_t window_getche(int n);
// Reads keys until one whose character is one of these named keys' (Space, Esc ...), through
// window_getche on window n, or get_key when n is below 0; every other key is ignored. Returns it.
std::uint16_t wait_for_keys(std::initializer_list<std::uint16_t> keys, int n = -1);
int char_index(const char* text, int ch);

// The exit code of a program that ends by fatal_error; the menu tells a failed child by it.
inline constexpr int kFatalExitCode = 99;

// The one failure path: clears the screen, prints the error 23 times through the console (then the
// detail line, when there is one) and ends the program with kFatalExitCode. The error line and
// the detail go to the menu that started the program, which shows them.
enum ErrorNumber : int {
  ERR_RECORD_ZERO = 0,
  ERR_TOO_MANY_WINDOWS = 1,
  ERR_RANGE = 2,
  ERR_WONT_FIT = 3,
  ERR_NO_MEMORY = 4,
  ERR_VIDEO_MODE = 5,
  ERR_NOT_ACTIVE = 6,
  ERR_OPEN = 7,
  ERR_IO = 8,
};
extern const std::array<const char*, 9> error_table;
[[noreturn]] void fatal_error(int number, const char* routine, const char* detail = nullptr);
// The same for an error about one file: the detail line names it ("file: orqv02.dat").
[[noreturn]] void fatal_file_error(int number, const char* routine, std::string_view file_name);

// 0 when the printer can print; otherwise writes why into window 9 (which the caller has opened),
// calls printer_wait and returns -1.
int printer_ready();
// Supplied by each program; the library's own returns at once.
extern void (*printer_wait)();

}  // namespace winlib

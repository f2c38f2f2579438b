// The stand-in for the PC and DOS services that the programs use: text cell memory, cursor, video
// mode, keyboard, clock, console output, program exit, printer, child programs and the logo's
// graphics mode. Everything above this layer calls these free functions; which console serves them
// (the terminal or the headless one of the tests) is chosen once at program start by install().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/picture.h"
#include "platform/printer.h"

namespace platform {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kCellBytes = kRows * kColumns * 2;  // 4000: character, attribute

inline constexpr int kModeColour = 3;
inline constexpr int kModeMono = 7;
// Reported when no usable 80 x 25 text screen can be had.
inline constexpr int kModeNone = 0;

inline constexpr std::uint16_t kMonoSegment = 0xB000;
inline constexpr std::uint16_t kColourSegment = 0xB800;

// Printer status bits, as the PC's printer port reports them.
inline constexpr int kPrinterNotBusy = 128;
inline constexpr int kPrinterSelected = 16;

// Cursor shapes (first and last scan line). A terminal's cursor is a block, so a cursor of one
// scan line, such as the 0 to 0 that every program sets at start-up, is not shown on it; the
// underline of a field being typed in is.
inline constexpr int kCursorUnderlineFirst = 6;
inline constexpr int kCursorUnderlineLast = 7;

// The text screen as the display adapter holds it. Both consoles present this one object.
struct TextScreen {
  std::array<std::uint8_t, kCellBytes> cells{};
  int cursor_row = 0;
  int cursor_col = 0;
  int cursor_first = kCursorUnderlineFirst;  // cursor shape: first and last scan line
  int cursor_last = kCursorUnderlineLast;
};

struct ChildResult {
  bool started = false;         // false: the program could not be started; error says why
  int error = 0;                // errno of the failed start
  int status = 0;               // exit status of a child that ran
  std::string error_message{};  // what a child that stopped on a fatal error left; may be empty
};

// One implementation per console. Pre: install() has been called before any service is used.
class Console {
 public:
  virtual ~Console() = default;

  virtual int video_mode() = 0;
  // Asks for a text mode; a console that cannot give it keeps its mode.
  virtual void set_video_mode(int mode) = 0;

  // Blocks until a key arrives and returns its 16-bit code; returns 0 when a stop request (hang-up,
  // termination) is pending instead.
  virtual std::uint16_t read_key() = 0;
  // Whether a key is waiting. A polling loop does not spin: the first key test in a new second of
  // system_time(), or after a key was read, answers no at once (the program then draws what that
  // second shows, presented with the rest); the next one waits until the second turns. A pending
  // stop request counts as a key (read_key then returns 0).
  virtual bool key_waiting() = 0;
  // As key_waiting, but waits for a key until the clock reaches this second: for a program that
  // has nothing to show before then.
  virtual bool key_waiting_until(std::int32_t second) = 0;
  // Seconds since the epoch.
  virtual std::int32_t system_time() = 0;
  // Whole seconds so far in which the screen was hidden from the student (by the notice of a
  // terminal too small for it); a timed test gives them back.
  virtual std::int32_t hidden_seconds() { return 0; }
  // Waits until the clock's second has turned this many times (so between seconds - 1 and seconds),
  // presenting the screen; keys stay queued.
  virtual void wait_seconds(int seconds) = 0;
  // Shows what the program has drawn without waiting; work put off (see after_presenting) stays
  // put off.
  virtual void present() = 0;

  // The DOS console's output has been written into the cell memory; a console may also keep it.
  virtual void console_written(std::string_view text) = 0;
  // Ends the program: the work put off runs first (a save, under the writers' lock), then the lock
  // is given back with its file (unlock_beside).
  [[noreturn]] virtual void exit_program(int code) = 0;

  virtual int printer_status() = 0;
  // One plain-text job, the bytes unchanged.
  virtual PrintOutcome print_job(std::string_view title, std::string_view bytes) = 0;

  // Runs the program at this path with no arguments in the current folder and waits for it. The
  // child gets a way to leave a fatal error's text for us (see leave_error_message).
  virtual ChildResult run_child(const std::string& path) = 0;
  // Forgets every key typed and not yet read: what was typed for a child that has ended is not
  // meant for the program that started it.
  virtual void drop_typed_keys() = 0;
  // A fatal error's text, left for the program that started this one (the menu), which finds it in
  // the child's ChildResult. By default it goes into the pipe the parent named in the environment;
  // a program started otherwise leaves nothing, and writes no file.
  virtual void leave_error_message(std::string_view text);
  // The folder of the running program's own executable, ending in '/'; empty when it cannot be
  // found.
  virtual std::string program_folder() = 0;

  // The logo's graphics mode: false when this display cannot show it.
  virtual bool graphics_begin() = 0;
  virtual void graphics_end() = 0;
};

void install(Console& console);
// Called by a console as it goes: if it is the installed one, no console is installed any more
// (a later service call aborts instead of reaching a console that is gone).
void uninstall(Console& console);
Console& console();

// Cell memory and the BIOS video services, shared by both consoles.
TextScreen& text_screen();
// The cell memory seen at this segment: the real one for the segment of the current mode (B000 in
// mode 7, B800 otherwise), a detached scratch page for any other, as on a PC where the other
// adapter's memory is not shown.
std::uint8_t* video_memory(std::uint16_t segment);
void set_cursor(int row, int col);
void set_cursor_shape(int first, int last);
// Scrolls the rectangle up (or down) by `lines`, bringing in blank lines of `attribute`; lines 0
// blanks the whole rectangle. Coordinates outside the screen are clipped.
void scroll(bool up, int top, int left, int bottom, int right, int lines, int attribute);

// The DOS console: text written at the cursor with line ends as CR LF, scrolling the screen.
void console_write(std::string_view text);

int video_mode();
void set_video_mode(int mode);

// A key code; a pending stop request is handled here (see set_stop_handler) and never returned.
std::uint16_t get_key();
bool key_waiting();
bool key_waiting_until(std::int32_t second);
std::int32_t system_time();
std::int32_t hidden_seconds();
void wait_seconds(int seconds);
// For work that takes a moment (a search through files, a save, a print job): its notice is on
// the screen while it runs.
void present();
[[noreturn]] void exit_program(int code);

int printer_status();
PrintOutcome print_job(std::string_view title, std::string_view bytes);
ChildResult run_child(const std::string& path);
void drop_typed_keys();
void leave_error_message(std::string_view text);
std::string program_folder();

bool graphics_begin();
void graphics_end();
PictureMemory& picture_memory();
void set_background_colour(int colour);
int background_colour();

// Work that must not stand between a key and the screen it changes (saving a file): the action
// runs once, the next time the program waits (for a key, a key test or a timed wait) with no key
// queued, or exits or stops, right after the screen has been presented. A second request before
// then replaces the first, so keys typed in a burst cost one run.
using AfterPresenting = void (*)();
void after_presenting(AfterPresenting action);
// Runs the action asked for, if any. Called by the consoles once they have presented.
void run_after_presenting();

// A hang-up or termination signal becomes a stop request. The program's handler (for example, one
// that saves the score file) runs from the next key wait; then the program ends with 128 + signal.
using StopHandler = void (*)();
void set_stop_handler(StopHandler handler);
void request_stop(int signal);
int stop_requested();  // the signal, 0 when none is pending
// Runs the handler and exits. Called by get_key and key_waiting when a stop is pending.
[[noreturn]] void handle_stop();

}  // namespace platform

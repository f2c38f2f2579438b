// The end-to-end harness: runs a real program in a pseudo-terminal whose other side is a terminal
// emulator (libvterm), so that a test types keys and reads the screen as the student sees it:
// the text of each cell and its colours.
//
//   e2e::Terminal t({.program = e2e::program("orq_e"), .folder = course.path()});
//   ASSERT_TRUE(t.wait_for_text_at(0, 25, " ORQ ENGLISH - [Test Mode] ")) << t.screen_dump();
//   t.send(e2e::keys::kEsc);
//   EXPECT_EQ(t.wait_exit(), 157);
//
// Waits poll the program's output until the condition holds or the timeout passes; no test needs
// to sleep a fixed time. Rows and columns count from 0. Programs run without core dumps.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace e2e {

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultTimeout{5000};

// The path of a program built by this project (in the build's bin folder).
std::string program(std::string_view name);

struct Launch {
  std::string program{};            // path of the executable
  std::vector<std::string> args{};  // arguments after the program's name
  std::string folder{};             // working folder; empty: the test's own
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  std::vector<std::string> env{};  // "NAME=value" added to the test's environment
  // Removed from the inherited environment. LINES, COLUMNS and NO_COLOR are always removed
  // unless set through env.
  std::vector<std::string> unset{};
};

// Bytes of keys as a terminal of the xterm family sends them.
namespace keys {
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kSpace = " ";
inline constexpr std::string_view kUp = "\x1b[A";
inline constexpr std::string_view kDown = "\x1b[B";
inline constexpr std::string_view kRight = "\x1b[C";
inline constexpr std::string_view kLeft = "\x1b[D";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kEnd = "\x1b[F";
inline constexpr std::string_view kPgUp = "\x1b[5~";
inline constexpr std::string_view kPgDn = "\x1b[6~";
inline constexpr std::string_view kF1 = "\x1bOP";
inline constexpr std::string_view kF2 = "\x1bOQ";
inline constexpr std::string_view kF3 = "\x1bOR";
inline constexpr std::string_view kF4 = "\x1bOS";
inline constexpr std::string_view kF5 = "\x1b[15~";
inline constexpr std::string_view kF6 = "\x1b[17~";
inline constexpr std::string_view kF7 = "\x1b[18~";
inline constexpr std::string_view kF8 = "\x1b[19~";
inline constexpr std::string_view kF9 = "\x1b[20~";
inline constexpr std::string_view kF10 = "\x1b[21~";
}  // namespace keys

// A cell as the emulator holds it. Colours are palette numbers (ANSI 0..15: 0 black, 1 red,
// 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 light grey, +8 bright), kDefaultColour for the
// terminal's default, kRgbColour for a direct colour.
inline constexpr int kDefaultColour = -1;
inline constexpr int kRgbColour = -2;
struct Cell {
  std::string text;  // UTF-8; a blank for an empty cell
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  long fg_rgb = -1;  // 0xRRGGBB when fg is kRgbColour
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
};

// The PC colour number (1 blue, 3 cyan, 4 red, 14 yellow ...) of an ANSI palette number 0..15.
constexpr int pc_colour(int ansi) {
  return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi >> 2) & 1);
}

class Terminal {
 public:
  // Starts the program; fails the test (ADD_FAILURE) when it cannot.
  explicit Terminal(const Launch& launch);
  // Kills the program if it is still running.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types bytes (see keys::) into the terminal.
  void send(std::string_view bytes);
  // Sends a signal to the program.
  void signal(int signal);
  // Closes the terminal, as when its window is closed: the program gets SIGHUP, and reads and
  // writes on the terminal fail. The screen keeps what it showed.
  void hang_up();
  // Changes the terminal's size; the program gets SIGWINCH.
  void resize(int rows, int columns);

  // Reads the program's output until the condition holds or the timeout passes; answers the
  // condition's last value. Once it holds, output is read until none comes for 30 ms, so that a
  // screen update is seen whole.
  bool wait_until(const std::function<bool()>& condition, milliseconds timeout = kDefaultTimeout);
  // Until the text (UTF-8) shows anywhere on the screen.
  bool wait_for_text(std::string_view text, milliseconds timeout = kDefaultTimeout);
  // Until the text shows at this row from this column.
  bool wait_for_text_at(int row, int column, std::string_view text,
                        milliseconds timeout = kDefaultTimeout);
  // Reads output until none has come for `quiet` (or the program has ended).
  void settle(milliseconds quiet = milliseconds(100));

  // Until the program ends: its status as a shell reports it (exit code, or 128 + signal);
  // nullopt on timeout. The screen keeps what the program left (after it left the alternate
  // screen: the shell's screen).
  std::optional<int> wait_exit(milliseconds timeout = kDefaultTimeout);
  bool running() const;
  // The program's resource use, once it has ended (CPU time, context switches). Its ru_maxrss
  // counts the test's own pages from before the exec; see peak_memory_kib.
  const struct rusage& usage() const;
  // The program's peak resident memory so far (VmHWM, KiB), while it runs; 0 once it has ended.
  long peak_memory_kib() const;

  int rows() const;
  int columns() const;
  Cell cell(int row, int column) const;
  // The UTF-8 text of `length` cells from (row, column).
  std::string text(int row, int column, int length) const;
  std::string row_text(int row) const;  // the whole row, trailing blanks removed
  // Every row on a line of its own, trailing blanks removed: for failure messages.
  std::string screen_dump() const;
  // Whether the cursor is visible, and where it is.
  bool cursor_visible() const;
  int cursor_row() const;
  int cursor_column() const;
  // The window title the program last set (OSC 0 or 2); empty when none was set.
  const std::string& title() const;

  // Whether the terminal's line settings are as a shell expects them (line editing and echo on),
  // as they are before a full-screen program starts and after it has put them back.
  bool in_shell_modes() const;

  // Everything the program has written to the terminal so far.
  const std::string& output() const;
  // When the last of that output was read (for the benchmarks' latencies).
  std::chrono::steady_clock::time_point last_output_at() const;
  pid_t pid() const;

  struct State;

 private:
  void pump(int timeout_ms);
  std::unique_ptr<State> state_;
};

// A program run with standard input, output and error on pipes (no terminal).
struct PipeRun {
  std::optional<int> status;  // as a shell reports it; nullopt when it had to be killed
  std::string out;
  std::string err;
};
PipeRun run_without_terminal(const Launch& launch, std::string_view input = "",
                             milliseconds timeout = kDefaultTimeout);

// The programs start in the folder; the test process stays where it is.
struct ScratchFolder : test_support::BasicScratchFolder {
  ScratchFolder() : test_support::BasicScratchFolder(kStayOutside) {}
};

}  // namespace e2e

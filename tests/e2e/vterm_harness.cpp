// The pseudo-terminal and the emulator behind it: forkpty starts the program, its output goes
// through libvterm, and whatever the emulator answers (device reports) goes back to the program.
#include "tests/e2e/vterm_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Runs a program either in a pseudo-terminal whose screen libvterm keeps, or on three pipes. Both
// ways prepare the arguments and environment before the fork and end in exec_child. For a
// terminal, pump alone reads the output: it records the bytes in State and feeds them to libvterm,
// whose callbacks update State or write replies to the program. The waits, settle and a blocked
// send call pump, so cell, text and title show only what an earlier pump took in. The exit status
// arrives separately, through reap.
extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Picks the length by the size of the code point, then spreads its bits six at a time over the
// trailing bytes. For example, 0x2500 gives E2 94 80.
std::string utf8(std::uint32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// The default flags are tested first: libvterm keeps them beside the colour's type, so a default
// colour would otherwise be reported as a palette or direct one.
int colour_number(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
    return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return kRgbColour;
}

// The environment of the child: the test's own, less what launch removes, plus what it adds.
std::vector<std::string> child_environment(const Launch& launch) {
  // LINES and COLUMNS would override the emulator's size in curses programs. TERM is dropped here
  // so that the one added below is the only one; with an empty launch.term none is added.
  std::vector<std::string> removed = {"LINES", "COLUMNS", "NO_COLOR", "TERM"};
  removed.insert(removed.end(), launch.unset.begin(), launch.unset.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Names are compared whole, so removing TERM leaves a name such as TERMINFO alone.
    const std::string name = entry.substr(0, entry.find('='));
    bool keep = true;
    for (const std::string& r : removed) keep = keep && r != name;
    if (keep) env.push_back(entry);
  }
  if (!launch.term.empty()) env.push_back("TERM=" + launch.term);
  env.insert(env.end(), launch.env.begin(), launch.env.end());
  return env;
}

// In the child: go to the folder and run the program; only async-signal-safe calls past fork.
[[noreturn]] void exec_child(const std::string& folder, std::vector<char*>& argv,
                             std::vector<char*>& envp) {
  // Status 126 means the folder could not be entered, 127 below that the program could not be
  // started. _exit leaves the test's own exit handlers and buffered output untouched in the child.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
  // Tests of crash signals need no core files.
  const struct rlimit no_core {};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// Owns the strings that argv and envp point into, so it must live until the exec and its strings
// must not change. It is built before the fork because allocating memory is not async-signal-safe
// in the child.
struct ChildArgs {
  std::vector<std::string> strings;
  std::vector<std::string> env_strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
  explicit ChildArgs(const Launch& launch) {
    strings.push_back(launch.program);
    strings.insert(strings.end(), launch.args.begin(), launch.args.end());
    env_strings = child_environment(launch);
    // Pointers are taken only when the vector is full: a later push_back could move the strings,
    // and short ones keep their characters inside the object.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
  }
};

// A file descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  // Can be called again at no cost. Setting -1 keeps a second call from closing a number that has
  // since been given to another file.
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Close-on-exec keeps the spare ends out of the program, while the copies dup2 makes on 0, 1 and 2
// stay open. Otherwise the program would hold the write end of its own input and never see it end.
bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.fd = fds[0];
  write_end.fd = fds[1];
  return true;
}

// Expects the status of a program that has ended. An exit with 157 gives 157; death by SIGHUP,
// signal 1, gives 129.
int shell_status(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string program(std::string_view name) {
  return std::string(ORQ_BIN_DIR "/") + std::string(name);
}

// Lives behind a pointer and cannot be copied, because libvterm's callbacks are given its address.
struct Terminal::State {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int master = -1;
  pid_t pid = -1;
  bool output_closed = false;
  std::optional<int> status;
  struct rusage usage {};
  std::string output;
  Clock::time_point last_output_at{};
  int rows = 0;
  int columns = 0;
  bool cursor_visible = true;
  VTermPos cursor{0, 0};
  std::string title;

  ~State() {
    if (vt != nullptr) vterm_free(vt);
    if (master >= 0) ::close(master);
  }
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Collects the program at most once; wait4 fills the status and the resource use together. With
  // WNOHANG a running program leaves status empty, with 0 the call blocks until it ends.
  void reap(int flags) {
    if (pid < 0 || status) return;
    int raw = 0;
    const pid_t r = ::wait4(pid, &raw, flags, &usage);
    if (r == pid) status = shell_status(raw);
  }
};

namespace {

// Runs inside vterm_input_write, which pump calls, so it must not call pump itself. A write may
// take only part of the reply, hence the loop.
void send_back(const char* bytes, size_t length, void* user) {
  auto* s = static_cast<Terminal::State*>(user);
  while (length > 0) {
    const ssize_t n = ::write(s->master, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

int on_move_cursor(VTermPos pos, VTermPos, int visible, void* user) {
  auto* s = static_cast<Terminal::State*>(user);
  s->cursor = pos;
  s->cursor_visible = visible != 0;
  return 1;
}

int on_set_property(VTermProp prop, VTermValue* value, void* user) {
  auto* s = static_cast<Terminal::State*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) s->cursor_visible = value->boolean != 0;
  if (prop == VTERM_PROP_TITLE) s->title = value->string != nullptr ? value->string : "";
  return 1;
}

// Filled by position, so the order must match libvterm's struct; a null entry is an event not
// listened to. libvterm keeps the pointer, so the table must outlive the terminals.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,          // damage
    nullptr,          // moverect
    on_move_cursor,   // movecursor
    on_set_property,  // settermprop
    nullptr,          // bell
    nullptr,          // resize
    nullptr,          // sb_pushline
    nullptr,          // sb_popline
};

}  // namespace

Terminal::Terminal(const Launch& launch) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.rows = launch.rows;
  s.columns = launch.columns;
  s.vt = vterm_new(s.rows, s.columns);
  vterm_set_utf8(s.vt, 1);
  vterm_output_set_callback(s.vt, send_back, &s);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_set_callbacks(s.screen, &kScreenCallbacks, &s);
  // Without this libvterm would ignore the switch to the alternate screen, and the shell's screen
  // would not come back when the program leaves it.
  vterm_screen_enable_altscreen(s.screen, 1);
  vterm_screen_reset(s.screen, 1);

  ChildArgs args(launch);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(s.rows);
  size.ws_col = static_cast<unsigned short>(s.columns);
  // The size goes in with the fork, so the program finds it right from its first query. On failure
  // pid stays negative, which makes signal, reap and the destructor do nothing.
  s.pid = ::forkpty(&s.master, nullptr, nullptr, &size);
  if (s.pid < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    return;
  }
  if (s.pid == 0) exec_child(launch.folder, args.argv, args.envp);
  ::fcntl(s.master, F_SETFL, ::fcntl(s.master, F_GETFL) | O_NONBLOCK);
  ::fcntl(s.master, F_SETFD, FD_CLOEXEC);
}

Terminal::~Terminal() {
  State& s = *state_;
  // A program that has ended but has not been reaped still holds its pid, so the kill cannot reach
  // another process. The blocking reap then leaves no zombie.
  if (s.pid > 0 && !s.status) {
    ::kill(s.pid, SIGKILL);
    s.reap(0);
  }
}

void Terminal::send(std::string_view bytes) {
  State& s = *state_;
  while (!bytes.empty() && s.master >= 0) {
    const ssize_t n = ::write(s.master, bytes.data(), bytes.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The terminal's input queue is full. Reading output meanwhile lets a program that is itself
      // blocked on writing go on and take its keys.
      pump(10);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Terminal::signal(int signal) {
  if (state_->pid > 0 && !state_->status) ::kill(state_->pid, signal);
}

void Terminal::hang_up() {
  State& s = *state_;
  if (s.master >= 0) ::close(s.master);
  s.master = -1;
  // Set by hand, since pump can no longer learn it from the closed descriptor.
  s.output_closed = true;
}

void Terminal::resize(int rows, int columns) {
  State& s = *state_;
  s.rows = rows;
  s.columns = columns;
  // The emulator changes first, so what the program redraws on SIGWINCH lands in a grid of the new
  // size.
  vterm_set_size(s.vt, rows, columns);
  if (s.master < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(s.master, TIOCSWINSZ, &size);
}

// Waits up to the timeout for the first bytes, then takes everything that is there without waiting
// again. This relies on the master being non-blocking: EAGAIN is what ends the loop.
void Terminal::pump(int timeout_ms) {
  State& s = *state_;
  if (s.output_closed) {
    // Nothing more can come, but callers may still be waiting for the exit; the short sleep keeps
    // their loops from spinning.
    if (timeout_ms > 0) ::poll(nullptr, 0, std::min(timeout_ms, 5));
    return;
  }
  pollfd p{s.master, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(s.master, buffer, sizeof buffer);
    if (n > 0) {
      s.output.append(buffer, static_cast<size_t>(n));
      s.last_output_at = Clock::now();
      vterm_input_write(s.vt, buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every holder of the terminal's other side has closed it.
    if (n == 0 || (n < 0 && errno != EAGAIN)) s.output_closed = true;
    return;
  }
}

bool Terminal::wait_until(const std::function<bool()>& condition, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pump(0);
    if (condition()) {
      // The condition may hold half-way through a screen update: let the update finish.
      settle(milliseconds(30));
      // Asked again after the update, so a text that showed only in passing answers false.
      return condition();
    }
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // At most 20 ms at a time, because a condition such as the program's exit can come true
    // without output.
    pump(static_cast<int>(std::min<long long>(left, 20)));
  }
}

// Searches row by row, so a text broken over two rows is not found. Trailing blanks are cut from
// each row, so " HINT " matches only when something follows it on the row.
bool Terminal::wait_for_text(std::string_view text, milliseconds timeout) {
  return wait_until(
      [&] {
        for (int r = 0; r < rows(); ++r)
          if (row_text(r).find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

bool Terminal::wait_for_text_at(int row, int column, std::string_view text, milliseconds timeout) {
  return wait_until(
      [&] {
        // Compare cell by cell: a UTF-8 text spans fewer cells than bytes.
        std::string shown;
        // Stops at the right edge, so a text that would run past it never matches. Blanks at the
        // text's end count here.
        for (int c = column; c < columns() && shown.size() < text.size(); ++c)
          shown += cell(row, c).text;
        return shown == text;
      },
      timeout);
}

void Terminal::settle(milliseconds quiet) {
  State& s = *state_;
  for (;;) {
    const std::size_t before = s.output.size();
    pump(static_cast<int>(quiet.count()));
    // A round with new output starts the quiet time afresh.
    if (s.output.size() == before || s.output_closed) return;
  }
}

// Output is still read while waiting, so a program blocked on a full terminal can finish and exit.
std::optional<int> Terminal::wait_exit(milliseconds timeout) {
  State& s = *state_;
  wait_until(
      [&] {
        s.reap(WNOHANG);
        return s.status.has_value();
      },
      timeout);
  if (s.status) settle(milliseconds(20));  // what the program wrote last
  return s.status;
}

bool Terminal::running() const {
  state_->reap(WNOHANG);
  return !state_->status.has_value();
}

const struct rusage& Terminal::usage() const { return state_->usage; }

// Taken from a line such as "VmHWM:  1234 kB": the six characters of the name are cut, and stol
// skips the blanks and stops before the unit.
long Terminal::peak_memory_kib() const {
  std::ifstream status("/proc/" + std::to_string(state_->pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

int Terminal::rows() const { return state_->rows; }
int Terminal::columns() const { return state_->columns; }

Cell Terminal::cell(int row, int column) const {
  Cell out;
  out.text.push_back(' ');
  VTermScreenCell c{};
  // A position outside the screen answers a blank in default colours instead of failing.
  if (row < 0 || row >= rows() || column < 0 || column >= columns() ||
      vterm_screen_get_cell(state_->screen, VTermPos{row, column}, &c) == 0)
    return out;
  if (c.chars[0] != 0) {
    out.text.clear();
    // A cell holds a base character and its combining marks; a full array has no closing zero,
    // hence the limit.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
      out.text += utf8(c.chars[i]);
  }
  out.fg = colour_number(c.fg, true);
  out.bg = colour_number(c.bg, false);
  // Only the foreground keeps its direct value: red 0x12, green 0x34, blue 0x56 give 0x123456.
  if (out.fg == kRgbColour)
    out.fg_rgb = (static_cast<long>(c.fg.rgb.red) << 16) | (c.fg.rgb.green << 8) | c.fg.rgb.blue;
  out.bold = c.attrs.bold != 0;
  out.underline = c.attrs.underline != 0;
  out.reverse = c.attrs.reverse != 0;
  out.blink = c.attrs.blink != 0;
  return out;
}

std::string Terminal::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length; ++c) out += cell(row, c).text;
  return out;
}

std::string Terminal::row_text(int row) const {
  std::string out = text(row, 0, columns());
  // On an all-blank row nothing is found and npos + 1 wraps to 0, which erases the whole row.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::string Terminal::screen_dump() const {
  std::string out;
  for (int r = 0; r < rows(); ++r) out += row_text(r) + "\n";
  return out;
}

bool Terminal::cursor_visible() const { return state_->cursor_visible; }
const std::string& Terminal::title() const { return state_->title; }
int Terminal::cursor_row() const { return state_->cursor.row; }
int Terminal::cursor_column() const { return state_->cursor.col; }
bool Terminal::in_shell_modes() const {
  // The master side reads the settings of the program's side.
  termios modes{};
  if (state_->master < 0 || ::tcgetattr(state_->master, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

const std::string& Terminal::output() const { return state_->output; }
Clock::time_point Terminal::last_output_at() const { return state_->last_output_at; }
pid_t Terminal::pid() const { return state_->pid; }

PipeRun run_without_terminal(const Launch& launch, std::string_view input, milliseconds timeout) {
  PipeRun run;
  ChildArgs args(launch);
  Fd in_read, in_write, out_read, out_write, err_read, err_write;
  if (!make_pipe(in_read, in_write) || !make_pipe(out_read, out_write) ||
      !make_pipe(err_read, err_write)) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_read.fd, 0);
    ::dup2(out_write.fd, 1);
    ::dup2(err_write.fd, 2);
    ::setsid();  // no controlling terminal either
    exec_child(launch.folder, args.argv, args.envp);
  }
  // The test must drop its copies of the program's ends: while it held a write end itself, the
  // reads below would never meet the end of the output.
  in_read.reset();
  out_write.reset();
  err_write.reset();
  ::signal(SIGPIPE, SIG_IGN);  // a program that never reads its input
  [[maybe_unused]] const ssize_t written = ::write(in_write.fd, input.data(), input.size());
  // Closing the pipe is how the program sees the end of its input.
  in_write.reset();
  const auto deadline = Clock::now() + timeout;
  Fd* sources[2] = {&out_read, &err_read};
  std::string* sinks[2] = {&run.out, &run.err};
  while (out_read.fd >= 0 || err_read.fd >= 0) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    // A finished source has descriptor -1, which poll skips with revents 0. Reading both together
    // keeps the program from blocking on one full pipe while the test waits on the other.
    pollfd fds[2] = {{out_read.fd, POLLIN, 0}, {err_read.fd, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0)
        sinks[i]->append(buffer, static_cast<size_t>(n));
      else
        sources[i]->reset();
    }
  }
  int status = 0;
  // A pipe still open here means the time ran out. The status stays empty, but the output read so
  // far is returned.
  if (out_read.fd >= 0 || err_read.fd >= 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return run;
  }
  ::waitpid(pid, &status, 0);
  run.status = shell_status(status);
  return run;
}

}  // namespace e2e

// The terminal console: shows the cell memory on the user's terminal through curses, turns the
// terminal's keys into PC key codes, and puts the terminal back on every way out. The screen is
// presented only while the program waits (for a key, a key test, a timed wait or its exit), and
// then only the cells that changed since the last presentation are sent.
#define NCURSES_WIDECHAR 1
#include "platform/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/display_frame.h"
#include "platform/key_decode.h"
#include "platform/keys.h"

namespace platform {

static_assert(curses_key::kDown == KEY_DOWN && curses_key::kUp == KEY_UP &&
              curses_key::kLeft == KEY_LEFT && curses_key::kRight == KEY_RIGHT &&
              curses_key::kHome == KEY_HOME && curses_key::kBackspace == KEY_BACKSPACE &&
              curses_key::kF0 == KEY_F0 && curses_key::kDelete == KEY_DC &&
              curses_key::kInsert == KEY_IC && curses_key::kNextPage == KEY_NPAGE &&
              curses_key::kPreviousPage == KEY_PPAGE && curses_key::kEnter == KEY_ENTER &&
              curses_key::kKeypadUpperLeft == KEY_A1 && curses_key::kKeypadUpperRight == KEY_A3 &&
              curses_key::kKeypadCentre == KEY_B2 && curses_key::kKeypadLowerLeft == KEY_C1 &&
              curses_key::kKeypadLowerRight == KEY_C3 && curses_key::kBackTab == KEY_BTAB &&
              curses_key::kEnd == KEY_END);

namespace {

// Key codes we bind to the escape sequences of raw_keys() that the terminal description lacks.
constexpr int kRawKeyBase = KEY_MAX + 1;
// A lone Esc is told from the start of a sequence after this long.
constexpr int kEscDelayMs = 25;

// Shared with the signal handlers, which may only set flags and write to the wake-up pipe.
volatile std::sig_atomic_t hang_up_seen = 0;
volatile std::sig_atomic_t resize_seen = 0;
volatile std::sig_atomic_t curses_active = 0;
int wake_fd = -1;
// What the crash handler writes to put the terminal back without curses.
char reset_bytes[256];
std::size_t reset_length = 0;
struct termios shell_modes;

void wake() {
  if (wake_fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd, &byte, 1);
  }
}

extern "C" void on_stop_signal(int signal) {
  const int saved = errno;
  if (signal == SIGHUP) hang_up_seen = 1;
  request_stop(signal);
  wake();
  errno = saved;
}

extern "C" void on_resize_signal(int) {
  const int saved = errno;
  resize_seen = 1;
  wake();
  errno = saved;
}

// SA_RESETHAND has put back the default action, so the re-raised signal ends the program as it
// would have (core dump included) once the terminal is usable again.
extern "C" void on_crash_signal(int signal) {
  if (curses_active != 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, reset_bytes, reset_length);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
  }
  std::raise(signal);
}

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

long long monotonic_ms() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

// Milliseconds until just after the wall clock's next whole second, when system_time() changes.
int ms_to_next_second() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return 1000 - static_cast<int>(t.tv_nsec / 1'000'000) + 1;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

struct TerminalConsole::State {
  SCREEN* screen = nullptr;  // null: no usable terminal
  bool restored = false;
  bool gone = false;      // the terminal has hung up: nothing more is written to it
  bool in_child = false;  // a child program has the terminal
  int mode = kModeNone;
  ColourDepth depth = ColourDepth::kMono;
  bool picture_possible = false;
  bool picture_shown = false;
  int rows = 0;
  int columns = 0;
  bool too_small = false;
  bool starting = true;  // still in the constructor's size check

  // What the terminal shows; invalid after a resize, a child program or a notice.
  Frame shown{};
  bool shown_valid = false;
  int cursor_visible = -1;

  std::array<wchar_t, 256> glyphs{};
  // With the terminal's own colours as pair 0, curses ends every update by going back to them
  // with one short sequence instead of also setting grey on black: light grey on black then has
  // a pair of its own after the picture pairs.
  bool default_pair_zero = false;
  std::array<bool, kPairsNeededForPicture + 1> pair_ready{};
  std::deque<std::uint16_t> keys;  // keys taken ahead by key tests
  std::string console_text;        // DOS console output, shown again after the program ends

  Pipe wake;
  std::vector<std::pair<int, struct sigaction>> old_actions;

  void install_signals();
  void restore_signals();
  void open_terminal();
  void choose_colours();
  void bind_raw_keys();
  void prepare_reset_bytes();

  bool terminal_gone();
  bool can_draw() { return screen != nullptr && !restored && !in_child && !terminal_gone(); }
  void present();
  void draw_cell(int index, std::uint32_t value);
  int colour_pair(int pair, int fg, int bg);
  void show_notice();
  void update_size(bool redraw);

  bool wait(int timeout_ms, bool watch_keys);
  int next_key();
  bool take_key();
  void restore();
};

void TerminalConsole::State::install_signals() {
  wake_fd = wake.write_end;
  auto set = [this](int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction old {};
    ::sigaction(signal, &action, &old);
    old_actions.emplace_back(signal, old);
  };
  // Installed before curses starts, so that curses keeps its own hands off these signals.
  for (const int signal : kStopSignals) set(signal, on_stop_signal, 0);
  for (const int signal : kCrashSignals) set(signal, on_crash_signal, SA_RESETHAND);
  set(SIGWINCH, on_resize_signal, 0);
  set(SIGPIPE, SIG_IGN, 0);
}

void TerminalConsole::State::restore_signals() {
  for (auto it = old_actions.rbegin(); it != old_actions.rend(); ++it)
    ::sigaction(it->first, &it->second, nullptr);
  old_actions.clear();
  wake_fd = -1;
}

void TerminalConsole::State::open_terminal() {
  // Only the character type follows the user's locale: number formats stay those of C.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  for (int b = 0; b < 256; ++b) {
    const wchar_t ch = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(b)));
    glyphs[b] = ::wcwidth(ch) == 1 ? ch : L'?';
  }

  ::tcgetattr(STDIN_FILENO, &shell_modes);
  install_signals();
  // newterm, unlike initscr, comes back with null for a terminal type it does not know.
  screen = ::newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    restore_signals();
    return;
  }
  curses_active = 1;
  ::set_escdelay(kEscDelayMs);
  ::raw();
  ::noecho();
  ::nonl();  // else Enter arrives as 10
  ::keypad(stdscr, TRUE);
  ::nodelay(stdscr, TRUE);  // the console waits in poll() itself
  ::intrflush(stdscr, FALSE);
  ::leaveok(stdscr, TRUE);
  choose_colours();
  bind_raw_keys();
  prepare_reset_bytes();
  mode = depth == ColourDepth::kMono ? kModeMono : kModeColour;
}

void TerminalConsole::State::choose_colours() {
  const char* no_colour = std::getenv("NO_COLOR");
  if ((no_colour != nullptr && no_colour[0] != '\0') || !::has_colors()) return;
  ::start_color();
  if (COLORS >= 16 && COLOR_PAIRS >= 128) {
    depth = ColourDepth::kColour16;
    picture_possible = COLOR_PAIRS >= kPairsNeededForPicture;
    default_pair_zero = COLOR_PAIRS > kPairsNeededForPicture && ::use_default_colors() == OK;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth = ColourDepth::kColour8;
  }
}

void TerminalConsole::State::bind_raw_keys() {
  const auto keys = raw_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string sequence(keys[i].sequence);
    // 0: unbound; a bound or clashing sequence stays as the terminal description has it.
    if (::key_defined(sequence.c_str()) == 0)
      ::define_key(sequence.c_str(), kRawKeyBase + static_cast<int>(i));
  }
}

void TerminalConsole::State::prepare_reset_bytes() {
  std::string bytes;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* cap = ::tigetstr(name);
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) bytes += cap;
  }
  reset_length = std::min(bytes.size(), sizeof reset_bytes);
  std::memcpy(reset_bytes, bytes.data(), reset_length);
}

bool TerminalConsole::State::terminal_gone() {
  if (gone) return true;
  if (hang_up_seen == 0) return false;
  // A hang-up signal may come from someone else while the terminal is still there.
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone = true;
  return gone;
}

int TerminalConsole::State::colour_pair(int pair, int fg, int bg) {
  // Pair 0 is the terminal's own first pair, light grey on black unless the terminal's own
  // colours took its place.
  if (pair == 0 && default_pair_zero) pair = kPairsNeededForPicture;
  if (pair != 0 && !pair_ready[pair]) {
    ::init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    pair_ready[pair] = true;
  }
  return pair;
}

void TerminalConsole::State::draw_cell(int index, std::uint32_t value) {
  wchar_t text[2] = {L' ', L'\0'};
  attr_t attributes = A_NORMAL;
  int pair = 0;
  if ((value & kPictureCell) != 0) {
    const int upper = pc_to_ansi(static_cast<int>(value >> 4) & 15);
    const int lower = pc_to_ansi(static_cast<int>(value) & 15);
    text[0] = L'\u2580';  // upper half block: foreground above, background below
    pair = colour_pair(picture_colour_pair(upper, lower), upper, lower);
  } else {
    const CellStyle style = style_for_attribute(static_cast<std::uint8_t>(value >> 8), depth);
    if (!style.invisible) text[0] = glyphs[value & 0xFF];
    if (style.bold) attributes |= A_BOLD;
    if (style.underline) attributes |= A_UNDERLINE;
    if (style.reverse) attributes |= A_REVERSE;
    if (style.blink) attributes |= A_BLINK;
    if (depth != ColourDepth::kMono)
      pair = colour_pair(text_colour_pair(style.fg, style.bg), style.fg, style.bg);
  }
  cchar_t cell;
  ::setcchar(&cell, text, attributes, 0, &pair);
  mvwadd_wch(stdscr, index / kColumns, index % kColumns, &cell);
}

void TerminalConsole::State::present() {
  if (!can_draw() || too_small) return;
  const Frame next = picture_shown ? picture_frame(picture_memory(), background_colour())
                                   : text_frame(text_screen());
  if (shown_valid) {
    for (const int i : changed_cells(shown, next)) draw_cell(i, next[i]);
  } else {
    for (int i = 0; i < kRows * kColumns; ++i) draw_cell(i, next[i]);
  }
  shown = next;
  shown_valid = true;

  const TextScreen& t = text_screen();
  const bool visible = !picture_shown && (t.cursor_first & 0x20) == 0 &&
                       t.cursor_first <= t.cursor_last && t.cursor_row >= 0 &&
                       t.cursor_row < kRows && t.cursor_col >= 0 && t.cursor_col < kColumns;
  if (visible) ::wmove(stdscr, t.cursor_row, t.cursor_col);
  // A hidden cursor may stay wherever the last change left it.
  ::leaveok(stdscr, visible ? FALSE : TRUE);
  if (static_cast<int>(visible) != cursor_visible) {
    ::curs_set(visible ? 1 : 0);
    cursor_visible = visible;
  }
  ::wnoutrefresh(stdscr);
  ::doupdate();
}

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

// Waits for a key to arrive (when watch_keys), a signal or the timeout (-1: none). Answers whether
// a key has arrived. Resizes are handled here, and a terminal that has gone away becomes a stop.
bool TerminalConsole::State::wait(int timeout_ms, bool watch_keys) {
  pollfd fds[2] = {{wake.read_end, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const bool keys_watched = watch_keys && !gone;
  const int ready = ::poll(fds, keys_watched ? 2 : 1, timeout_ms);
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
    char drain[64];
    while (::read(wake.read_end, drain, sizeof drain) > 0) {
    }
  }
  if (resize_seen != 0) {
    resize_seen = 0;
    if (screen != nullptr && !in_child) update_size(true);
  }
  if (ready > 0 && keys_watched && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    gone = true;
    if (stop_requested() == 0) request_stop(SIGHUP);
    return false;
  }
  return ready > 0 && keys_watched && (fds[1].revents & POLLIN) != 0;
}

// The next key that has arrived: -1 when none, 0 for one with no PC code.
int TerminalConsole::State::next_key() {
  if (screen == nullptr) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return -1;
    unsigned char byte;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n <= 0) {
      if (stop_requested() == 0) request_stop(SIGHUP);
      return -1;
    }
    return key_for_terminal_char(byte);
  }
  if (gone) return -1;
  wint_t ch;
  const int kind = ::wget_wch(stdscr, &ch);
  if (kind == ERR) return -1;
  if (kind != KEY_CODE_YES) return key_for_terminal_char(static_cast<char32_t>(ch));
  const auto raw = raw_keys();
  const int index = static_cast<int>(ch) - kRawKeyBase;
  if (index >= 0 && index < static_cast<int>(raw.size())) return raw[index].key;
  return key_for_curses_code(static_cast<int>(ch));
}

// Queues a key that has arrived; false when none had. Keys typed over the small-terminal notice
// are dropped, since the student cannot see what they would do.
bool TerminalConsole::State::take_key() {
  const int key = next_key();
  if (key < 0) return false;
  if (key > 0 && !too_small) keys.push_back(static_cast<std::uint16_t>(key));
  return true;
}

void TerminalConsole::State::restore() {
  if (screen == nullptr || restored) return;
  if (!terminal_gone()) {
    ::curs_set(1);
    ::endwin();
  }
  restored = true;
  curses_active = 0;
  restore_signals();
}

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
  install(*this);
  State& s = *state_;
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "%s: needs a terminal of 80 x 25; standard input or output is not one\n",
                 program_invocation_short_name);
    return;
  }
  s.open_terminal();
  if (s.screen == nullptr) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "%s: needs a terminal of 80 x 25; terminal type \"%s\" is not known\n",
                 program_invocation_short_name, term != nullptr ? term : "");
    return;
  }
  // The size is settled before the program asks for the video mode: a student who gives up at
  // the notice gets no text mode, and the program stops as it would on the wrong display.
  s.update_size(false);
  while (s.too_small) {
    if (const int signal = stop_requested(); signal != 0) {
      s.restore();
      std::exit(128 + signal);
    }
    if (!s.wait(-1, true)) continue;
    int key;
    while ((key = s.next_key()) >= 0) {
      if (key == kKeyEsc) {
        s.mode = kModeNone;
        s.starting = false;
        return;
      }
    }
  }
  s.starting = false;
}

TerminalConsole::~TerminalConsole() {
  State& s = *state_;
  s.present();
  s.restore();
  if (s.screen != nullptr) ::delscreen(s.screen);
}

int TerminalConsole::video_mode() { return state_->mode; }

void TerminalConsole::set_video_mode(int mode) {
  State& s = *state_;
  // Colour text modes need colours; a monochrome display keeps mode 7.
  if ((mode == 2 || mode == kModeColour) && s.mode != kModeNone && s.depth != ColourDepth::kMono)
    s.mode = mode;
}

std::uint16_t TerminalConsole::read_key() {
  State& s = *state_;
  s.present();
  for (;;) {
    if (stop_requested() != 0) return 0;
    if (!s.keys.empty()) {
      const std::uint16_t key = s.keys.front();
      s.keys.pop_front();
      return key;
    }
    if (s.take_key()) continue;
    s.wait(-1, true);
  }
}

bool TerminalConsole::key_waiting() {
  State& s = *state_;
  s.present();
  const long long deadline = monotonic_ms() + ms_to_next_second();
  for (;;) {
    if (stop_requested() != 0 || !s.keys.empty()) return true;
    if (s.take_key()) continue;
    const long long left = deadline - monotonic_ms();
    if (left <= 0) return false;
    s.wait(static_cast<int>(left), true);
  }
}

std::int32_t TerminalConsole::system_time() {
  return static_cast<std::int32_t>(std::time(nullptr));
}

void TerminalConsole::wait_seconds(int seconds) {
  State& s = *state_;
  s.present();
  const long long deadline = monotonic_ms() + seconds * 1000LL;
  for (;;) {
    const long long left = deadline - monotonic_ms();
    if (left <= 0 || stop_requested() != 0) return;
    s.wait(static_cast<int>(left), false);  // keys stay queued for later reads
  }
}

void TerminalConsole::console_written(std::string_view text) {
  State& s = *state_;
  if (s.screen == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  s.console_text.append(text);
}

void TerminalConsole::exit_program(int code) {
  State& s = *state_;
  s.present();
  const bool can_write = s.screen != nullptr && !s.terminal_gone();
  s.restore();
  // Leaving the terminal takes the program's screen with it; what it wrote as console output
  // (a fatal error's message) is said again in the user's shell.
  if (can_write && s.console_text.find_first_not_of(" \r\n") != std::string::npos) {
    std::string out;
    for (const char ch : s.console_text)
      if (ch != '\r')
        append_utf8(out, ch == '\n' ? U'\n' : cp437_to_unicode(static_cast<std::uint8_t>(ch)));
    std::fflush(stdout);
    write_all(STDOUT_FILENO, out);
  }
  std::fflush(stdout);
  std::exit(code);
}

int TerminalConsole::printer_status() { return kPrinterNotBusy; }

bool TerminalConsole::printer_write(std::string_view) { return false; }

ChildResult TerminalConsole::run_child(const std::string& path) {
  State& s = *state_;
  ChildResult result;
  const bool hand_over = s.can_draw();
  if (hand_over) {
    ::def_prog_mode();
    ::endwin();
  }
  s.in_child = true;
  // The child writes its exec errno here; the pipe closes unread when the exec succeeds.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = errno;
  } else {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      ::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
      std::string program = path;
      char* argv[] = {program.data(), nullptr};
      ::execv(program.c_str(), argv);
      const int error = errno;
      [[maybe_unused]] const ssize_t ignored = ::write(fds[1], &error, sizeof error);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
      result.error = errno;
    } else {
      int error = 0;
      ssize_t n;
      while ((n = ::read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
      }
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (n == static_cast<ssize_t>(sizeof error)) {
        result.error = error;
      } else {
        result.started = true;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    ::close(fds[0]);
  }
  s.in_child = false;
  if (hand_over) {
    ::reset_prog_mode();
    s.cursor_visible = -1;
    s.update_size(true);  // the child may have left anything on the terminal: redraw it all
  }
  return result;
}

std::string TerminalConsole::program_folder() {
  std::string path(4096, '\0');
  // No guess when the executable cannot be found: the current folder is the student's, and a
  // program planted there must never be started in place of the course's.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

bool TerminalConsole::graphics_begin() {
  State& s = *state_;
  if (!s.picture_possible || s.mode == kModeNone) return false;
  s.picture_shown = true;
  return true;
}

void TerminalConsole::graphics_end() {
  State& s = *state_;
  if (!s.picture_shown) return;
  s.picture_shown = false;
  s.shown_valid = false;
}

}  // namespace platform

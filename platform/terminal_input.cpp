// The terminal console's input: waits for a key, a signal or a timeout, and turns what the
// terminal sends into PC key codes.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "platform/key_decode.h"
#include "platform/keys.h"
#include "platform/terminal_state.h"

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

}  // namespace

void TerminalConsole::State::bind_raw_keys() {
  const auto keys = raw_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string sequence(keys[i].sequence);
    // 0: unbound; a bound or clashing sequence stays as the terminal description has it.
    if (::key_defined(sequence.c_str()) == 0)
      ::define_key(sequence.c_str(), kRawKeyBase + static_cast<int>(i));
  }
}

bool TerminalConsole::State::terminal_gone() {
  if (gone) return true;
  if (terminal::hang_up_seen == 0) return false;
  // A hang-up signal may come from someone else while the terminal is still there.
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone = true;
  return gone;
}

// Waits for a key to arrive (when watch_keys), a signal or the timeout (-1: none). Answers whether
// a key has arrived. Resizes are handled here, and a terminal that has gone away becomes a stop.
bool TerminalConsole::State::wait(int timeout_ms, bool watch_keys) {
  pollfd fds[2] = {{wake.read_end, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const bool keys_watched = watch_keys && !gone;
  const int ready = ::poll(fds, keys_watched ? 2 : 1, timeout_ms);
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) wake.drain();
  if (terminal::resize_seen != 0) {
    terminal::resize_seen = 0;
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

void TerminalConsole::drop_typed_keys() {
  State& s = *state_;
  s.keys.clear();
  if (s.screen != nullptr && !s.gone)
    ::flushinp();  // curses' own queue and the terminal's
  else
    ::tcflush(STDIN_FILENO, TCIFLUSH);
}

namespace terminal {

long long monotonic_ms() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

int ms_to_next_second() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return 1000 - static_cast<int>(t.tv_nsec / 1'000'000) + 1;
}

}  // namespace terminal

}  // namespace platform

// The terminal console's input: waits for a key, a signal or a timeout, and turns the bytes the
// terminal sends into PC key codes (see key_decode.h).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

#include "platform/terminal_state.h"

namespace platform {

bool TerminalConsole::State::terminal_gone() {
  if (gone) return true;
  if (terminal::hang_up_seen == 0) return false;
  // A hang-up signal may come from someone else while the terminal is still there.
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) >= 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone = true;
  return gone;
}

// Waits for a key to arrive (when watch_keys), a signal or the timeout (-1: none). Answers whether
// input has arrived. Resizes are handled here, and a terminal that has gone away becomes a stop.
bool TerminalConsole::State::wait(int timeout_ms, bool watch_keys) {
  pollfd fds[2] = {{wake.read_end, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const bool keys_watched = watch_keys && !gone;
  const int ready = ::poll(fds, keys_watched ? 2 : 1, timeout_ms);
  if (ready > 0 && (fds[0].revents & POLLIN) != 0) wake.drain();
  if (terminal::resize_seen != 0) {
    terminal::resize_seen = 0;
    if (open && !in_child) update_size(true);
  }
  if (ready > 0 && keys_watched && (fds[1].revents & POLLIN) == 0 &&
      (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    gone = true;
    if (stop_requested() == 0) request_stop(SIGHUP);
    return false;
  }
  return ready > 0 && keys_watched && (fds[1].revents & POLLIN) != 0;
}

// The timeout for a wait that also settles held bytes (a lone Esc) in time.
int TerminalConsole::State::wait_ms_for_keys(int timeout_ms) const {
  const int due = decoder.ms_until_due(terminal::monotonic_ms());
  if (due < 0) return timeout_ms;
  return timeout_ms < 0 ? due : std::min(due, timeout_ms);
}

// Reads whatever has arrived, without blocking, and queues its keys, with held bytes whose delay
// has run out. Keys with no PC code are dropped. False when nothing came or settled.
bool TerminalConsole::State::take_keys() {
  if (gone) return false;
  std::vector<std::uint16_t> decoded;
  bool arrived = false;
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) break;
    char bytes[256];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of a pipe, or a terminal that has gone: a hang-up.
      gone = true;
      if (stop_requested() == 0) request_stop(SIGHUP);
      break;
    }
    arrived = true;
    decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)), terminal::monotonic_ms(),
                 decoded);
    if (static_cast<std::size_t>(n) < sizeof bytes) break;
  }
  const std::size_t before = decoded.size();
  decoder.settle(terminal::monotonic_ms(), decoded);
  arrived = arrived || decoded.size() != before;
  for (const std::uint16_t key : decoded)
    if (key != 0) keys.push_back(key);
  return arrived;
}

void TerminalConsole::drop_typed_keys() {
  State& s = *state_;
  s.keys.clear();
  s.decoder = KeyDecoder{};
  if (!s.gone) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

namespace terminal {

long long monotonic_ms() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

}  // namespace terminal

}  // namespace platform

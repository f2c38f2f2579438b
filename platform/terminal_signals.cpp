// Signal handlers and the wake-up pipe of the terminal console.
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace platform::terminal {

// The handlers only leave marks, here and as a byte in the pipe; State::wait and terminal_gone act
// on them later, in normal code. Nothing here clears hang_up_seen, so after one hang-up signal
// terminal_gone polls standard input at each call.
volatile std::sig_atomic_t hang_up_seen = 0;
volatile std::sig_atomic_t resize_seen = 0;

namespace {

volatile std::sig_atomic_t crash_reset_armed = 0;
volatile std::sig_atomic_t wake_fd = -1;
// What the crash handler writes to put the terminal back.
char reset_bytes[256];
std::size_t reset_length = 0;
struct termios crash_shell_modes;

void wake() {
  const int fd = wake_fd;
  if (fd >= 0) {
    const char byte = 0;
    // The pipe does not block, so a full one refuses the byte; nothing is lost, as the bytes
    // already in it end the poll.
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
}

extern "C" void on_stop_signal(int signal) {
  // The interrupted code may be about to read errno, which the write can change.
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
  if (crash_reset_armed != 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, reset_bytes, reset_length);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &crash_shell_modes);
  }
  // The signal is blocked while its own handler runs, so this one stays pending and strikes on
  // return.
  std::raise(signal);
}

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

}  // namespace

WakePipe::WakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_end = fds[0];
    write_end = fds[1];
  }
}

WakePipe::~WakePipe() {
  if (read_end >= 0) ::close(read_end);
  if (write_end >= 0) ::close(write_end);
}

void WakePipe::drain() const {
  char bytes[64];
  // Ends when the empty pipe answers with an error instead of blocking.
  while (::read(read_end, bytes, sizeof bytes) > 0) {
  }
}

void SignalActions::install(const WakePipe& wake) {
  // Set before the handlers, so the first signal already finds the pipe.
  wake_fd = wake.write_end;
  auto set = [this](int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction old {};
    ::sigaction(signal, &action, &old);
    old_.emplace_back(signal, old);
  };
  // Without SA_RESTART an interrupted read or write can fail with EINTR, which take_keys and
  // write_all answer by trying again.
  for (const int signal : kStopSignals) set(signal, on_stop_signal, 0);
  for (const int signal : kCrashSignals) set(signal, on_crash_signal, SA_RESETHAND);
  set(SIGWINCH, on_resize_signal, 0);
  set(SIGPIPE, SIG_IGN, 0);
}

void SignalActions::restore() {
  for (auto it = old_.rbegin(); it != old_.rend(); ++it)
    ::sigaction(it->first, &it->second, nullptr);
  old_.clear();
  wake_fd = -1;
}

void arm_crash_reset(std::string_view bytes, const struct termios& shell_modes) {
  // Disarmed during the copy, as this is called again whenever the window title is taken or given
  // back.
  crash_reset_armed = 0;
  reset_length = std::min(bytes.size(), sizeof reset_bytes);
  std::memcpy(reset_bytes, bytes.data(), reset_length);
  crash_shell_modes = shell_modes;
  crash_reset_armed = 1;
}

void disarm_crash_reset() { crash_reset_armed = 0; }

}  // namespace platform::terminal

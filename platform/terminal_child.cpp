// Child programs on the terminal console: the terminal is handed to the child while it runs and
// taken back, redrawn whole, when it ends.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/terminal_state.h"

namespace platform {

namespace {

// Runs the program and waits for it. The child's exec errno comes back on a pipe that closes
// unread when the exec succeeds. Between fork and exec the child only makes async-signal-safe
// calls: everything it needs is built before the fork.
ChildResult spawn_and_wait(const std::string& path) {
  ChildResult result;
  std::string program = path;
  char* const argv[] = {program.data(), nullptr};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
    ::execv(argv[0], argv);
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
  return result;
}

}  // namespace

ChildResult TerminalConsole::run_child(const std::string& path) {
  State& s = *state_;
  const bool hand_over = s.can_draw();
  if (hand_over) {
    ::def_prog_mode();
    ::endwin();
  }
  s.in_child = true;
  const ChildResult result = spawn_and_wait(path);
  s.in_child = false;
  if (hand_over) {
    ::reset_prog_mode();
    s.cursor_visible = -1;
    s.update_size(true);  // the child may have left anything on the terminal: redraw it all
  }
  return result;
}

}  // namespace platform

// Child programs on the terminal console. The terminal goes to the child in the shell's line
// settings but stays on the alternate screen, and a child of ours is told so (it neither enters
// nor leaves that screen): the shell's screen never shows between the two programs. When the
// child ends, the screen is taken back and redrawn whole.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_message.h"
#include "platform/terminal_state.h"

extern char** environ;

namespace platform {

namespace {

// Runs the program and waits for it. The child's exec errno comes back on a pipe that closes
// unread when the exec succeeds; a second pipe, whose writing end the child keeps across the exec,
// brings back the text of a fatal error. Between fork and exec the child makes only
// async-signal-safe calls: its arguments and environment are built before the fork.
ChildResult spawn_and_wait(const std::string& path, bool screen_held,
                           const std::string& keys_ahead) {
  ChildResult result;
  int fds[2];
  int error_fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.error = errno;
    return result;
  }
  if (::pipe2(error_fds, O_CLOEXEC) != 0) {
    result.error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return result;
  }
  // Read only after the child has ended: a grandchild that kept the pipe must not hold us up.
  ::fcntl(error_fds[0], F_SETFL, O_NONBLOCK);

  std::string program = path;
  char* const argv[] = {program.data(), nullptr};
  const std::string held = std::string(terminal::screen_held_variable()) + "=";
  const std::string ahead = std::string(terminal::keys_ahead_variable()) + "=";
  const std::string error_pipe = std::string(error_pipe_variable()) + "=";
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with(held) && !entry.starts_with(ahead) && !entry.starts_with(error_pipe))
      env_strings.emplace_back(entry);
  }
  if (screen_held) env_strings.push_back(held + "1");
  if (!keys_ahead.empty()) env_strings.push_back(ahead + keys_ahead);
  env_strings.push_back(error_pipe + std::to_string(error_fds[1]));
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::close(error_fds[0]);
    ::fcntl(error_fds[1], F_SETFD, 0);  // kept across the exec, unlike every other descriptor
    ::signal(SIGPIPE, SIG_DFL);         // an ignored signal would stay ignored across exec
    ::execve(argv[0], argv, envp.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(fds[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(fds[1]);
  ::close(error_fds[1]);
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
      result.error_message = read_error_pipe(error_fds[0]);
    }
  }
  ::close(fds[0]);
  ::close(error_fds[0]);
  return result;
}

}  // namespace

ChildResult TerminalConsole::run_child(const std::string& path) {
  State& s = *state_;
  const bool hand_over = s.can_draw();
  // Keys read with the one that chose the child but not used were typed ahead for the child.
  std::string keys_ahead;
  if (hand_over) {
    keys_ahead = terminal::keys_ahead_text(s.keys);
    s.keys.clear();
    s.leave_program_modes(false);
  }
  s.in_child = true;
  // Told even on a terminal without an alternate screen: the child then leaves its last screen as
  // it is (no line for a shell's prompt), since this program draws over it at once.
  const ChildResult result = spawn_and_wait(path, hand_over, keys_ahead);
  s.in_child = false;
  if (hand_over) {
    // A child that is not ours may have left the alternate screen: enter it again (a terminal
    // already there just clears it), unless our own parent holds it.
    s.enter_program_modes(!s.screen_held);
    s.update_size(true);  // the child may have left anything on the terminal: redraw it all
  }
  return result;
}

}  // namespace platform

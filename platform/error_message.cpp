// The hand-over of a fatal error's text from a child to the menu, both ends: the child writes into
// the descriptor its environment names, the parent reads what came once the child has ended.
#include "platform/error_message.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/platform.h"

namespace platform {

const char* error_pipe_variable() { return "ORQ_ERROR_FD"; }

void Console::leave_error_message(std::string_view text) {
  const char* named = std::getenv(error_pipe_variable());
  if (named == nullptr) return;  // not started by the menu: nobody to tell
  // The variable is outside input: only a whole number naming a pipe is written to.
  const char* end = named + std::strlen(named);
  int fd = -1;
  const auto [at, error] = std::from_chars(named, end, fd);
  if (error != std::errc{} || at != end || fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return;
  // Far below a pipe's capacity, so the write cannot wait on a parent that reads only after the
  // end.
  text = text.substr(0, kMostErrorBytes);
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string read_error_pipe(int fd) {
  std::string text;
  char buffer[kMostErrorBytes];
  while (text.size() < kMostErrorBytes) {
    const ssize_t n = ::read(fd, buffer, kMostErrorBytes - text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace platform

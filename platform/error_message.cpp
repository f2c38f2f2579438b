// The hand-over of a fatal error's text from a child to the menu: a small file in the current
// folder, which both share. The child writes it on its way out; the menu reads and removes it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr const char* kErrorFile = "orq_error.txt";
constexpr std::size_t kMostBytes = 512;  // one error line and then some; the rest is not read

}  // namespace

void Console::leave_error_message(std::string_view text) {
  // Already on the way out: a folder that cannot take the file loses only the hand-over. Whatever
  // else lies there (a FIFO, a device, a link) is neither waited on nor written through.
  const int fd =
      ::open(kErrorFile, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return;
  }
  text = text.substr(0, kMostBytes);
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string Console::take_error_message() {
  // Whatever lies there is untrusted: only a regular file, only its first bytes.
  const int fd = ::open(kErrorFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[kMostBytes];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) text.assign(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  ::unlink(kErrorFile);
  return text;
}

}  // namespace platform

// Following only the caller's own links, the temporary names, and the words for an entry in the
// way.
#include "platform/folder_entries.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform::entries {

namespace {

constexpr int kMostHops = 40;  // as the kernel's own limit on links in a path

}  // namespace

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string owner_name(uid_t owner) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return printable(found->pw_name);
  return "user " + std::to_string(owner);
}

std::string printable(std::string_view name) {
  std::string out;
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string describe_entry(const struct stat& st) {
  const char* kind = S_ISLNK(st.st_mode)                          ? "a link"
                     : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                     : S_ISDIR(st.st_mode)                        ? "a folder"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                     : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                  : "a file";
  return std::string(kind) + " that belongs to " + owner_name(st.st_uid);
}

OwnTarget follow_own_links(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < kMostHops; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, {}};
    const std::string shown = printable(path);
    if (st.st_uid != ::geteuid())
      return {
          {},
          shown + " is a link that belongs to " + owner_name(st.st_uid) + ": it is not followed"};
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
      return {{}, shown + " is a link that cannot be read"};
    link.resize(static_cast<std::size_t>(n));
    const std::string next = link.front() == '/' || path.find('/') == std::string::npos
                                 ? link
                                 : folder_of(path) + "/" + link;
    // A link to nothing would create its target wherever it points: a file the student never
    // meant to make (a planted ~/.profile, say).
    struct stat there {};
    if (::lstat(next.c_str(), &there) != 0)
      return {{},
              shown + " is a link to no file (it belongs to " + owner_name(st.st_uid) +
                  "): it is not followed"};
    path = next;
  }
  return {{}, printable(name) + " leads through links that loop"};
}

std::string temporary_name(const std::string& file) {
  unsigned char noise[kSuffixLength];
  if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
    static std::uint64_t serial = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(::getpid()) << 32) ^
                      (++serial * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& c : noise) {
      c = static_cast<unsigned char>(x);
      x >>= 8;
    }
  }
  std::string name = file + ".";
  for (const unsigned char c : noise) name += kLetters[c % kLetters.size()];
  return name + std::string(kTemporaryEnd);
}

bool is_temporary_of(std::string_view entry, std::string_view file) {
  if (entry.size() != file.size() + 1 + kSuffixLength + kTemporaryEnd.size() ||
      !entry.starts_with(file) || entry[file.size()] != '.' || !entry.ends_with(kTemporaryEnd))
    return false;
  return entry.substr(file.size() + 1, kSuffixLength).find_first_not_of(kLetters) ==
         std::string_view::npos;
}

bool no_room_for_new_file(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

int regular_only(int fd) {
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

int open_regular(const char* path, int flags, mode_t mode) {
  return regular_only(::open(path, flags | kOpenQuietly, mode));
}

}  // namespace platform::entries

// A folder the report reads from, opened once: its files are opened relative to it, so that a
// student who renames or relinks the folder's path meanwhile changes nothing, and in a student's
// folder a link leads nowhere outside that folder.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

namespace class_report {

// An open descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

struct FileRead {
  std::optional<std::string> text;  // as a text-mode read gives it
  std::string error;                // else why not: "missing", "not a regular file", ...
};

enum class Links {
  kFollow,      // the course folder: the teacher's own
  kStayInside,  // a student's folder: a link is followed only while it stays inside the folder
};

class Folder {
 public:
  // Opens the folder. A link naming a student's folder is followed only when it is the caller's
  // or the owner's of the folder it stands in. `error` says why it could not be opened: "not a
  // folder", or the link's owner.
  Folder(const std::string& path, Links links);
  bool is_open() const { return fd_.valid(); }
  const std::string& error() const { return error_; }
  const struct stat& status() const { return status_; }

  // The file's text, at most `limit` characters; a longer file is "too large", or with `cut` its
  // first `limit` characters. Only a regular file is opened, and never blocks the open.
  FileRead read(const char* name, std::size_t limit, bool cut = false) const;
  // Whether the folder holds an entry of this name, of any kind.
  bool holds(const char* name) const;

 private:
  Descriptor fd_;
  Links links_;
  struct stat status_ {};
  std::string error_;
};

}  // namespace class_report

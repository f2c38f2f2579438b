// The crash-safe replacement of a file: temporary file, fsync, rename, fsync of the folder.
#include "platform/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const FileCalls kRealCalls = {real_open, ::write, ::fsync, ::close, ::rename};

// Closes through the call table unless the owner has closed it and checked the result itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) file_calls.close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return file_calls.close(fd);
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = file_calls.write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int fsync_retrying(int fd) {
  int r;
  do r = file_calls.fsync(fd);
  while (r != 0 && errno == EINTR);
  return r;
}

// Everything up to the rename; the file itself is untouched whatever fails here.
StoreResult write_temporary(const std::string& temporary, std::string_view bytes) {
  Descriptor fd(file_calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) return StoreResult::kCannotCreate;
  if (!write_all(fd.get(), bytes)) return StoreResult::kWriteFailed;
  if (fsync_retrying(fd.get()) != 0) return StoreResult::kWriteFailed;
  if (fd.close() != 0) return StoreResult::kWriteFailed;
  return StoreResult::kStored;
}

}  // namespace

FileCalls file_calls = kRealCalls;

void reset_file_calls() { file_calls = kRealCalls; }

StoreResult replace_file(const char* name, std::string_view bytes) {
  const std::string target = name;
  const std::string temporary = target + ".tmp";
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);

  const StoreResult written = write_temporary(temporary, bytes);
  if (written != StoreResult::kStored) {
    if (written == StoreResult::kWriteFailed) ::unlink(temporary.c_str());
    return written;
  }
  if (file_calls.rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return StoreResult::kWriteFailed;
  }
  // The rename is only durable once the folder is on disk. A file system that cannot flush a
  // folder (EINVAL) has nothing more to flush.
  Descriptor dir(file_calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir.valid()) return StoreResult::kWriteFailed;
  if (fsync_retrying(dir.get()) != 0 && errno != EINVAL) return StoreResult::kWriteFailed;
  return StoreResult::kStored;
}

}  // namespace platform

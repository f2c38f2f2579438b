// Opening course files safely, the crash-safe replacement of a file (a temporary file of its own,
// fsync, rename, fsync of the folder, with an in-place rewrite where no temporary file can be had),
// and the writers' lock.
#include "platform/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

const FileCalls kRealCalls = {real_open, ::write,  ::fsync,  ::close,
                              ::rename,  ::fchmod, ::fchown, ::ftruncate};

// Closes through the call table unless the owner has closed it and checked the result itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) file_calls.close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd) {
    if (fd_ >= 0) file_calls.close(fd_);
    fd_ = fd;
  }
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
    if (n == 0) errno = ENOSPC;  // a write that takes nothing makes no progress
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

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The errors that say this folder or disk will not take a new file, while the old file, whose
// blocks already exist, may still take the bytes.
bool no_room_for_new_file(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// A temporary file is named "<file>.<six of these>.tmp".
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kTemporaryEnd = ".tmp";

// Six characters that no other save is likely to pick; O_EXCL settles the rest.
std::string unique_suffix() {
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
  std::string s;
  for (const unsigned char c : noise) s += kLetters[c % (sizeof kLetters - 1)];
  return s;
}

// The permissions that the new file takes over from the old one, and the owner and group as far as
// the caller may set them. A group that cannot be kept gets no more than others had.
bool carry_over(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 0777;
  if (file_calls.fchown(fd, old.st_uid, old.st_gid) != 0 &&
      file_calls.fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
    mode = (mode & ~static_cast<mode_t>(070)) | (mode & 070 & ((mode & 07) << 3));
  return file_calls.fchmod(fd, mode) == 0;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0644 & ~mask;
}

// Opens without blocking (a FIFO or a device in a file's place would block) and keeps only a
// regular file: -1 with errno EINVAL for anything else. The descriptor is left non-blocking.
// Reading goes through file_calls, so that tests can make a course file slow or missing.
int open_regular(const char* path, int flags, mode_t mode, bool through_file_calls = false) {
  flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd =
      through_file_calls ? file_calls.open(path, flags, mode) : ::open(path, flags, mode);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

enum class TempResult { kRenamed, kNoRoom, kCannotCreate, kWriteFailed };

// Everything up to and including the rename; the file itself is untouched whatever fails before.
TempResult write_through_temporary(const std::string& target, const struct stat* old,
                                   std::string_view bytes) {
  const std::string stem = target + ".";
  std::string temporary;
  Descriptor fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temporary = stem + unique_suffix() + std::string(kTemporaryEnd);
    // O_EXCL with O_NOFOLLOW: nothing that already has this name (a link, a folder, someone
    // else's file) is opened or written through.
    fd.reset(file_calls.open(temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) break;
  }
  if (!fd.valid())
    return no_room_for_new_file(errno) ? TempResult::kNoRoom : TempResult::kCannotCreate;

  TempResult failed = TempResult::kWriteFailed;
  const bool permissions = old != nullptr ? carry_over(fd.get(), *old)
                                          : file_calls.fchmod(fd.get(), new_file_mode()) == 0;
  if (permissions) {
    if (write_all(fd.get(), bytes) && fsync_retrying(fd.get()) == 0) {
      if (fd.close() == 0) {
        if (file_calls.rename(temporary.c_str(), target.c_str()) == 0) return TempResult::kRenamed;
        // A sticky folder lets the caller make files but not replace another user's.
        if (errno == EPERM || errno == EACCES) failed = TempResult::kNoRoom;
      }
    } else if (errno == ENOSPC || errno == EDQUOT) {
      failed = TempResult::kNoRoom;
    }
  }
  fd.reset(-1);
  ::unlink(temporary.c_str());
  return failed;
}

// The file rewritten where it stands, for a folder or a disk that will not take a new file. The
// record is far smaller than a block, so it goes into the block the file already has. This gives up
// the all-or-nothing rename: a crash or power loss in the middle of these few calls can leave a
// torn record. That window is one small write long, where refusing the save would end the test and
// lose every answer given since the last save, each time.
StoreResult rewrite_in_place(Descriptor& fd, std::string_view bytes) {
  if (!write_all(fd.get(), bytes)) return StoreResult::kWriteFailed;
  if (file_calls.ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0)
    return StoreResult::kWriteFailed;
  if (fsync_retrying(fd.get()) != 0) return StoreResult::kWriteFailed;
  if (fd.close() != 0) return StoreResult::kWriteFailed;
  return StoreResult::kStored;
}

}  // namespace

FileCalls file_calls = kRealCalls;

void reset_file_calls() { file_calls = kRealCalls; }

std::string link_target(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' || path.find('/') == std::string::npos
               ? link
               : folder_of(path) + "/" + link;
  }
  return {};
}

StoreResult replace_file(const char* name, std::string_view bytes, ReplaceMode mode) {
  const std::string target = mode == ReplaceMode::kFollowLinks ? link_target(name) : name;
  if (target.empty()) return StoreResult::kCannotCreate;

  Descriptor existing;
  struct stat old {};
  bool has_old = false;
  if (mode == ReplaceMode::kFollowLinks) {
    // The old file, if any, opened for writing without changing it: this asks the system whether
    // the caller may write it, and it is the way in for the in-place rewrite.
    existing.reset(file_calls.open(target.c_str(),
                                   O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
    if (existing.valid()) {
      if (::fstat(existing.get(), &old) != 0 || !S_ISREG(old.st_mode))
        return StoreResult::kCannotCreate;
      ::fcntl(existing.get(), F_SETFL, 0);
      has_old = true;
    } else if (errno != ENOENT) {
      return StoreResult::kCannotCreate;
    }
  } else {
    // Only looked at, never opened: the rename replaces the name itself, whatever it leads to.
    if (::lstat(target.c_str(), &old) == 0) {
      if (!S_ISREG(old.st_mode)) return StoreResult::kCannotCreate;
      has_old = true;
    } else if (errno != ENOENT) {
      return StoreResult::kCannotCreate;
    }
  }

  switch (write_through_temporary(target, has_old ? &old : nullptr, bytes)) {
    case TempResult::kRenamed: break;
    case TempResult::kNoRoom:
      if (!existing.valid()) return StoreResult::kCannotCreate;
      return rewrite_in_place(existing, bytes);
    case TempResult::kCannotCreate: return StoreResult::kCannotCreate;
    case TempResult::kWriteFailed: return StoreResult::kWriteFailed;
  }
  // The new record is in place: the save has succeeded. Flushing the folder makes the rename
  // durable against a power loss; where that cannot be done the record is still there.
  Descriptor dir(file_calls.open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.valid()) fsync_retrying(dir.get());
  return StoreResult::kStored;
}

int open_regular_for_reading(const char* name) {
  const int fd = open_regular(name, O_RDONLY, 0, true);
  if (fd >= 0) ::fcntl(fd, F_SETFL, 0);
  return fd;
}

InputFile open_regular_stream(const char* name) {
  const int fd = open_regular_for_reading(name);
  if (fd < 0) return nullptr;
  InputFile file(::fdopen(fd, "rb"));
  if (!file) ::close(fd);
  return file;
}

namespace {
int lock_fd = -1;

// A save takes well under a second; a temporary file this much older is a killed save's.
constexpr time_t kStaleSeconds = 60;

bool is_temporary_of(std::string_view entry, std::string_view file) {
  if (entry.size() != file.size() + 1 + kSuffixLength + kTemporaryEnd.size() ||
      !entry.starts_with(file) || entry[file.size()] != '.' || !entry.ends_with(kTemporaryEnd))
    return false;
  const std::string_view suffix = entry.substr(file.size() + 1, kSuffixLength);
  return suffix.find_first_not_of(std::string_view(kLetters, sizeof kLetters - 1)) ==
         std::string_view::npos;
}

bool is_stale_own_temporary(int dir, const char* entry) {
  struct stat st {};
  timespec now{};
  if (::fstatat(dir, entry, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid() || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
    return false;
  return now.tv_sec - st.st_mtim.tv_sec > kStaleSeconds;
}

// Pre: the writers' lock of target is held, so no program of the course is saving it. A killed
// save leaves its temporary file behind, and every kill would add one. Names are taken and looked
// at without following links; unlinkat removes the name itself, never what it leads to.
void remove_stale_temporaries(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
  const int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(dir), ::closedir);
  if (!listing) {
    ::close(dir);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(listing.get()))
    if (is_temporary_of(e->d_name, file) && is_stale_own_temporary(dir, e->d_name))
      stale.emplace_back(e->d_name);
  for (const std::string& entry : stale)
    if (is_stale_own_temporary(dir, entry.c_str())) ::unlinkat(dir, entry.c_str(), 0);
}

int open_lock_file(const char* path, int flags, mode_t mode) {
  return open_regular(path, flags | O_NOFOLLOW, mode);
}
}  // namespace

LockResult lock_beside(const char* name) {
  if (lock_fd >= 0) return LockResult::kHeld;
  const std::string target = link_target(name);
  if (target.empty()) return LockResult::kRefused;
  const std::string lock_name = target + ".lock";

  // Read and write where allowed (a network file system locks only what it may write); reading is
  // enough for a local lock.
  const auto open_existing = [](const std::string& path) {
    const int fd = open_lock_file(path.c_str(), O_RDWR, 0);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
    return open_lock_file(path.c_str(), O_RDONLY, 0);
  };
  int fd = open_existing(lock_name);
  if (fd < 0 && errno == ENOENT) {
    // Whoever may write the score file may write its lock file.
    struct stat score {};
    const mode_t mode = ::stat(target.c_str(), &score) == 0 ? (score.st_mode & 0666) | 0444 : 0644;
    fd = open_lock_file(lock_name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      ::fchmod(fd, mode);  // whatever the umask
    } else if (errno == EEXIST) {
      fd = open_existing(lock_name);
    } else if (no_room_for_new_file(errno)) {
      fd = open_existing(target);
      if (fd < 0 && errno == ENOENT) return LockResult::kNoLock;
    }
  }
  if (fd < 0) {
    struct stat st {};
    const bool something_else = ::lstat(lock_name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    return something_else ? LockResult::kRefused : LockResult::kNoLock;
  }

  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? LockResult::kBusy : LockResult::kNoLock;
  }
  lock_fd = fd;
  remove_stale_temporaries(target);
  return LockResult::kHeld;
}

void unlock_beside() {
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
}

}  // namespace platform

// Opening course files safely, and the crash-safe replacement of a file (a temporary file of its
// own, fsync, rename, fsync of the folder, with an in-place rewrite where no temporary file can be
// had).
#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/folder_entries.h"

namespace platform {

namespace {

using entries::folder_of;

int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int real_start_writeout(int fd) { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

const FileCalls kRealCalls = {real_open, ::write,  ::fsync,     ::close, ::rename,
                              ::fchmod,  ::fchown, ::ftruncate, ::flock, real_start_writeout};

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

enum class TempResult { kWritten, kNoRoom, kCannotCreate, kWriteFailed };

// A temporary file beside a target: written, then flushed and closed, then renamed. Removed unless
// the rename took it.
struct Temporary {
  std::string name;
  Descriptor fd;
  bool renamed = false;
  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() { remove(); }
  void remove() {
    if (!name.empty() && !renamed) ::unlink(name.c_str());
    name.clear();
  }
};

// The bytes in a new temporary file beside target, with the old file's permissions (or the usual
// ones for a new file), left open for flush_temporary. The target itself is untouched whatever
// happens here.
TempResult write_temporary(const std::string& target, const struct stat* old,
                           std::string_view bytes, Temporary& temporary) {
  for (int attempt = 0; attempt < 100 && !temporary.fd.valid(); ++attempt) {
    temporary.name = entries::temporary_name(target);
    // O_EXCL with O_NOFOLLOW: nothing that already has this name (a link, a folder, someone
    // else's file) is opened or written through.
    temporary.fd.reset(file_calls.open(temporary.name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!temporary.fd.valid() && errno != EEXIST) break;
  }
  if (!temporary.fd.valid()) {
    temporary.name.clear();  // not ours
    return entries::no_room_for_new_file(errno) ? TempResult::kNoRoom : TempResult::kCannotCreate;
  }
  const int fd = temporary.fd.get();
  const bool permissions =
      old != nullptr ? carry_over(fd, *old) : file_calls.fchmod(fd, new_file_mode()) == 0;
  if (!permissions) return TempResult::kWriteFailed;
  if (!write_all(fd, bytes))
    return errno == ENOSPC || errno == EDQUOT ? TempResult::kNoRoom : TempResult::kWriteFailed;
  return TempResult::kWritten;
}

// The temporary file's bytes on disk before its name may replace the file.
TempResult flush_temporary(Temporary& temporary) {
  if (fsync_retrying(temporary.fd.get()) != 0)
    return errno == ENOSPC || errno == EDQUOT ? TempResult::kNoRoom : TempResult::kWriteFailed;
  return temporary.fd.close() == 0 ? TempResult::kWritten : TempResult::kWriteFailed;
}

TempResult rename_into_place(Temporary& temporary, const std::string& target) {
  if (file_calls.rename(temporary.name.c_str(), target.c_str()) == 0) {
    temporary.renamed = true;
    return TempResult::kWritten;
  }
  // A sticky folder lets the caller make files but not replace another user's.
  return errno == EPERM || errno == EACCES ? TempResult::kNoRoom : TempResult::kWriteFailed;
}

// A renamed file is in place: flushing its folder makes the rename durable against a power loss;
// where that cannot be done the file is still there.
void flush_folder(const std::string& folder) {
  Descriptor dir(file_calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.valid()) fsync_retrying(dir.get());
}

// The bytes of the file that the name and the open descriptor both lead to, for putting it back;
// false when they cannot be read.
bool read_back(const std::string& name, const struct stat& old, std::string& bytes) {
  constexpr off_t kMostBytes = 1 << 20;  // far more than a record; no copy of an odd large file
  Descriptor fd(entries::open_regular(name.c_str(), O_RDONLY | O_NOFOLLOW, 0));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_dev != old.st_dev ||
      st.st_ino != old.st_ino || st.st_size > kMostBytes)
    return false;
  bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The bytes written over the file from its start and the file cut to their length.
bool write_over(int fd, std::string_view bytes) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && write_all(fd, bytes) &&
         file_calls.ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync_retrying(fd) == 0;
}

// The file rewritten where it stands, for a folder or a disk that will not take a new file. The
// record is far smaller than a block, so it goes into the block the file already has. This gives up
// the all-or-nothing rename: a crash or power loss in the middle of these few calls can leave a
// torn record. That window is one small write long, where refusing the save would end the test and
// lose every answer given since the last save, each time. A step that fails puts the old bytes
// back, so that an error leaves the old record.
StoreResult rewrite_in_place(Descriptor& fd, const std::string& name, const struct stat& old,
                             std::string_view bytes) {
  std::string old_bytes;
  const bool can_restore = read_back(name, old, old_bytes);
  if (!write_over(fd.get(), bytes)) {
    if (can_restore) write_over(fd.get(), old_bytes);
    return StoreResult::kWriteFailed;
  }
  if (fd.close() != 0) return StoreResult::kWriteFailed;
  return StoreResult::kStored;
}

// The old file at a name that a save replaces, looked at without following a link: a regular
// file, nothing yet (has_old false), or a refusal.
bool look_at_old(const std::string& target, struct stat& old, bool& has_old) {
  has_old = false;
  if (::lstat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return false;
    has_old = true;
    return true;
  }
  return errno == ENOENT;
}

}  // namespace

FileCalls file_calls = kRealCalls;

void reset_file_calls() { file_calls = kRealCalls; }

std::string foreign_link(const char* name) { return entries::follow_own_links(name).refusal; }

StoreResult replace_file(const char* name, std::string_view bytes, ReplaceMode mode,
                         std::string* why) {
  std::string target = name;
  Descriptor existing;
  struct stat old {};
  bool has_old = false;
  if (mode == ReplaceMode::kFollowOwnLinks) {
    entries::OwnTarget own = entries::follow_own_links(name);
    if (own.path.empty()) {
      if (why != nullptr) *why = own.refusal;
      return StoreResult::kCannotCreate;
    }
    target = own.path;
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
  } else if (!look_at_old(target, old, has_old)) {
    // Only looked at, never opened: the rename replaces the name itself, whatever it leads to.
    return StoreResult::kCannotCreate;
  }

  Temporary temporary;
  TempResult result = write_temporary(target, has_old ? &old : nullptr, bytes, temporary);
  if (result == TempResult::kWritten) result = flush_temporary(temporary);
  if (result == TempResult::kWritten) result = rename_into_place(temporary, target);
  switch (result) {
    case TempResult::kWritten: break;
    case TempResult::kNoRoom:
      if (!existing.valid()) return StoreResult::kCannotCreate;
      temporary.remove();  // its blocks back first, on a full disk
      return rewrite_in_place(existing, target, old, bytes);
    case TempResult::kCannotCreate: return StoreResult::kCannotCreate;
    case TempResult::kWriteFailed: return StoreResult::kWriteFailed;
  }
  // The new record is in place: the save has succeeded.
  flush_folder(folder_of(target));
  return StoreResult::kStored;
}

StoreResult replace_files(const std::vector<FileToStore>& files, std::string* failed) {
  const auto refused = [&](std::size_t i, TempResult result) {
    if (failed != nullptr) *failed = files[i].name;
    return result == TempResult::kWriteFailed ? StoreResult::kWriteFailed
                                              : StoreResult::kCannotCreate;
  };
  std::vector<Temporary> temporaries(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    struct stat old {};
    bool has_old = false;
    if (!look_at_old(files[i].name, old, has_old)) return refused(i, TempResult::kCannotCreate);
    const TempResult result =
        write_temporary(files[i].name, has_old ? &old : nullptr, files[i].bytes, temporaries[i]);
    if (result != TempResult::kWritten) return refused(i, result);
  }
  // Flushed only once all are written: the file system then writes them out together, where a
  // flush after each write would cost a journal commit each. Each file's write-out is started
  // first, so that the flushes find every file's data on its way instead of sending it one file
  // at a time (a file system that cannot start it still does all in the flush).
  for (const Temporary& temporary : temporaries) file_calls.start_writeout(temporary.fd.get());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TempResult result = flush_temporary(temporaries[i]);
    if (result != TempResult::kWritten) return refused(i, result);
  }
  // Every file is on disk under its temporary name; the renames are cheap and come together.
  std::set<std::string> folders;
  StoreResult result = StoreResult::kStored;
  for (std::size_t i = 0; i < files.size() && result == StoreResult::kStored; ++i) {
    if (rename_into_place(temporaries[i], files[i].name) == TempResult::kWritten)
      folders.insert(folder_of(files[i].name));
    else
      result = refused(i, TempResult::kWriteFailed);
  }
  for (const std::string& folder : folders) flush_folder(folder);
  return result;
}

int open_regular_for_reading(const char* name) {
  // Through file_calls, so that tests can make a course file slow or missing.
  const int fd = entries::regular_only(file_calls.open(name, O_RDONLY | entries::kOpenQuietly, 0));
  if (fd < 0) return -1;
  ::fcntl(fd, F_SETFL, 0);
  return fd;
}

InputFile open_regular_stream(const char* name) {
  const int fd = open_regular_for_reading(name);
  if (fd < 0) return nullptr;
  InputFile file(::fdopen(fd, "rb"));
  if (!file) ::close(fd);
  return file;
}

}  // namespace platform

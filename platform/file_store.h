// The files of the course as the programs open them. Reading takes only a regular file and never
// blocks in the open (a FIFO or a device in a file's place is refused). Writing replaces a file
// whole, so that a failure or a kill at any moment leaves either the old content or the new one:
// the bytes go to a temporary file of a unique name beside the file, which is flushed to disk and
// renamed over it. A lock file beside the score file keeps a second writing program out.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The system calls the replacement makes, one entry each, so that tests can make any of them fail.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*ftruncate)(int fd, off_t length);
};
extern FileCalls file_calls;
void reset_file_calls();  // back to the real calls

enum class StoreResult {
  kStored,
  // Nothing changed: the file may not be written (its permissions, a read-only file system), is
  // not a regular file, or neither a temporary file nor the file itself could take the bytes.
  kCannotCreate,
  kWriteFailed,  // a later step failed; the temporary file is removed
};

// How a replacement treats the name it is given and the file that stands there.
enum class ReplaceMode {
  // The score file. A symbolic link is followed: its target is replaced. A file that the caller
  // may not write is refused (a teacher freezes a record that way). Where the folder or the disk
  // takes no new file (no right to write the folder, a full disk or quota, a sticky folder), the
  // old file is rewritten in place instead.
  kFollowLinks,
  // A file that the caller generates in a folder of its own (the course tool's output). The name
  // itself is replaced and nothing is written through it: a link there is refused, and one planted
  // during the save is replaced by the rename, never followed. The folder's permissions decide, as
  // for any rename, so a read-only file is replaced (and stays read-only). There is no in-place
  // rewrite: a failure leaves the old file whole.
  kInOwnFolder,
};

// Pre: name is a file name, optionally with a folder in front. The new file keeps the old one's
// permissions and, where the caller may set them, its owner and group. Once the new file has been
// renamed into place the save has succeeded.
StoreResult replace_file(const char* name, std::string_view bytes,
                         ReplaceMode mode = ReplaceMode::kFollowLinks);

// Where a name finally leads once symbolic links are followed (the name itself when it is not a
// link or leads nowhere yet); empty when the links loop.
std::string link_target(const std::string& name);

// Opens a regular file for reading, without blocking on whatever else may stand in its place.
// Returns a blocking descriptor, or -1 (errno set; EINVAL for a file that is not regular).
int open_regular_for_reading(const char* name);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;
// The same file as a binary stdio stream; null when it cannot be opened.
InputFile open_regular_stream(const char* name);

enum class LockResult {
  kHeld,     // this process holds the lock until it ends
  kBusy,     // another process holds it
  kNoLock,   // no lock can be had here (nothing to lock, or the file system has no locks)
  kRefused,  // something other than a regular file stands where the lock file should be
};

// Takes the advisory lock that keeps two writers of the file apart: flock on "<file>.lock" beside
// the file the name leads to, taken for the life of the process (the kernel drops it when the
// process ends, so a crash leaves nothing stale). Where no lock file can be made (a folder the
// caller may not write), the file itself is locked: no writer can replace it there either.
// A second call while the lock is held returns kHeld. Once the lock is taken, the temporary files
// that killed saves of this file left beside it are removed: only the caller's own regular files of
// the temporary name's exact pattern, untouched for over a minute (no save is that long).
LockResult lock_beside(const char* name);
void unlock_beside();

}  // namespace platform

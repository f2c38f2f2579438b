// The files of the course as the programs open them. Reading takes only a regular file and never
// blocks in the open (a FIFO or a device in a file's place is refused). Writing replaces a file
// whole, so that a failure or a kill at any moment leaves either the old content or the new one:
// the bytes go to a temporary file of a unique name beside the file, which is flushed to disk and
// renamed over it. The writers' lock is platform/file_lock.h.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system calls the replacement and the writers' lock make, one entry each, so that tests can
// make any of them fail.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*ftruncate)(int fd, off_t length);
  int (*flock)(int fd, int operation);  // the writers' lock (file_lock.h)
  // Starts writing the file's data out without waiting for it (sync_file_range); a hint only.
  int (*start_writeout)(int fd);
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
  // The score file. A symbolic link is followed only when it is the caller's own and leads to a
  // file: its target is replaced. Another user's link, a link to no file and links that loop are
  // refused (kCannotCreate, with the reason), so that nobody who may write the folder can aim the
  // save at a file of the student's. A file that the caller may not write is refused (a teacher
  // freezes a record that way). Where the folder or the disk takes no new file (no right to write
  // the folder, a full disk or quota, a sticky folder), the old file is rewritten in place
  // instead, and put back as it was when the rewrite fails half-way.
  kFollowOwnLinks,
  // A file that the caller generates in a folder of its own (the course tool's output). The name
  // itself is replaced and nothing is written through it: a link there is refused, and one planted
  // during the save is replaced by the rename, never followed. The folder's permissions decide, as
  // for any rename, so a read-only file is replaced (and stays read-only). There is no in-place
  // rewrite: a failure leaves the old file whole.
  kInOwnFolder,
};

// Pre: name is a file name, optionally with a folder in front. The new file keeps the old one's
// permissions and, where the caller may set them, its owner and group. Once the new file has been
// renamed into place the save has succeeded. Where a name is refused for what stands there, why
// (if given) receives one line for the student that names the entry and its owner.
StoreResult replace_file(const char* name, std::string_view bytes,
                         ReplaceMode mode = ReplaceMode::kFollowOwnLinks,
                         std::string* why = nullptr);

// Why a file may not be read as the user's own: empty when the name is no link, or is a link of the
// user's own that leads to a file; else one line that names the link and its owner. A classmate's
// link would otherwise put their file's text on the student's screens as the student's work.
std::string foreign_link(const char* name);

// One file of a set that is replaced together.
struct FileToStore {
  std::string name;
  std::string_view bytes;
};
// Replaces a set of files as kInOwnFolder replaces one, with one flush of each folder for them
// all: every temporary file is written and flushed, then all are renamed, then the folders are
// flushed. A failure before the renames changes nothing; failed (if given) receives the name of the
// file that failed. A rename that fails leaves the files renamed before it new.
StoreResult replace_files(const std::vector<FileToStore>& files, std::string* failed = nullptr);

// Opens a regular file for reading, without blocking on whatever else may stand in its place.
// Returns a blocking descriptor, or -1 (errno set; EINVAL for a file that is not regular).
int open_regular_for_reading(const char* name);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;
// The same file as a binary stdio stream; null when it cannot be opened.
InputFile open_regular_stream(const char* name);

}  // namespace platform

// Replacing a file whole, so that a failure or a kill at any moment leaves either the old content
// or the new one: the bytes go to a temporary file in the same folder, which is flushed to disk and
// renamed over the file, and the folder is flushed after it.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace platform {

// The system calls the replacement makes, one entry each, so that tests can make any of them fail.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};
extern FileCalls file_calls;
void reset_file_calls();  // back to the real calls

enum class StoreResult {
  kStored,
  kCannotCreate,  // the temporary file could not be created; nothing changed
  kWriteFailed,   // a later step failed; the temporary file is removed
};

// Pre: name is a file name, optionally with a folder in front.
StoreResult replace_file(const char* name, std::string_view bytes);

}  // namespace platform

// The entries that the file layer meets in a folder that other users may write too: the score
// file's links, of which only the caller's own are followed, the temporary files' pattern, what may
// be opened, and the words that tell a student which entry stands in the way and whose it is. Used
// only inside the file layer.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::entries {

// The folder part of a path: "." for a bare name.
std::string folder_of(const std::string& path);
// The last part of a path.
std::string base_of(const std::string& path);

// Where a name leads when only the caller's own links are followed: a link of another user (the
// rule the kernel applies in sticky folders, applied everywhere), a link that leads to no file and
// links that loop are refused.
struct OwnTarget {
  std::string path;     // the name that is not a link; empty when refused
  std::string refusal;  // why not, one line that names the link and its owner
};
OwnTarget follow_own_links(const std::string& name);

// "fl_mate", or "user 1234" for an id that has no name here.
std::string owner_name(uid_t owner);
// The name as a terminal may show it: control bytes, DEL and bytes past 126 as \xNN.
std::string printable(std::string_view name);
// What an entry is and whose, for the student: "a link that belongs to fl_mate".
std::string describe_entry(const struct stat& st);

// A temporary file is named "<file>.<six of kLetters>.tmp".
inline constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t kSuffixLength = 6;
inline constexpr std::string_view kTemporaryEnd = ".tmp";
// A fresh temporary name beside the file; O_EXCL settles a clash.
std::string temporary_name(const std::string& file);
// Whether a folder entry has the temporary name pattern of file (both bare names).
bool is_temporary_of(std::string_view entry, std::string_view file);

// The errors that say this folder or disk will not take a new file, while the old file, whose
// blocks already exist, may still take the bytes.
bool no_room_for_new_file(int error);

// Opens without blocking (a FIFO or a device in a file's place would block) and keeps only a
// regular file: -1 with errno EINVAL for anything else. The descriptor is left non-blocking.
int open_regular(const char* path, int flags, mode_t mode);
// The flags every such open adds: no blocking, no controlling terminal, closed across exec.
inline constexpr int kOpenQuietly = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Keeps a descriptor that open_regular's rule would keep; closes any other (-1, errno EINVAL).
int regular_only(int fd);

}  // namespace platform::entries

// Taking the writers' lock: the lock file made or checked without following links, an entry of
// someone else's in its place removed, and the stale temporary files of killed saves cleared.
// Giving it back removes the lock file, so that a program leaves nothing but the file it writes.
#include "platform/file_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_store.h"
#include "platform/folder_entries.h"

namespace platform {

namespace {

// The lock held, and where its lock file's name is: the folder stays open so that the name is
// found again whatever the current folder is by then. No folder when the file itself is locked.
// A child forked meanwhile shares the descriptor but not the lock's ownership: only the process
// that took it removes the file.
struct Held {
  int fd = -1;
  int folder = -1;
  std::string entry;
  pid_t taker = 0;
};
Held held;

// Two programs of the student's that start together may each find the other's step half done.
constexpr int kAttempts = 8;
constexpr mode_t kLockMode = 0600;

// A save takes well under a second; a temporary file this much older is a killed save's.
constexpr time_t kStaleSeconds = 60;

void tell(std::string* why, std::string line) {
  if (why != nullptr) *why = std::move(line);
}

std::string system_reason(const std::string& name, int error) {
  return entries::printable(name) + ": " + std::strerror(error);
}

bool same_entry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a regular file of the caller's that nobody else may open can serve as the lock file: any
// other user who can open it can hold the lock.
bool is_own_lock_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
         (st.st_mode & 0600) == 0600;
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
  const std::string file = entries::base_of(target);
  const int dir = ::open(entries::folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(dir), ::closedir);
  if (!listing) {
    ::close(dir);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(listing.get()))
    if (entries::is_temporary_of(e->d_name, file) && is_stale_own_temporary(dir, e->d_name))
      stale.emplace_back(e->d_name);
  for (const std::string& entry : stale)
    if (is_stale_own_temporary(dir, entry.c_str())) ::unlinkat(dir, entry.c_str(), 0);
}

// Read and write where allowed (a network file system locks only what it may write); reading is
// enough for a local lock on a read-only file system.
int open_for_lock(const std::string& path) {
  const int fd = entries::open_regular(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
  if (fd >= 0 || (errno != EACCES && errno != EROFS)) return fd;
  return entries::open_regular(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
}

enum class Step { kLocked, kBusy, kAgain, kFailed };

// flock without waiting. kAgain when the name no longer leads to the file locked: the program that
// held it removed it on its way out (or replaced it), and the lock file now in its place, if any,
// is the one that counts. A lock file (removable) is kept with its folder, for unlock_beside.
Step take(int fd, const std::string& name, bool removable, std::string* why) {
  int r;
  do r = file_calls.flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Step::kBusy;
    tell(why, system_reason(name, error));
    return Step::kFailed;
  }
  const int folder = ::open(entries::folder_of(name).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::string entry = entries::base_of(name);
  struct stat locked {
  }, named{};
  if (folder < 0 || ::fstat(fd, &locked) != 0 ||
      ::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !same_entry(locked, named)) {
    if (folder >= 0) ::close(folder);
    ::close(fd);
    return Step::kAgain;
  }
  if (removable) {
    held = {fd, folder, entry, ::getpid()};
  } else {
    ::close(folder);
    held = {fd, -1, {}, ::getpid()};
  }
  return Step::kLocked;
}

// Where the folder takes no lock file, the file itself is locked.
LockResult lock_file_itself(const std::string& target, std::string* why) {
  const int fd = open_for_lock(target);
  if (fd < 0) {
    tell(why, system_reason(target + ".lock", errno == ENOENT ? EACCES : errno));
    return LockResult::kNoLock;
  }
  switch (take(fd, target, false, why)) {
    case Step::kLocked: return LockResult::kHeld;
    case Step::kBusy: return LockResult::kBusy;
    case Step::kAgain: tell(why, entries::printable(target) + " changed while it was locked");
    case Step::kFailed: break;
  }
  return LockResult::kNoLock;
}

// Removes what stands in the lock file's place, if it is still the entry that was looked at: a
// lock file that a program of the student's has made meanwhile is left alone.
bool remove_entry(const std::string& lock_name, const struct stat& seen) {
  struct stat now {};
  if (::lstat(lock_name.c_str(), &now) != 0) return errno == ENOENT;
  if (!same_entry(now, seen)) return true;  // look again
  const int r = S_ISDIR(now.st_mode) ? ::rmdir(lock_name.c_str()) : ::unlink(lock_name.c_str());
  return r == 0 || errno == ENOENT;
}

}  // namespace

LockResult lock_beside(const char* name, std::string* why) {
  if (held.fd >= 0) return LockResult::kHeld;
  const entries::OwnTarget own = entries::follow_own_links(name);
  if (own.path.empty()) {
    tell(why, own.refusal);
    return LockResult::kRefused;
  }
  const std::string& target = own.path;
  const std::string lock_name = target + ".lock";

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat st {};
    int fd = -1;
    if (::lstat(lock_name.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        tell(why, system_reason(lock_name, errno));
        return LockResult::kNoLock;
      }
      // The caller's alone from the start: O_EXCL never opens what another user put there.
      fd = ::open(lock_name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  kLockMode);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0 && entries::no_room_for_new_file(errno)) {
        const LockResult result = lock_file_itself(target, why);
        if (result == LockResult::kHeld) remove_stale_temporaries(target);
        return result;
      }
      if (fd < 0) {
        tell(why, system_reason(lock_name, errno));
        return LockResult::kNoLock;
      }
      ::fchmod(fd, kLockMode);  // a umask may have taken the caller's own rights
    } else if (is_own_lock_file(st)) {
      fd = open_for_lock(lock_name);
      if (fd < 0) continue;  // gone or changed since it was looked at
    } else {
      if (remove_entry(lock_name, st)) continue;
      tell(why, entries::printable(lock_name) + " is " + entries::describe_entry(st) +
                    ", and it cannot be removed: " + std::strerror(errno));
      return LockResult::kBlocked;
    }
    switch (take(fd, lock_name, true, why)) {
      case Step::kLocked: remove_stale_temporaries(target); return LockResult::kHeld;
      case Step::kBusy: return LockResult::kBusy;
      case Step::kAgain: continue;
      case Step::kFailed: return LockResult::kNoLock;
    }
  }
  tell(why, entries::printable(lock_name) + " keeps changing");
  return LockResult::kNoLock;
}

void unlock_beside() {
  if (held.fd < 0) return;
  // Removed while still held, and only while the name still leads to the very file held: a lock
  // file that another program has made in its place meanwhile is left to it. A program that
  // opened this one just before and gets the lock once it is let go finds the name gone, and
  // starts again.
  if (held.folder >= 0 && held.taker == ::getpid()) {
    struct stat locked {
    }, named{};
    if (::fstat(held.fd, &locked) == 0 &&
        ::fstatat(held.folder, held.entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_entry(locked, named))
      ::unlinkat(held.folder, held.entry.c_str(), 0);
  }
  if (held.folder >= 0) ::close(held.folder);
  ::close(held.fd);
  held = {};
}

}  // namespace platform

// The writers' lock of a file: an advisory lock on "<file>.lock" beside it that keeps a second
// writing program out. The lock file is the caller's alone, so that nobody else can hold the lock
// or switch it off.
#pragma once

#include <string>

namespace platform {

enum class LockResult {
  kHeld,     // this process holds the lock until it ends
  kBusy,     // another process of the caller's holds it
  kBlocked,  // an entry that is not the caller's lock file stands there and cannot be replaced
  kRefused,  // the file's name is refused (another user's link, a link to no file, links that loop)
  kNoLock,   // no lock can be had here (no file to lock, or the file system has no locks)
};

// Takes the lock until unlock_beside (each console's exit_program calls it, so a program holds it
// to its end; the kernel drops it when the process dies, so a crash leaves nothing that keeps the
// next writer out) beside the file that the name leads to through the caller's own links. The lock
// file is created without following a link, with mode 0600 whatever the file's own; an entry in
// its place that is not a regular file of the caller's with no rights for anyone else (another
// user's file, a link, a FIFO, a folder, a file the caller may not open) is removed where the
// folder allows it and the lock file made afresh. Once flock succeeds, the name must still lead to
// the file locked (its holder removes it when it lets go), else it starts again, a bounded number
// of times. Where no lock file can be made (a folder the caller may not write), the file itself is
// locked: no writer can replace it there either. A second call while the lock is held returns
// kHeld. Except for kHeld and kBusy, why (if given) receives one line for the student that names
// the entry in the way and its owner, or the system's reason.
//
// Once the lock is taken, the temporary files that killed saves of this file left beside it are
// removed: only the caller's own regular files of the temporary name's exact pattern, untouched
// for over a minute (no save is that long).
LockResult lock_beside(const char* name, std::string* why = nullptr);
// Lets the lock go and removes the lock file, if the name still leads to the file held: a program
// run alone leaves no file but the one it writes. The file itself, when it was what was locked,
// stays. Nothing when no lock is held.
void unlock_beside();

}  // namespace platform

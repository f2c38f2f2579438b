// The writers' lock on the score file: Test Mode, Tutorial Mode and Clear Score File hold it for as
// long as they run, so that two of them never work on one student's record at once. The readers
// (menu, Explanation Mode, Score & Analysis) take no lock: a save replaces the file in one step, so
// they always read a whole record.
#pragma once

namespace course {

// Takes the lock for the rest of the program's life. When another program of the course holds it,
// or an entry that cannot be replaced stands in the lock file's place, clears the screen, shows a
// framed notice in window 10 (what stops it and, for an entry, whose it is) until Space and ends
// the program with RESULT_EXIT, writing nothing. A score file name that is refused (another user's
// link, a link to no file) and a lock that cannot be had at all are fatal error 7 under
// "WRITE_SCORES" with a line that says why. Pre: the screen is started; window 10 is not open.
void take_score_lock();
// Gives the lock back (for tests: a program's lock otherwise lasts until it ends).
void release_score_lock();

}  // namespace course

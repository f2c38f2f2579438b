// The writers' lock on the score file: Test Mode, Tutorial Mode and Clear Score File hold it for as
// long as they run, so that two of them never work on one student's record at once. The readers
// (menu, Explanation Mode, Score & Analysis) take no lock: a save replaces the file in one step, so
// they always read a whole record.
#pragma once

namespace course {

// Takes the lock for the rest of the program's life. When another program of the course holds it,
// clears the screen, shows a framed notice in window 10 until Space and ends the program with
// RESULT_EXIT, writing nothing. Something other than a regular file in the lock file's place is
// fatal error 7 under "WRITE_SCORES". Pre: the screen is started; window 10 is not open.
void take_score_lock();
// Gives the lock back (for tests: a program's lock otherwise lasts until it ends).
void release_score_lock();

}  // namespace course

// Taking the writers' lock beside the score file, and the notice for a program that finds it taken.
#include "course/score_lock.h"

#include "course/results.h"
#include "course/score_file.h"
#include "platform/file_store.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace course {

namespace {

constexpr int kNoticeWindow = 10;

[[noreturn]] void show_in_use_notice() {
  using namespace winlib;
  clear_screen();
  make_window(kNoticeWindow, "", 9, 9, 15, 70, 1);
  window_open(kNoticeWindow, FRAME_DOUBLE);
  window_xy(kNoticeWindow, 1, 1);
  window_puts(kNoticeWindow, "The score file is in use by another program of the course.", 12);
  window_xy(kNoticeWindow, 3, 20);
  window_puts(kNoticeWindow, "<SPACE BAR> CONTINUE", 7);
  wait_for_keys({platform::kKeySpace});
  window_close(kNoticeWindow, 1);
  clear_screen();
  platform::exit_program(RESULT_EXIT);
}

}  // namespace

void take_score_lock() {
  switch (platform::lock_beside(kScoreFileName)) {
    case platform::LockResult::kHeld:
    case platform::LockResult::kNoLock:  // nothing to keep apart; the save reports its own errors
      return;
    case platform::LockResult::kBusy: show_in_use_notice();
    case platform::LockResult::kRefused: break;
  }
  winlib::fatal_error(winlib::ERR_OPEN, "WRITE_SCORES");
}

void release_score_lock() { platform::unlock_beside(); }

}  // namespace course

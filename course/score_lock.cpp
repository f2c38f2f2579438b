// Taking the writers' lock beside the score file, and the notice for a program that finds it taken.
#include "course/score_lock.h"

#include <string>
#include <vector>

#include "course/results.h"
#include "course/score_file.h"
#include "platform/file_lock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace course {

namespace {

constexpr int kNoticeWindow = 10;

// Lines in red from the window's first row, two apart when there is one; Space on the last row.
// The program then ends as an Esc would end it.
[[noreturn]] void show_notice(const std::vector<std::string>& lines) {
  using namespace winlib;
  clear_screen();
  make_window(kNoticeWindow, "", 9, 9, 15, 70, 1);
  window_open(kNoticeWindow, FRAME_DOUBLE);
  int row = lines.size() == 1 ? 1 : 0;
  for (const std::string& line : lines) {
    window_xy(kNoticeWindow, row++, 1);
    // Texts from the file layer name entries that others may have named: never markup.
    window_puts_plain(kNoticeWindow, line.c_str(), 12);
  }
  window_xy(kNoticeWindow, lines.size() == 1 ? 3 : 4, 20);
  window_puts(kNoticeWindow, "<SPACE BAR> CONTINUE", 7);
  wait_for_keys({platform::kKeySpace});
  window_close(kNoticeWindow, 1);
  clear_screen();
  platform::exit_program(RESULT_EXIT);
}

// The file layer's line "NAME is WHAT, and WHY" as the window's lines: the name, what it is, why
// it stays.
[[noreturn]] void show_blocked_notice(const std::string& why) {
  std::vector<std::string> lines = {"The score file's lock cannot be taken. In its place:"};
  const std::size_t is = why.find(" is ");
  const std::size_t comma = why.find(", and ", is == std::string::npos ? 0 : is);
  if (is == std::string::npos || comma == std::string::npos) {
    lines.push_back(why);
  } else {
    lines.push_back(why.substr(0, is));
    lines.push_back(why.substr(is + 4, comma - is - 4) + ",");
    lines.push_back(why.substr(comma + 2));
  }
  show_notice(lines);
}

}  // namespace

void take_score_lock() {
  std::string why;
  switch (platform::lock_beside(kScoreFileName, &why)) {
    case platform::LockResult::kHeld: return;
    case platform::LockResult::kBusy:
      show_notice({"The score file is in use by another program of the course."});
    case platform::LockResult::kBlocked: show_blocked_notice(why);
    // Without the lock a second writer could run alongside and lose answers: never go on.
    case platform::LockResult::kRefused:
    case platform::LockResult::kNoLock: break;
  }
  winlib::fatal_error(winlib::ERR_OPEN, "WRITE_SCORES", why.c_str());
}

void release_score_lock() { platform::unlock_beside(); }

}  // namespace course

// The topic tally: per topic, the questions given in this run and those answered best on the first
// and on the second try, and the session status window that shows them.
#include <cstdio>

#include "course/course_files.h"
#include "platform/keys.h"
#include "tutorial/tutorial_mode.h"
#include "winlib/window.h"

namespace tutorial {

namespace {

constexpr int kStatusWindow = 6;

// Indexed by StatusMessage.
constexpr const char* kMessages[3] = {
    "                                      ",
    "-TEST COMPLETED-",
    "-LAST QUESTION- ",
};

void wait_for(std::uint16_t wanted) { winlib::wait_for_keys({wanted}, 0); }

}  // namespace

void show_status_window(int message) {
  using namespace winlib;
  if (message < MESSAGE_BLANK || message > MESSAGE_LAST_QUESTION) message = MESSAGE_BLANK;
  window_open(kStatusWindow, FRAME_DOUBLE);
  window_clear(kStatusWindow);
  window_xy(kStatusWindow, 0, 0);
  window_puts(kStatusWindow, "                                    CORRECT", 7);
  window_xy(kStatusWindow, 1, 0);
  window_puts(kStatusWindow, "  TOPIC             QUESTIONS    try 1   try 2", 7);
  for (int t = 1; t <= 6; ++t) {
    char line[64];
    std::snprintf(line, sizeof line, " %s   %2d        %2d      %2d", course::topic_names[t],
                  state.topic_tally[t].questions_seen, state.topic_tally[t].correct_try1,
                  state.topic_tally[t].correct_try2);
    window_xy(kStatusWindow, t + 2, 0);
    window_puts(kStatusWindow, line, 13);
  }
  window_xy(kStatusWindow, 10, 17);
  window_puts(kStatusWindow, kMessages[message], 12);
  if (message == MESSAGE_LAST_QUESTION) {
    window_xy(kStatusWindow, 11, 20);
    window_puts(kStatusWindow, "<ESC> EXIT", 7);
    wait_for(platform::kKeyEsc);
  } else {
    window_xy(kStatusWindow, 11, 15);
    window_puts(kStatusWindow, "<SPACE BAR> CONTINUE", 7);
    wait_for(platform::kKeySpace);
  }
  window_close(kStatusWindow, 0);
}

}  // namespace tutorial

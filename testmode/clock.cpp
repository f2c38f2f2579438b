// The test clock and the status box: the 45-minute deadline, the TIME LEFT display and its F7
// switch, expiry, and the framed box that shows the counts and the notices of the test.
#include <cstdio>

#include "platform/keys.h"
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/window.h"

namespace testmode {

namespace {

// Keeps the test's time and shows its status box. The question screen calls clock_step while no
// key waits; it moves the deadline on for hidden time, tests for expiry and redraws the display.
// The deadline is a system time, so the test goes on running while the display is off or a box is
// open. show_status_box serves the counts, the notices and expiry alike, and holds its caller
// until a key is pressed.
constexpr int kClockRow = 0;
constexpr int kClockColumn = 55;

// Same order as the counts array in show_status_box, which pairs the two by index.
constexpr const char* kStatusLabels[3] = {
    " Questions viewed    ",
    " Questions answered  ",
    " Questions skipped   ",
};

// Each notice is 34 characters: 17 blanks, the text, blanks.
constexpr const char* kNotices[5] = {
    "",
    "                 -TEST COMPLETED- ",
    "                 -FIRST QUESTION- ",
    "                 -LAST QUESTION-  ",
    "                 -TIME EXPIRED-   ",
};

}  // namespace

// 65 seconds give " 1:05" after the label. The seconds must not be negative, or both parts could
// carry a minus sign.
std::string time_left_text(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %2d%s%02d\n", "TIME LEFT:", seconds / 60, ":", seconds % 60);
  return text;
}

// Sets the baseline for clock_step: with 5 hidden seconds at the start and 12 later, the deadline
// moves by 7.
void count_hidden_time_from_now() { state.hidden_given_back = platform::hidden_seconds(); }

bool clock_step() {
  state.last_reading = platform::system_time();
  // While the terminal was too small the test was hidden: the student did not have that time.
  const std::int32_t hidden = platform::hidden_seconds();
  // Only the seconds added since the last step count, and they are added before the expiry test,
  // so that a long hidden spell does not end the test.
  state.deadline += hidden - state.hidden_given_back;
  state.hidden_given_back = hidden;
  if (state.last_reading > state.deadline) {
    state.time_expired = 1;
    // Saved before the notice, which waits for Space: the answers must not depend on that key.
    save_scores();
    show_status_box(NOTICE_TIME_EXPIRED, "");
    return true;
  }
  if (state.clock_shown == 1) {
    state.score.time_left = static_cast<std::int16_t>(state.deadline - state.last_reading);
    winlib::window_xy(0, kClockRow, kClockColumn);
    winlib::window_puts(0, time_left_text(state.score.time_left).c_str(), 12);
  }
  return false;
}

void toggle_clock() {
  // Works only on 1 and -1. Switching on draws nothing here; the next clock_step does.
  state.clock_shown = -state.clock_shown;
  if (state.clock_shown == -1) {
    winlib::window_xy(0, kClockRow, kClockColumn);
    winlib::window_puts(0, "                ", 7);
  }
}

void show_status() {
  // Worked out again because clock_step stores time_left only while the display is on.
  state.score.time_left = static_cast<std::int16_t>(state.deadline - state.last_reading);
  show_status_box(STATUS_COUNTS, time_left_text(state.score.time_left).c_str());
}

void show_status_box(int kind, const char* time_text) {
  using namespace winlib;
  window_open(6, FRAME_DOUBLE);
  if (kind == STATUS_COUNTS) {
    window_xy(6, 1, 17);
    window_puts(6, time_text, 12);
    int answered = 0;
    int skipped = 0;
    for (int i = 0; i < course::kAnswers; ++i) {
      const int code = state.score.answers[i];
      if (code >= 1 && code <= 5) ++answered;
      if (code == course::ANSWER_SKIPPED) ++skipped;
    }
    // Viewed is a sum, not a record of its own: 40 choices and 3 skips give 43. A question left by
    // F3 or Esc before it has any answer code is not in it.
    const int counts[3] = {answered + skipped, answered, skipped};
    for (int i = 0; i < 3; ++i) {
      char line[48];
      std::snprintf(line, sizeof line, "%s   %2d", kStatusLabels[i], counts[i]);
      window_xy(6, 2 + i, 14);
      window_puts(6, line, 13);
    }
  } else if (kind >= NOTICE_COMPLETED && kind <= NOTICE_TIME_EXPIRED) {
    window_xy(6, 1, 0);
    window_puts(6, kNotices[kind], 12);
  }
  if (kind == NOTICE_LAST_QUESTION) {
    window_xy(6, 6, 7);
    window_puts(6, "<SPACE BAR> REVIEW TEST :  <ESC> EXIT", 7);
    if (platform::is_char_key(wait_for_keys({platform::kKeyEsc, platform::kKeySpace}),
                              platform::kKeyEsc)) {
      // Must come before exit_program, which ends the run; Space instead falls through and closes
      // the box.
      save_scores();
      platform::exit_program(RESULT_EXIT);
    }
  } else {
    window_xy(6, 6, 15);
    window_puts(6, "<SPACE BAR> CONTINUE", 7);
    wait_for_keys({platform::kKeySpace});
  }
  window_close(6, 0);
}

}  // namespace testmode

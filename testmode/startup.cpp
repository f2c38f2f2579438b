// Test Mode start-up: colour text mode, the screen check, the three large buffers, the five
// windows and the fixed texts of the test screen.
#include <string>

#include "course/question_screen.h"
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/window.h"

namespace testmode {

namespace {

constexpr std::array<course::WindowPlace, 5> kLayout = {{
    {0, kTitle, 0, 0, 24, 78, 0},
    course::kQuestionTextPlace,
    course::kPassagePlace,
    course::kHelpPlace,
    {6, " SESSION STATUS ", 16, 10, 24, 62, 1},
}};

}  // namespace

void start_up() {
  platform::set_video_mode(platform::kModeColour);
  for (int i = 0; i < 5; ++i) state.box_column[i] = 6 * i + 2;
  state.clock_shown = 1;
  state.buffers = course::start_question_program();

  course::define_windows(kLayout);
  course::open_question_screen(kKeyLine);
  const std::string box_row = " [ ]   [ ]   [ ]   [ ]   [ ]  :" + std::string(37, ' ') + "\n";
  winlib::window_xy(0, 22, 0);
  winlib::window_puts(0, box_row.c_str(), 7);
}

}  // namespace testmode

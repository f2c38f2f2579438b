// Test Mode start-up: colour text mode, the screen check, the three large buffers, the five
// windows and the fixed texts of the test screen.
#include <string>

#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/buffer.h"
#include "winlib/window.h"

namespace testmode {

std::array<int, 5> box_column;
int clock_shown = 1;
int loaded_passage = -1;
std::unique_ptr<course::QuestionBank> question_bank;
std::unique_ptr<course::HelpText> help_text;
std::unique_ptr<course::PassageText> passage_text;

void start_up() {
  using namespace winlib;
  platform::set_video_mode(platform::kModeColour);
  start_screen();

  for (int i = 0; i < 5; ++i) box_column[i] = 6 * i + 2;
  clock_shown = 1;
  loaded_passage = -1;
  // The passage window's interior is the region that the line moves scroll.
  scroll_top = 3;
  scroll_left = 4;
  scroll_bottom = 8;
  scroll_right = 74;

  question_bank = winlib::take_buffer<course::QuestionBank>();
  help_text = winlib::take_buffer<course::HelpText>();
  passage_text = winlib::take_buffer<course::PassageText>();

  clear_screen();
  set_cursor(0, 0);

  make_window(0, kTitle, 0, 0, 24, 78, 0);
  make_window(1, "", 10, 2, 22, 77, 0);
  make_window(7, "", 2, 3, 9, 75, 1);
  make_window(4, "", 3, 4, 24, 77, 1);
  make_window(6, " SESSION STATUS ", 16, 10, 24, 62, 1);

  window_open(0, FRAME_SINGLE);
  window_open(1, FRAME_SINGLE);
  screen_puts(24, 0, kKeyLine, 7);
  window_open(7, FRAME_SINGLE);

  const std::string box_row = " [ ]   [ ]   [ ]   [ ]   [ ]  :" + std::string(37, ' ') + "\n";
  window_xy(0, 22, 0);
  window_puts(0, box_row.c_str(), 7);
}

}  // namespace testmode

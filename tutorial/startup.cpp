// Tutorial Mode start-up: the screen check, the three large buffers, the five windows and the
// texts that stay on the screen for the whole run.
#include "course/passage_viewer.h"
#include "platform/platform.h"
#include "tutorial/tutorial_mode.h"
#include "winlib/buffer.h"
#include "winlib/window.h"

namespace tutorial {

std::unique_ptr<course::QuestionBank> question_bank;
std::unique_ptr<course::HelpText> help_text;
std::unique_ptr<course::PassageText> passage_text;

void start_up() {
  using namespace winlib;
  start_screen();

  for (int i = 0; i < 4; ++i) answer_box_columns[i] = 7 * i + 2;
  reset_topic_tally();
  // The passage window's interior is the region that the line moves scroll.
  scroll_top = 3;
  scroll_left = 4;
  scroll_bottom = 8;
  scroll_right = 74;

  question_bank = take_buffer<course::QuestionBank>();
  help_text = take_buffer<course::HelpText>();
  passage_text = take_buffer<course::PassageText>();

  clear_screen();
  set_cursor(0, 0);

  make_window(0, kTitle, 0, 0, 24, 78, 0);
  make_window(1, "", 10, 2, 22, 77, 0);
  make_window(7, "", 2, 3, 9, 75, 1);
  make_window(4, "", 3, 4, 24, 77, 1);
  make_window(6, " SESSION STATUS ", 11, 10, 24, 62, 1);
  window_open(0, FRAME_SINGLE);
  window_open(1, FRAME_SINGLE);

  screen_puts(24, 0, kKeyLine, 7);
  course::passage_key_label(course::PassageLabel::kTutorial);

  window_open(7, FRAME_SINGLE);
  window_xy(0, 22, 0);
  window_puts(0, answer_box_prompt().c_str(), 7);
}

}  // namespace tutorial

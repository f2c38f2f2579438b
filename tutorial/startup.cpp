// Tutorial Mode start-up: the screen check, the three large buffers, the five windows and the
// texts that stay on the screen for the whole run.
#include "course/passage_viewer.h"
#include "course/question_screen.h"
#include "tutorial/tutorial_mode.h"
#include "winlib/window.h"

namespace tutorial {

namespace {

constexpr std::array<course::WindowPlace, 5> kLayout = {{
    {0, kTitle, 0, 0, 24, 78, 0},
    course::kQuestionTextPlace,
    course::kPassagePlace,
    course::kHelpPlace,
    {6, " SESSION STATUS ", 11, 10, 24, 62, 1},
}};

}  // namespace

void start_up() {
  for (int i = 0; i < 4; ++i) state.answer_box_columns[i] = 7 * i + 2;
  state.buffers = course::start_question_program();

  course::define_windows(kLayout);
  course::open_question_screen(kKeyLine);
  course::passage_key_label(course::PassageLabel::kTutorial);
  winlib::window_xy(0, 22, 0);
  winlib::window_puts(0, answer_box_prompt().c_str(), 7);
}

}  // namespace tutorial

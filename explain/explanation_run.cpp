// The explanation driver: the passes, each with its filter and start chosen on the selection
// screens, and the walk over the questions forward and back across the passages, with the first and
// last question messages at the ends.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course/passage_walk.h"
#include "explain/explanation_mode.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace explain {
namespace {

void load_bank(int p) {
  course::read_question_bank(*state.buffers.bank, course::bank_file_names[p],
                             course::BankLoader::kExplanation);
}

void lay_out_pass() {
  course::open_question_screen(kKeyLine);
  winlib::window_xy(0, 22, 0);
  winlib::window_puts(
      0, " <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES\n", 7);
  course::passage_key_label(course::PassageLabel::kExplanation);
}

// After Space on a boundary message a filtered search turns round.
bool boundary(Boundary kind) {
  if (show_boundary(kind) == platform::char_of(platform::kKeyEsc)) return false;
  if (state.review_filter != ALL)
    state.search_direction = kind == LAST_QUESTION ? RESULT_PREVIOUS : RESULT_NEXT;
  return true;
}

const course::WalkCalls kWalk = {
    .load_bank = load_bank,
    .at_first = [] { return boundary(FIRST_QUESTION); },
    .at_last = [] { return boundary(LAST_QUESTION); },
};

void run_pass() {
  const course::QuestionBuffers& buffers = state.buffers;
  course::CoursePlace& at = state.place;
  lay_out_pass();
  if (state.passes == 0) course::show_help(*buffers.help, 0);
  ++state.passes;
  at.slot = 0;
  state.visited_correct = state.visited_incorrect = 0;
  select_filter();
  at.passage = select_start();
  load_bank(at.passage);
  at.record_line = course::question_start[0];

  for (bool going = true; going;) {
    const int result =
        explain_question(*buffers.bank, at.record_line, *buffers.help, *buffers.passage);
    if (result == RESULT_EXIT) {
      going = false;
    } else if (result == RESULT_NO_INCORRECT || result == RESULT_NO_CORRECT) {
      state.search_direction = RESULT_NO_INCORRECT;
      going = false;
    } else if (result == RESULT_PREVIOUS) {
      going = course::step_back(at, kWalk);
    } else {
      going = course::step_forward(at, kWalk);
    }
  }
}

}  // namespace

void orq_ex_main() {
  reset_explanation_mode();
  start_up();
  for (;;) run_pass();
}

}  // namespace explain

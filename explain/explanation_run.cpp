// The explanation driver: the passes, each with its filter and start chosen on the selection
// screens, and the walk over the questions forward and back across the passages, with the first and
// last question messages at the ends.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "explain/explanation_mode.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace explain {
namespace {

// The walk: the passage whose bank is loaded, the question's slot in it and its record line.
int passage = 1;
int slot = 0;
int record_line = 0;
int passes = 0;

void load_bank(int p) {
  course::read_question_bank(*buffers.bank, course::bank_file_names[p],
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
  if (review_filter != ALL)
    search_direction = kind == LAST_QUESTION ? RESULT_PREVIOUS : RESULT_NEXT;
  return true;
}

// False when the pass ends.
bool step_forward() {
  if (++slot > 14) {
    if (++passage > course::kPassages) {
      passage = course::kPassages;
      slot = 14;
      record_line = course::question_start[slot];
      return boundary(LAST_QUESTION);
    }
    load_bank(passage);
    slot = 0;
  }
  record_line = course::question_start[slot];
  // Only the last passage may hold fewer than 15 questions.
  if (record_line == 0 && passage == course::kPassages) {
    --slot;
    record_line = course::question_start[slot];
    return boundary(LAST_QUESTION);
  }
  return true;
}

bool step_back() {
  if (--slot >= 0) {
    record_line = course::question_start[slot];
    return true;
  }
  if (--passage < 1) {
    passage = 1;
    slot = 0;
    record_line = course::question_start[slot];
    return boundary(FIRST_QUESTION);
  }
  load_bank(passage);
  slot = 14;
  record_line = course::question_start[slot];
  return true;
}

void run_pass() {
  lay_out_pass();
  if (passes == 0) course::show_help(*buffers.help, 0);
  ++passes;
  slot = 0;
  visited_correct = visited_incorrect = 0;
  select_filter();
  passage = select_start();
  load_bank(passage);
  record_line = course::question_start[0];

  for (bool going = true; going;) {
    const int result =
        explain_question(*buffers.bank, record_line, *buffers.help, *buffers.passage);
    if (result == RESULT_EXIT) {
      going = false;
    } else if (result == RESULT_NO_INCORRECT || result == RESULT_NO_CORRECT) {
      search_direction = RESULT_NO_INCORRECT;
      going = false;
    } else if (result == RESULT_PREVIOUS) {
      going = step_back();
    } else {
      going = step_forward();
    }
  }
}

}  // namespace

void orq_ex_main() {
  reset_explanation_mode();
  passage = 1;
  slot = 0;
  record_line = 0;
  passes = 0;
  start_up();
  for (;;) run_pass();
}

}  // namespace explain

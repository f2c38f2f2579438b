// The test run: the files and the introduction, the resume point, the question loop across the
// five passages, the review pass, and the saves at every way out.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course/passage_walk.h"
#include "course/score_lock.h"
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/window.h"

namespace testmode {

TestRun state;

namespace {

// What a bank holds, asked of its length line once a run.
int questions_in(int passage) { return course::questions_in(state.bank_sizes, passage); }

// Loading a question bank is never charged to the student.
void load_bank(int passage) {
  state.deadline +=
      course::read_question_bank(*state.buffers.bank, course::bank_file_names[passage]);
}

int start_line(int index) { return course::question_start[index]; }

void start_clock() {
  state.last_reading = platform::system_time();
  state.deadline = state.last_reading + state.score.time_left;
  count_hidden_time_from_now();
}

// A hang-up or termination while the test runs keeps the student's work, as Esc does.
void save_on_stop() { save_scores(); }

[[noreturn]] void save_and_exit() {
  save_scores();
  platform::exit_program(RESULT_EXIT);
}

// The student has come to the end: review from the first question, or Esc (which saves and ends).
void end_of_test() {
  course::CoursePlace& at = state.place;
  show_status_box(NOTICE_LAST_QUESTION, "");
  at.passage = 1;
  load_bank(at.passage);
  at.slot = 0;
  at.record_line = start_line(at.slot);
}

// F3 on the first question stays there; on past the last question the review begins.
const course::WalkCalls kWalk = {
    .load_bank = load_bank,
    .at_first =
        [] {
          show_status_box(NOTICE_FIRST_QUESTION, "");
          return true;
        },
    .at_last =
        [] {
          end_of_test();
          return true;
        },
};

}  // namespace

void save_scores() {
  course::write_scores(state.score, course::ScoreWriter::kTestMode, state.time_expired != 0,
                       questions_in);
}

void reset_test_mode() {
  winlib::reset_library();
  course::reset_course_files();
  course::reset_passage_viewer();
  state = {};
}

void orq_e_main() {
  reset_test_mode();
  start_up();
  course::QuestionBuffers& buffers = state.buffers;
  // Held until the program ends, so that no other writer works on this record meanwhile.
  course::take_score_lock();
  course::passage_key_label(course::PassageLabel::kTestMode);
  course::load_help(*buffers.help, course::kTestHelpFile);
  course::read_scores(state.score, course::ScoreReader::kTestMode);
  course::show_help(*buffers.help, 0);
  start_clock();

  if (course::course_completed(state.score, questions_in)) {
    show_status_box(NOTICE_COMPLETED, "");
    platform::exit_program(RESULT_EXIT);
  }
  int first_open = 0;
  while (first_open < course::kAnswers - 1 &&
         state.score.answers[first_open] != course::ANSWER_NONE)
    ++first_open;
  course::CoursePlace& at = state.place;
  at.passage = first_open / course::kQuestionsPerPassage + 1;
  at.slot = first_open % course::kQuestionsPerPassage;
  load_bank(at.passage);
  at.record_line = start_line(at.slot);
  start_clock();
  platform::set_stop_handler(save_on_stop);
  // Unanswered codes past the end of a short last passage have no question to resume at.
  if (at.record_line == 0) end_of_test();

  for (;;) {
    const int result =
        show_question(*buffers.bank, at.record_line, *buffers.help, *buffers.passage);
    if (result == RESULT_EXIT) save_and_exit();
    if (result == RESULT_PREVIOUS)
      course::step_back(at, kWalk);
    else
      course::step_forward(at, kWalk);
  }
}

}  // namespace testmode

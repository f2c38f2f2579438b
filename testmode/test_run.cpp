// The test run: the files and the introduction, the resume point, the question loop across the
// five passages, the review pass, and the saves at every way out.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course/score_lock.h"
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/window.h"

namespace testmode {

course::ScoreRecord score;

namespace {

// The run state: the passage whose bank is loaded and the question's place in it.
int p = 1;
int q = 0;
int record_line = 0;

// Loading a question bank is never charged to the student.
void load_bank(int passage) {
  deadline += course::read_question_bank(*buffers.bank, course::bank_file_names[passage]);
}

int start_line(int index) { return course::question_start[index]; }

void start_clock() {
  last_reading = platform::system_time();
  deadline = last_reading + score.time_left;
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
  show_status_box(NOTICE_LAST_QUESTION, "");
  p = 1;
  load_bank(p);
  q = 0;
  record_line = start_line(q);
}

void step_back() {
  if (--q >= 0) {
    record_line = start_line(q);
  } else if (p > 1) {
    load_bank(--p);
    q = 14;
    record_line = start_line(q);
  } else {
    p = 1;
    q = 0;
    record_line = start_line(q);
    show_status_box(NOTICE_FIRST_QUESTION, "");
  }
}

void step_forward() {
  if (++q <= 14) {
    record_line = start_line(q);
  } else if (p < course::kPassages) {
    load_bank(++p);
    q = 0;
    record_line = start_line(q);
  } else {
    q = 14;
    end_of_test();
    return;
  }
  // The last passage may hold fewer than 15 questions.
  if (record_line == 0 && p == course::kPassages) {
    --q;
    end_of_test();
  }
}

}  // namespace

void save_scores() {
  course::write_scores(score, course::ScoreWriter::kTestMode, time_expired != 0,
                       course::questions_in_bank);
}

void reset_test_mode() {
  winlib::reset_library();
  course::reset_course_files();
  course::reset_passage_viewer();
  score = course::ScoreRecord{};
  deadline = 0;
  last_reading = 0;
  time_expired = 0;
  clock_shown = 1;
  p = 1;
  q = 0;
  record_line = 0;
}

void orq_e_main() {
  reset_test_mode();
  start_up();
  // Held until the program ends, so that no other writer works on this record meanwhile.
  course::take_score_lock();
  course::passage_key_label(course::PassageLabel::kTestMode);
  course::load_help(*buffers.help, course::kTestHelpFile);
  course::read_scores(score, course::ScoreReader::kTestMode);
  course::show_help(*buffers.help, 0);
  start_clock();

  if (course::course_completed(score, course::questions_in_bank)) {
    show_status_box(NOTICE_COMPLETED, "");
    platform::exit_program(RESULT_EXIT);
  }
  int first_open = 0;
  while (first_open < course::kAnswers - 1 && score.answers[first_open] != course::ANSWER_NONE)
    ++first_open;
  p = first_open / 15 + 1;
  q = first_open % 15;
  load_bank(p);
  record_line = start_line(q);
  start_clock();
  platform::set_stop_handler(save_on_stop);
  // Unanswered codes past the end of a short last passage have no question to resume at.
  if (record_line == 0) end_of_test();

  for (;;) {
    const int result = show_question(*buffers.bank, record_line, *buffers.help, *buffers.passage);
    if (result == RESULT_EXIT) save_and_exit();
    if (result == RESULT_PREVIOUS)
      step_back();
    else
      step_forward();
  }
}

}  // namespace testmode

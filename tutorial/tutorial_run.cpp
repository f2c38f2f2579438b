// The tutorial driver: the files, the resume point, the introduction, the question loop through
// the course's passages, the end of the course, and the saves at every way out.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course/score_lock.h"
#include "platform/platform.h"
#include "tutorial/tutorial_mode.h"
#include "winlib/window.h"

namespace tutorial {

TutorialRun state;

namespace {

// A bank holds its records up to the first missing start line; only the last passage may end
// early, but no bank is trusted to be whole.
int questions_in_loaded_bank() {
  int n = 0;
  while (n < course::kQuestionsPerPassage && course::question_start[n] != 0) ++n;
  return n;
}

void load_bank(int passage) {
  course::read_question_bank(*state.buffers.bank, course::bank_file_names[passage]);
  state.bank_questions[passage] = questions_in_loaded_bank();
  state.passage = passage;
}

// A bank not loaded in this run is asked from its length line alone; the loaded one stays.
int questions_in(int passage) { return course::questions_in(state.bank_questions, passage); }

// The first question of the course without an answer: its bank is then loaded and passage, slot
// point at it. False when every question the course holds has an answer.
bool find_resume_point() {
  for (int i = 0; i < course::kAnswers; ++i) {
    if (state.score.answers[i] != course::ANSWER_NONE) continue;
    const int passage = i / course::kQuestionsPerPassage + 1;
    if (!state.bank_questions[passage] || state.passage != passage) load_bank(passage);
    if (i % course::kQuestionsPerPassage < *state.bank_questions[passage]) {
      state.slot = i % course::kQuestionsPerPassage;
      return true;
    }
  }
  return false;
}

// The next question of the course after passage, slot; false at the end of the course.
bool step_forward() {
  if (++state.slot < *state.bank_questions[state.passage]) return true;
  for (int next = state.passage + 1; next <= course::kPassages; ++next) {
    load_bank(next);
    if (*state.bank_questions[next] > 0) {
      state.slot = 0;
      return true;
    }
  }
  return false;
}

[[noreturn]] void save_and_exit() {
  save_scores();
  platform::exit_program(RESULT_EXIT);
}

// A hang-up or termination keeps the student's work, as Esc does.
void save_on_stop() { save_scores(); }

}  // namespace

bool course_completed() { return course::course_completed(state.score, questions_in); }

void save_scores() {
  state.score.mode_status = static_cast<std::int16_t>(
      course_completed() ? course::STATUS_TUTORIAL_COMPLETED : course::STATUS_TUTORIAL_IN_PROGRESS);
  course::store_scores(state.score, course::ScoreWriter::kTutorial);
}

void reset_tutorial_mode() {
  winlib::reset_library();
  course::reset_course_files();
  course::reset_passage_viewer();
  reset_question_screen();
  state = {};
}

void orq_et_main() {
  reset_tutorial_mode();
  start_up();
  const course::QuestionBuffers& buffers = state.buffers;
  // Held until the program ends, so that no other writer works on this record meanwhile.
  course::take_score_lock();
  course::load_help(*buffers.help, course::kTutorialHelpFile);
  course::read_scores(state.score, course::ScoreReader::kTutorial);

  if (!find_resume_point()) {
    // Nothing is left to work: the file stays as it is.
    show_status_window(MESSAGE_TEST_COMPLETED);
    platform::exit_program(RESULT_EXIT);
  }
  course::show_help(*buffers.help, 0);
  platform::set_stop_handler(save_on_stop);
  do {
    const int line = course::question_start[state.slot];
    if (present_question(*buffers.bank, line, *buffers.help, *buffers.passage) == RESULT_EXIT)
      save_and_exit();
  } while (step_forward());
  show_status_window(MESSAGE_LAST_QUESTION);
  save_and_exit();
}

}  // namespace tutorial

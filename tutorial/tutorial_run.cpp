// The tutorial driver: the files, the resume point, the introduction, the question loop through
// the course's passages, the end of the course, and the saves at every way out.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course/score_lock.h"
#include "platform/platform.h"
#include "tutorial/tutorial_mode.h"
#include "winlib/buffer.h"
#include "winlib/window.h"

namespace tutorial {

course::ScoreRecord score;

namespace {

constexpr int kUnknown = -1;

// The passage whose bank is loaded and the question's place in it.
int p = 1;
int q = 0;
// Questions in each passage's bank (1..5), learnt when the bank is read.
std::array<int, course::kPassages + 1> bank_questions;

// A bank holds its records up to the first missing start line; only the last passage may end
// early, but no bank is trusted to be whole.
int questions_in_loaded_bank() {
  int n = 0;
  while (n < course::kQuestionsPerPassage && course::question_start[n] != 0) ++n;
  return n;
}

void load_bank(int passage) {
  course::read_question_bank(*buffers.bank, course::bank_file_names[passage]);
  bank_questions[passage] = questions_in_loaded_bank();
  p = passage;
}

// Reads another bank aside, so that the loaded one and its start table stay as they are.
int questions_in(int passage) {
  if (bank_questions[passage] != kUnknown) return bank_questions[passage];
  const auto start = course::question_start;
  const auto length = course::length_line;
  const auto spare = course::spare_line;
  auto aside = winlib::take_buffer<course::QuestionBank>();
  course::read_question_bank(*aside, course::bank_file_names[passage]);
  bank_questions[passage] = questions_in_loaded_bank();
  course::question_start = start;
  course::length_line = length;
  course::spare_line = spare;
  return bank_questions[passage];
}

// The first question of the course without an answer: its bank is then loaded and p, q point at
// it. False when every question the course holds has an answer.
bool find_resume_point() {
  for (int i = 0; i < course::kAnswers; ++i) {
    if (score.answers[i] != course::ANSWER_NONE) continue;
    const int passage = i / course::kQuestionsPerPassage + 1;
    if (bank_questions[passage] == kUnknown || p != passage) load_bank(passage);
    if (i % course::kQuestionsPerPassage < bank_questions[passage]) {
      q = i % course::kQuestionsPerPassage;
      return true;
    }
  }
  return false;
}

// The next question of the course after p, q; false at the end of the course.
bool step_forward() {
  if (++q < bank_questions[p]) return true;
  for (int next = p + 1; next <= course::kPassages; ++next) {
    load_bank(next);
    if (bank_questions[next] > 0) {
      q = 0;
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

bool course_completed() { return course::course_completed(score, questions_in); }

void save_scores() {
  score.mode_status = static_cast<std::int16_t>(
      course_completed() ? course::STATUS_TUTORIAL_COMPLETED : course::STATUS_TUTORIAL_IN_PROGRESS);
  course::store_scores(score, course::ScoreWriter::kTutorial);
}

void reset_tutorial_mode() {
  winlib::reset_library();
  course::reset_course_files();
  course::reset_passage_viewer();
  reset_question_screen();
  reset_topic_tally();
  score = course::ScoreRecord{};
  p = 1;
  q = 0;
  bank_questions.fill(kUnknown);
}

void orq_et_main() {
  reset_tutorial_mode();
  start_up();
  // Held until the program ends, so that no other writer works on this record meanwhile.
  course::take_score_lock();
  course::load_help(*buffers.help, course::kTutorialHelpFile);
  course::read_scores(score, course::ScoreReader::kTutorial);

  if (!find_resume_point()) {
    // Nothing is left to work: the file stays as it is.
    show_status_window(MESSAGE_TEST_COMPLETED);
    platform::exit_program(RESULT_EXIT);
  }
  course::show_help(*buffers.help, 0);
  platform::set_stop_handler(save_on_stop);
  do {
    const int line = course::question_start[q];
    if (present_question(*buffers.bank, line, *buffers.help, *buffers.passage) == RESULT_EXIT)
      save_and_exit();
  } while (step_forward());
  show_status_window(MESSAGE_LAST_QUESTION);
  save_and_exit();
}

}  // namespace tutorial

// Tutorial Mode, orq_et: the course's questions in order, each worked with two tries, an
// explanation after every choice and a hint after a wrong first try, tallied by topic.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "course/course_files.h"
#include "course/format/tables.h"
#include "course/question_screen.h"
#include "course/results.h"
#include "course/score_file.h"

namespace tutorial {

inline constexpr const char* kTitle = " ORQ ENGLISH - [Tutorial Mode] ";
inline constexpr const char* kKeyLine = "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ";

using course::RESULT_EXIT;
// The question screen's result when the student leaves a question with the space bar.
inline constexpr int RESULT_CONTINUE = 32;

// Per topic, for this run only.
struct TopicCounts {
  std::int16_t questions_seen = 0;
  std::int16_t correct_try1 = 0;
  std::int16_t correct_try2 = 0;
};

// Everything one run of the program holds, from start-up to its end: a run starts from
// TutorialRun{}.
struct TutorialRun {
  course::QuestionBuffers buffers;  // taken once at start-up
  course::ScoreRecord score;
  // Window-0 columns of the insides of the four answer boxes.
  std::array<int, 4> answer_box_columns{};
  std::array<TopicCounts, 7> topic_tally{};  // indexed by topic_code 1..6; entry 0 unused
  // The passage whose bank is loaded and the question's place in it.
  int passage = 1;
  int slot = 0;
  // Questions in each passage's bank (1..5), once known.
  course::BankSizes bank_questions{};
};
extern TutorialRun state;

enum StatusMessage : int {
  MESSAGE_BLANK = 0,           // F8 during a question: Space closes
  MESSAGE_TEST_COMPLETED = 1,  // start-up finds the course worked: Space closes
  MESSAGE_LAST_QUESTION = 2,   // the course has ended: only Esc closes
};
// The session status window with the tally; returns once the key its prompt names is pressed.
void show_status_window(int message);

// Checks the screen, takes the buffers, defines the windows and lays down the texts that stay on
// the screen for the whole run.
void start_up();

// " [ ]    [ ]    [ ]    [ ] :", blanks to 74 characters and a line end: window 0's row 22.
const std::string& answer_box_prompt();

// Presents the question whose record starts on this bank line and lets the student work it;
// RESULT_CONTINUE when the student moves on, RESULT_EXIT on Esc.
int present_question(const course::QuestionBank& bank, int record_line,
                     const course::HelpText& help, course::PassageText& passage);

// Whether every question that the course holds has an answer. May read the length line of a
// question bank that has not been loaded in this run to learn how many questions it holds.
bool course_completed();
// The score record replaced crash-safely, mode_status 8 when the course is completed, else 5.
void save_scores();

// Back to the values at program start, for in-process runs.
void reset_question_screen();
void reset_tutorial_mode();

// The whole program; never returns.
[[noreturn]] void orq_et_main();

}  // namespace tutorial

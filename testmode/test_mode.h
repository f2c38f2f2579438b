// Test Mode, the timed test: its start-up state and its entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "course/course_files.h"
#include "course/format/tables.h"
#include "course/passage_walk.h"
#include "course/question_screen.h"
#include "course/results.h"
#include "course/score_file.h"

namespace testmode {

inline constexpr const char* kTitle = " ORQ ENGLISH - [Test Mode] ";
inline constexpr const char* kKeyLine =
    " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";

// Everything one run of the program holds, from start-up to its end: a run starts from TestRun{}.
struct TestRun {
  course::QuestionBuffers buffers;  // taken once at start-up
  course::ScoreRecord score;
  // Window-0 columns of the answer boxes: box 0 is SKIP, boxes 1..4 the four choices.
  std::array<int, 5> box_column{};
  int clock_shown = 1;  // 1 shown, -1 hidden
  // The clock: deadline and last reading in system seconds; time_left lives in the score record.
  std::int32_t deadline = 0;
  std::int32_t last_reading = 0;
  int time_expired = 0;
  std::int32_t hidden_given_back = 0;  // seconds of hidden screen already added to the deadline
  course::CoursePlace place;           // the question on screen
  course::BankSizes bank_sizes{};      // what each bank holds, for the completed check
};
extern TestRun state;

// From the clock's start, the seconds that the screen is hidden move the deadline on.
void count_hidden_time_from_now();

using course::RESULT_EXIT;
using course::RESULT_PREVIOUS;

// Status box kinds: 0 the counts, then the notices.
enum StatusKind : int {
  STATUS_COUNTS = 0,
  NOTICE_COMPLETED = 1,
  NOTICE_FIRST_QUESTION = 2,
  NOTICE_LAST_QUESTION = 3,
  NOTICE_TIME_EXPIRED = 4,
};

// Asks for colour text, checks the screen, takes the buffers and lays out the windows and the
// texts that stay on the screen for the whole run.
void start_up();

// One step of the clock while the question screen waits; true when the time has run out (the
// score file has then been saved and the notice shown).
bool clock_step();
void toggle_clock();  // F7
void show_status();   // F8
// Shows the counts (kind 0, with the TIME LEFT text) or a notice, and waits for the space bar (or,
// at the last question, Esc, which saves and ends the program).
void show_status_box(int kind, const char* time_text);
// "TIME LEFT: mm:ss\n" for these seconds.
std::string time_left_text(int seconds);

// Saves the score record (answers, time left, mode_status) crash-safely.
void save_scores();

// Shows the question whose record starts at this bank line and returns the answer code it stored
// (1..4, 9 skipped), RESULT_PREVIOUS or RESULT_EXIT.
int show_question(const course::QuestionBank& bank, int record_line, const course::HelpText& help,
                  course::PassageText& passage);

// Back to the values at program start, for in-process runs.
void reset_test_mode();

// The whole program; never returns.
[[noreturn]] void orq_e_main();

}  // namespace testmode

// Explanation Mode, the review of the answered test: the state its driver and its question screen
// share, and their entries.
#pragma once

#include "course/format/tables.h"
#include "course/passage_walk.h"
#include "course/question_screen.h"
#include "course/results.h"
#include "course/score_file.h"

namespace explain {

using course::RESULT_EXIT;
using course::RESULT_NEXT;
using course::RESULT_PREVIOUS;
// A filtered search that visited all 75 questions from question 1 without a match.
inline constexpr int RESULT_NO_INCORRECT = -101;
inline constexpr int RESULT_NO_CORRECT = -102;

enum ReviewFilter : int { ALL = 0, CORRECT = 1, INCORRECT = 2 };

inline constexpr const char* kTitle = " ORQ ENGLISH - [Explanation Mode] ";
inline constexpr const char* kKeyLine = "  <ESC> OPTIONS :  <F1> HELP :";

// Windows of this program beside those the question programs share.
inline constexpr int kExplanationWindow = 2;
inline constexpr int kBoundaryWindow = 3;
inline constexpr int kChoicesWindow = 5;
inline constexpr int kOptionWindow = 8;
inline constexpr int kSearchWindow = 9;

// Everything one run of the program holds, from start-up to its end: a run starts from
// ExplanationRun{}.
struct ExplanationRun {
  course::QuestionBuffers buffers;  // taken once at start-up
  course::ScoreRecord score;        // read once, never written
  int review_filter = ALL;
  // The result a passed-over question gives back: the direction of the last navigation, the
  // no-match mark (RESULT_NO_INCORRECT) after a fruitless pass, 0 once the notice has been shown.
  int search_direction = RESULT_NEXT;
  // Questions visited since the last one shown, by whether their answer equals the best answer.
  int visited_correct = 0;
  int visited_incorrect = 0;
  course::CoursePlace place;  // the question visited
  int passes = 0;             // passes begun: the help shows before the first
};
extern ExplanationRun state;

// Start-up: the screen check, the buffers, the windows, the help file and the score file.
void start_up();

// The option screen (sets review_filter) and the start screen (returns the passage 1..5), both in
// window 8; Esc on either ends the program with -99.
void select_filter();
int select_start();
// "-FIRST QUESTION-" or "-LAST QUESTION-" in window 3 until Space or Esc; returns that key's
// character.
enum Boundary { FIRST_QUESTION, LAST_QUESTION };
int show_boundary(Boundary kind);

// Visits the question whose record starts on bank line s: passes it over (returning
// search_direction) when the filter leaves it out, else shows it and runs its keys. Returns a
// navigation result.
int explain_question(const course::QuestionBank& bank, int s, const course::HelpText& help,
                     course::PassageText& passage);
// Back to no search notice, for in-process runs.
void reset_search_notice();

// Back to the values at program start, for in-process runs.
void reset_explanation_mode();

// The whole program; never returns.
[[noreturn]] void orq_ex_main();

}  // namespace explain

// The walk over the course's questions, forward and back across the five passages, that Test and
// Explanation Mode share. What each does at the first and at the last question is its own.
#pragma once

#include <functional>

namespace course {

// Where a walk stands: the question is record `slot` of the bank of `passage`, which is loaded.
struct CoursePlace {
  int passage = 1;      // 1..5
  int slot = 0;         // 0..14
  int record_line = 0;  // the bank line of its header, question_start[slot]
};

// What the program does as the walk goes. The ends are called with the place on the question at
// that end; they return whether the walk goes on, and may move the place (loading its bank).
struct WalkCalls {
  std::function<void(int passage)> load_bank;  // the walk has moved into this passage
  std::function<bool()> at_first;              // back from the first question of the course
  std::function<bool()> at_last;               // on from the last question that the course holds
};

// The next or the previous question. Only the last passage may hold fewer than 15 questions.
bool step_forward(CoursePlace& at, const WalkCalls& calls);
bool step_back(CoursePlace& at, const WalkCalls& calls);

}  // namespace course

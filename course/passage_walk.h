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

}  // namespace course

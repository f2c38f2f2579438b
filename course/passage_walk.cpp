// The walk over the course's questions across the passages: the bank of a passage is loaded as the
// walk enters it, and the program decides what happens at either end.
#include "course/passage_walk.h"

#include <algorithm>

#include "course/course_files.h"

namespace course {

namespace {

void stand_on(CoursePlace& at, int slot) {
  at.slot = slot;
  at.record_line = question_start[slot];
}

}  // namespace

bool step_forward(CoursePlace& at, const WalkCalls& calls) {
  if (at.slot + 1 < kQuestionsPerPassage) {
    stand_on(at, at.slot + 1);
  } else if (at.passage < kPassages) {
    calls.load_bank(++at.passage);
    stand_on(at, 0);
  } else {
    return calls.at_last();
  }
  // A short last passage ends at its last record (a bank without any stays on its first slot).
  if (at.record_line == 0 && at.passage == kPassages) {
    stand_on(at, std::max(at.slot - 1, 0));
    return calls.at_last();
  }
  return true;
}

bool step_back(CoursePlace& at, const WalkCalls& calls) {
  if (at.slot > 0) {
    stand_on(at, at.slot - 1);
  } else if (at.passage > 1) {
    calls.load_bank(--at.passage);
    stand_on(at, kQuestionsPerPassage - 1);
  } else {
    return calls.at_first();
  }
  return true;
}

}  // namespace course

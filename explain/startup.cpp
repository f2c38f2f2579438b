// Explanation Mode start-up: the screen check, the three buffers, the window layout, the help file
// and the score file, read once and never written.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "explain/explanation_mode.h"
#include "winlib/window.h"

namespace explain {

ExplanationRun state;

namespace {

// Window 2, the explanation, is placed afresh each time it opens; window 6 is not used.
constexpr std::array<course::WindowPlace, 8> kLayout = {{
    {0, kTitle, 0, 0, 24, 78, 0},
    course::kQuestionTextPlace,
    course::kPassagePlace,
    {kChoicesWindow, " MY CHOICE | BEST ANSWER ", 19, 1, 21, 30, 1},
    course::kHelpPlace,
    {kBoundaryWindow, " SESSION STATUS ", 16, 10, 24, 62, 1},
    {kOptionWindow, " OPTION SELECTION ", 10, 18, 24, 59, 1},
    {kSearchWindow, "", 1, 1, 23, 77, 0},
}};

}  // namespace

void start_up() {
  state.buffers = course::start_question_program();
  state.search_direction = RESULT_NEXT;
  course::define_windows(kLayout);
  course::load_help(*state.buffers.help, course::kExplanationHelpFile);
  course::read_scores(state.score, course::ScoreReader::kExplanation);
}

void reset_explanation_mode() {
  winlib::reset_library();
  course::reset_course_files();
  course::reset_passage_viewer();
  state = {};
  reset_search_notice();
}

}  // namespace explain

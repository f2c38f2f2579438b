// Explanation Mode start-up: the screen check, the three buffers, the window layout, the help file
// and the score file, read once and never written.
#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "explain/explanation_mode.h"
#include "winlib/window.h"

namespace explain {

int review_filter = ALL;
int search_direction = RESULT_NEXT;
int visited_correct = 0;
int visited_incorrect = 0;
course::ScoreRecord score;
course::QuestionBuffers buffers;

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
  buffers = course::start_question_program();
  search_direction = RESULT_NEXT;
  course::define_windows(kLayout);
  course::load_help(*buffers.help, course::kExplanationHelpFile);
  course::read_scores(score, course::ScoreReader::kExplanation);
}

void reset_explanation_mode() {
  winlib::reset_library();
  course::reset_course_files();
  course::reset_passage_viewer();
  buffers = {};
  score = course::ScoreRecord{};
  review_filter = ALL;
  search_direction = RESULT_NEXT;
  visited_correct = visited_incorrect = 0;
  reset_search_notice();
}

}  // namespace explain

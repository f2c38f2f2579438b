// The explanation question screen: the filter that passes questions over behind the search notice,
// the question with the student's choice beside the best answer, and its keys: the explanation
// window (F5), the choices box (F6), help, and the passage.
#include <array>

#include "course/course_files.h"
#include "course/passage_viewer.h"
#include "explain/explanation_mode.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace explain {
namespace {

// Indexed by answer code + letter_offset; entry 0 stands for a skipped or missing answer.
constexpr std::array<const char*, 9> kChoiceTexts = {
    "skipped", " A ", " B ", " C ", " D ", " F ", " G ", " H ", " J ",
};

// What the key loop gives back for the two keys the question itself serves: apart from the answer
// codes and the navigation results, and never an exit code.
constexpr int kToggleExplanation = 1001;
constexpr int kToggleChoices = 1002;

// An open explanation whose top row lies above this reaches into the passage window.
constexpr int kBelowPassageWindow = 10;

// The notice is up from the first visit of a search until a question passes the filter.
bool notice_open = false;
// A passage loaded while the notice was up is drawn under it, and the screen that closing the
// notice gives back holds the passage from before the search.
bool passage_under_notice = false;

// The question on screen.
struct Shown {
  course::QuestionHeader header;
  int best = 0;    // best_answer
  int answer = 0;  // the student's code, 0 for skipped, unanswered or a code outside 1..4
  int letter_offset = 0;
  course::BlockRange best_block;
  course::BlockRange answer_block;  // only when answer != best
  int height = 0;                   // rows inside the explanation window
  int explanation_top = 21;
};

// The choices box and the explanation headings name a choice so; a best answer outside 1..4 is
// outside the course format and names nothing.
const char* choice_text(int code, int letter_offset) {
  if (code == 0) return kChoiceTexts[0];
  return code >= 1 && code <= 4 ? kChoiceTexts[code + letter_offset] : "";
}

// The explanation block of a choice; none for a best answer outside 1..4.
course::BlockRange choice_block(const course::RecordBlocks& blocks, int choice) {
  return choice >= 1 && choice <= 4 ? blocks.choices[choice - 1] : course::BlockRange{};
}

void write_block(const course::QuestionBank& bank, const course::BlockRange& b, int attribute) {
  for (int i = 0; i < b.count; ++i)
    winlib::window_puts(kExplanationWindow, course::line_at(bank, b.first + i), attribute);
}

void open_search_notice() {
  const bool opening = !notice_open;
  if (opening) {
    winlib::window_open(kSearchWindow, winlib::FRAME_SINGLE);
    notice_open = true;
    passage_under_notice = false;
  }
  winlib::window_clear(kSearchWindow);
  winlib::window_puts_at(kSearchWindow, 15, 29, "S E A R C H I N G", 12);
  // The search reads question banks as it goes: the notice is shown while it does.
  if (opening) platform::present();
}

// The screen from before the search comes back, with the passage window showing the passage now
// loaded: a student never sees a question under the text of another passage.
void close_search_notice(const course::PassageText& passage) {
  if (!notice_open) return;
  winlib::window_close(kSearchWindow, 0);
  notice_open = false;
  if (passage_under_notice) course::show_passage_window(passage);
  passage_under_notice = false;
}

void show_choices(const Shown& q) {
  if (q.best >= 1 && q.best <= 4) {
    winlib::window_puts_at(course::kQuestionWindow, q.header.choice_row[q.best - 1], 0,
                           course::choice_labels[q.best + q.letter_offset], 112);
  }
  winlib::window_open(kChoicesWindow, winlib::FRAME_DOUBLE_SIDES);
  winlib::window_clear(kChoicesWindow);
  const int attribute = q.answer == q.best ? 10 : 12;
  winlib::window_puts_at(kChoicesWindow, 0, q.answer == 0 ? 3 : 5,
                         choice_text(q.answer, q.letter_offset), attribute);
  winlib::window_puts_at(kChoicesWindow, 0, 12, "|", 7);
  winlib::window_puts_at(kChoicesWindow, 0, 17, choice_text(q.best, q.letter_offset), attribute);
}

void write_heading(const char* label, const char* choice) {
  winlib::window_puts(kExplanationWindow, label, 7);
  winlib::window_puts(kExplanationWindow, " ", 7);
  winlib::window_puts(kExplanationWindow, choice, 7);
  winlib::window_puts(kExplanationWindow, "\n", 7);
}

// Pre: the course keeps the height at 21 or less; a taller one stops the program with the range
// error of make_window.
void open_explanation(const course::QuestionBank& bank, Shown& q) {
  const course::BlockWindowPlace& w = course::kExplanationPlace;
  q.explanation_top = course::top_for_rows(w, q.height);
  winlib::make_window(kExplanationWindow, " EXPLANATION ", q.explanation_top, w.left, w.bottom,
                      w.right, 1);
  winlib::window_open(kExplanationWindow, winlib::FRAME_DOUBLE);
  winlib::window_clear(kExplanationWindow);
  winlib::window_xy(kExplanationWindow, 0, 0);
  if (q.answer != q.best) {
    write_heading(" MY CHOICE:  ", choice_text(q.answer, q.letter_offset));
    write_block(bank, q.answer_block, 12);
  }
  write_heading(" BEST ANSWER:", choice_text(q.best, q.letter_offset));
  write_block(bank, q.best_block, 10);
}

void close_explanation() {
  if (!winlib::window_is_open(kExplanationWindow)) return;
  winlib::window_close(kExplanationWindow, 1);
}

// Reads keys until one gives a result: a navigation result, or one of the two toggles.
int explain_keys(const Shown& q, const course::HelpText& help, const course::PassageText& passage) {
  for (;;) {
    const std::uint16_t key = winlib::window_getche(0);
    if (platform::is_char_key(key, platform::kKeyEsc)) return RESULT_EXIT;
    if (platform::is_char_key(key, platform::kKeySpace)) {
      state.search_direction = RESULT_NEXT;
      return RESULT_NEXT;
    }
    if (platform::char_of(key) != 0) continue;
    switch (key) {
      case platform::kKeyF3: state.search_direction = RESULT_PREVIOUS; return RESULT_PREVIOUS;
      case platform::kKeyF5: return kToggleExplanation;
      case platform::kKeyF6: return kToggleChoices;
      case platform::kKeyUp:
      case platform::kKeyDown:
        // The passage must not move under an explanation that covers it, even when it cannot
        // move.
        if (q.explanation_top < kBelowPassageWindow) close_explanation();
        break;
      default: break;
    }
    course::serve_help_and_passage_key(key, help, passage);
  }
}

}  // namespace

void reset_search_notice() { notice_open = passage_under_notice = false; }

int explain_question(const course::QuestionBank& bank, int s, const course::HelpText& help,
                     course::PassageText& passage) {
  Shown q;
  q.header = course::read_header(bank, s);
  const course::QuestionHeader& h = q.header;
  if (course::follow_passage(h.passage_number, h.question_number, passage) && notice_open)
    passage_under_notice = true;
  q.letter_offset = h.letter_set == 1 ? 4 : 0;
  if (state.review_filter != ALL) open_search_notice();

  q.best = h.best_answer;
  const int code = course::answer_for(state.score, h.question_number);
  const bool correct = code == q.best;
  ++(correct ? state.visited_correct : state.visited_incorrect);
  if (h.question_number == course::kQuestions) {
    if (state.review_filter == INCORRECT && state.visited_correct == course::kQuestions)
      return RESULT_NO_INCORRECT;
    if (state.review_filter == CORRECT && state.visited_incorrect == course::kQuestions)
      return RESULT_NO_CORRECT;
  }
  if ((state.review_filter == CORRECT && !correct) || (state.review_filter == INCORRECT && correct))
    return state.search_direction;
  close_search_notice(passage);
  course::follow_mark(h.question_number, passage);
  state.visited_correct = state.visited_incorrect = 0;

  course::write_question_rows(h.question_number, course::NumberFormat::kPadded, state.score);
  course::write_topic_row(h.topic_code);
  course::write_question_text(bank, s, h.text_lines);

  q.answer = code >= 1 && code <= 4 ? code : 0;
  const course::RecordBlocks blocks = course::record_blocks(h, s);
  q.best_block = choice_block(blocks, q.best);
  q.height = q.best_block.count + 1;
  if (q.answer != q.best) {
    // A skipped or missing answer is explained by the one line "skipped" that the loader keeps on
    // bank line 2. A choice with no lines still has its heading.
    q.answer_block = q.answer == 0 ? course::BlockRange{2, 1} : choice_block(blocks, q.answer);
    q.height += q.answer_block.count + 1;
  }

  winlib::window_xy(0, 23, 76);
  show_choices(q);

  int result = 0;
  for (;;) {
    result = explain_keys(q, help, passage);
    if (result == kToggleExplanation) {
      if (winlib::window_is_open(kExplanationWindow))
        close_explanation();
      else
        open_explanation(bank, q);
    } else if (result == kToggleChoices) {
      if (winlib::window_is_open(kChoicesWindow))
        winlib::window_close(kChoicesWindow, 0);
      else
        show_choices(q);
    } else {
      break;
    }
  }
  close_explanation();
  winlib::window_close(kChoicesWindow, 0);
  return result;
}

}  // namespace explain

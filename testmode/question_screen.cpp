// The test question screen: one question beside its passage, and the answer loop that moves the
// "X" over SKIP and the four choices while the clock runs.
#include <cstdio>

#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "platform/platform.h"
#include "testmode/test_mode.h"
#include "winlib/window.h"

namespace testmode {
namespace {

// Shows one question and turns keys into an answer code. show_question reads the record, loads its
// passage if needed, draws the texts and passes the stored answer to answer_loop. That loop lets
// the clock step whenever no key waits, and returns a box number or a navigation result.
// show_question then stores and saves a real answer and passes the result to its caller. Key sets,
// letter rows and boxes share one order, SKIP first.
constexpr const char* kKeySets[2] = {"sabcd", "sfghj"};
constexpr const char* kLetterRows[2] = {" SKIP   A     B     C     D",
                                        " SKIP   F     G     H     J"};

// selection indexes box_column directly, so it must already be within 0 to 4.
void draw_marker(int selection, int ch, int attribute) {
  winlib::window_xy(0, 22, box_column[selection]);
  winlib::window_putchar(0, ch, attribute);
}

int answer_loop(int start_code, const char* key_set, const course::HelpText& help,
                const course::PassageText& passage) {
  using namespace winlib;
  // Both an unanswered 0 and a skipped 9 start on SKIP.
  int selection = (start_code >= 1 && start_code <= 4) ? start_code : 0;
  draw_marker(selection, 'X', 3);
  for (;;) {
    if (!platform::key_waiting()) {
      // Expiry leaves the same way as Esc; clock_step has by then saved the scores and shown its
      // notice.
      if (clock_step()) return RESULT_EXIT;
      continue;
    }
    const std::uint16_t key = get_key();
    // The mark is wiped before the key is handled, while selection still names its old box.
    draw_marker(selection, ' ', 7);
    const int ch = key & 0xFF;
    if (ch != 0) {
      const int lower = (ch >= 'A' && ch <= 'Z') ? ch + ('a' - 'A') : ch;
      // A letter answers at once, without Enter. The place in the set less one is the box: "g" is
      // third in "sfghj" and gives 2, while "s" gives 0 for SKIP.
      if (const int n = char_index(key_set, lower); n != 0) return n - 1;
      if (ch == 13) return selection;
      if (ch == 27) return RESULT_EXIT;
      if (ch == ' ') ++selection;
    } else {
      // A key with no character in its low byte is told apart by its high byte.
      switch (key >> 8) {
        case 59: course::show_help(help, 1); break;
        case 61: return RESULT_PREVIOUS;
        case 65: toggle_clock(); break;
        case 66: show_status(); break;
        case 71: course::show_passage_full(passage); break;
        case 72: course::passage_line_forward(passage); break;
        case 80: course::passage_line_back(passage); break;
        case 75: --selection; break;
        case 77: ++selection; break;
        default: break;
      }
    }
    // Wraps before drawing: a step right from 4 lands on 0, a step left from 0 on 4.
    if (selection > 4) selection = 0;
    if (selection < 0) selection = 4;
    draw_marker(selection, 'X', 3);
  }
}

}  // namespace

int show_question(const course::QuestionBank& bank, int record_line, const course::HelpText& help,
                  course::PassageText& passage) {
  using namespace winlib;
  const course::QuestionHeader header = course::read_header(bank, record_line);

  // A question that names no passage (0) keeps the one on screen.
  const int p = header.passage_number;
  // The range test guards the file name table, and the comparison spares reading and redrawing a
  // passage that is already loaded.
  if (p >= 1 && p <= course::kPassages && p != loaded_passage) {
    course::read_passage(passage, course::passage_file_names[p]);
    course::show_passage_window(passage);
    loaded_passage = p;
  }

  char number[8];
  std::snprintf(number, sizeof number, "%2d", header.question_number);
  window_xy(0, 9, 2);
  window_puts(0, "QUESTION: ", 7);
  window_xy(0, 9, 12);
  window_puts(0, number, 14);
  window_xy(0, 0, 2);
  window_puts(0, "STUDENT: ", 7);
  window_xy(0, 0, 11);
  window_puts(0, score.student_name.data(), 3);

  window_clear(1);
  for (int i = 1; i <= header.text_lines && record_line + i < course::QuestionBank::kLines; ++i)
    window_puts(1, bank.line[record_line + i].data(), 3);

  const int letter_set = header.letter_set == 1 ? 1 : 0;
  window_xy(0, 21, 0);
  window_puts(0, kLetterRows[letter_set], 7);

  // Guards the index into answers; a question numbered outside the range can be worked, but
  // nothing is stored for it.
  const bool numbered = header.question_number >= 1 && header.question_number <= course::kAnswers;
  const int current = numbered ? score.answers[header.question_number - 1] : 0;
  int result = answer_loop(current, kKeySets[letter_set], help, passage);
  // The loop's 0 means SKIP, but a stored 0 means unanswered, so it becomes the skipped code
  // before it is saved.
  if (result == 0) result = course::ANSWER_SKIPPED;
  // The navigation results must stay at or below zero, or they would be stored as answers.
  if (result > 0 && numbered) {
    score.answers[header.question_number - 1] = static_cast<std::int16_t>(result);
    // Saved at once, so that a crash or a lost terminal costs at most the question being worked.
    save_scores();
  }
  return result;
}

}  // namespace testmode

// The screen pieces that Test, Explanation and Tutorial Mode share, written once.
#include "course/question_screen.h"

#include <cstdio>

#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "platform/keys.h"
#include "winlib/buffer.h"
#include "winlib/window.h"

namespace course {

// Start the screen before anything else here, since the later steps draw on it. Ownership of the
// three buffers passes to the caller, and the screen functions only borrow them by reference.
QuestionBuffers start_question_program() {
  winlib::start_screen();
  // The passage window's interior is the region that the line moves scroll.
  winlib::scroll_top = kPassagePlace.top + 1;
  // The frame takes one cell on each side, so columns 3-75 leave 4-74 to scroll; scrolling wider
  // would drag the frame along with the text.
  winlib::scroll_left = kPassagePlace.left + 1;
  winlib::scroll_bottom = kPassagePlace.bottom - 1;
  winlib::scroll_right = kPassagePlace.right - 1;
  // No question names passage -1, so the first follow_passage loads one even when the question
  // names 0.
  loaded_passage = -1;

  QuestionBuffers buffers;
  buffers.bank = winlib::take_buffer<QuestionBank>();
  buffers.help = winlib::take_buffer<HelpText>();
  buffers.passage = winlib::take_buffer<PassageText>();

  winlib::clear_screen();
  winlib::set_cursor(0, 0);
  return buffers;
}

void define_windows(std::span<const WindowPlace> layout) {
  for (const WindowPlace& w : layout)
    winlib::make_window(w.number, w.title, w.top, w.left, w.bottom, w.right, w.framed);
}

// Needs define_windows first, and must come before follow_passage, which draws into the passage
// window opened here.
void open_question_screen(const char* key_line) {
  winlib::window_open(0, winlib::FRAME_SINGLE);
  winlib::window_open(kQuestionWindow, winlib::FRAME_SINGLE);
  winlib::screen_puts(24, 0, key_line, 7);
  winlib::window_open(kPassageWindow, winlib::FRAME_SINGLE);
}

void write_question_rows(int question_number, NumberFormat format, const ScoreRecord& score) {
  char number[16];
  // The fixed width lets a shorter number cover a longer one: going back from 10 to 9 writes " 9",
  // which wipes the old 1.
  std::snprintf(number, sizeof number, format == NumberFormat::kTest ? "%2d" : " %2d ",
                question_number);
  winlib::window_xy(0, 9, 2);
  winlib::window_puts(0, "QUESTION: ", 7);
  // Column 12 is 2 plus the ten characters of the label.
  winlib::window_xy(0, 9, 12);
  winlib::window_puts(0, number, 14);
  winlib::window_xy(0, 0, 2);
  winlib::window_puts(0, "STUDENT: ", 7);
  winlib::window_xy(0, 0, 11);
  winlib::window_puts_plain(0, score.student_name.data(), 3);  // as it was typed
}

void write_topic_row(int topic_code) {
  // Checked before indexing; slot 0 counts as unknown too.
  const bool known = topic_code >= 1 && topic_code < static_cast<int>(topic_names.size());
  winlib::window_xy(0, 0, 51);
  winlib::window_puts(0, "TOPIC: ", 7);
  winlib::window_xy(0, 0, 57);
  // An unknown topic blanks the whole field, so that the last question's topic does not stay.
  winlib::window_puts(0, known ? topic_names[topic_code] : "                    ", 3);
}

void write_question_text(const QuestionBank& bank, int record_line, int text_lines) {
  winlib::window_clear(kQuestionWindow);
  winlib::window_xy(kQuestionWindow, 0, 0);
  // The count is the course file's: lines past the table are not there to show.
  for (int i = 1; i <= text_lines && record_line + i < QuestionBank::kLines; ++i)
    winlib::window_puts(kQuestionWindow, line_at(bank, record_line + i), 3);
}

int answer_for(const ScoreRecord& score, int question_number) {
  // Question numbers start at 1 and the array at 0, so question 75 reads answers[74].
  return question_number >= 1 && question_number <= kAnswers ? score.answers[question_number - 1]
                                                             : ANSWER_NONE;
}

// A caller with a window over the passage must close it first, as explain_keys does.
bool serve_help_and_passage_key(std::uint16_t key, const HelpText& help,
                                const PassageText& passage) {
  switch (key) {
    case platform::kKeyF1: show_help(help, 1); return true;
    case platform::kKeyHome: show_passage_full(passage); return true;
    case platform::kKeyUp: passage_line_forward(passage); return true;
    case platform::kKeyDown: passage_line_back(passage); return true;
    default: return false;
  }
}

}  // namespace course

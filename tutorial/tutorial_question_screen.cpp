// The tutorial question screen: one question beside its passage, worked in at most two tries.
// Every choice opens its explanation at once; a wrong first try offers the hint and blocks that
// choice for the second try; a wrong second try marks the best answer and explains it.
#include <cstdio>
#include <string>

#include "course/course_files.h"
#include "course/passage_viewer.h"
#include "course/question_screen.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tutorial/tutorial_mode.h"
#include "winlib/choice.h"
#include "winlib/window.h"

namespace tutorial {

namespace {

constexpr int kScreen = 0;
constexpr int kQuestionWindow = course::kQuestionWindow;
constexpr int kExplanationWindow = 2;
constexpr int kHintWindow = 3;
constexpr int kLetterRow = 21;
constexpr int kBoxRow = 22;
// F2 pressed after a wrong first try: apart from the answer codes and the navigation results, and
// never an exit code.
constexpr int RESULT_HINT = 1001;

constexpr const char* kAnswerKeys[2] = {"abcd", "fghj"};
constexpr const char* kLetterRows[2] = {"  A      B      C      D", "  F      G      H      J"};
constexpr const char* kBlankRow =
    "                                                               ";  // 63 blanks

std::string padded(const char* text) {
  std::string row = text;
  row.resize(74, ' ');
  return row + "\n";
}

enum Kind { kBest, kIncorrect };

// The question on screen and what its key loops need.
struct Question {
  const course::QuestionBank* bank = nullptr;
  const course::HelpText* help = nullptr;
  course::PassageText* passage = nullptr;
  course::QuestionHeader header;
  course::RecordBlocks blocks;  // worked out once from the header's counts
  int letter_set = 0;
};

Question question;

// State kept across the questions of a run (the passage on screen is the passage viewer's).
int letter_offset = 0;
int first_choice = -1;
// Window 2's title lives as long as its definition.
char explanation_title[40];

bool choice_in_range(int index) { return index >= 0 && index < 4; }

void close_if_open(int window) {
  if (winlib::window_is_open(window)) winlib::window_close(window, 1);
}

void write_lines(int window, course::BlockRange range, int attribute) {
  for (int i = range.first; i < range.first + range.count; ++i)
    winlib::window_puts(window, course::line_at(*question.bank, i), attribute);
}

void blank_answer_rows() {
  winlib::window_puts_at(kScreen, kLetterRow, 0, kBlankRow, 7);
  winlib::window_puts_at(kScreen, kBoxRow, 0, kBlankRow, 7);
}

void show_explanation(int index, Kind kind) {
  if (!choice_in_range(index)) return;
  const int label = index + 1 + letter_offset;
  std::snprintf(explanation_title, sizeof explanation_title, "%s%s",
                kind == kBest ? " BEST ANSWER " : " INCORRECT CHOICE ",
                course::choice_labels[label]);
  const int lines = question.header.choice_expl_lines[index];
  const course::BlockWindowPlace& w = course::kTutorialExplanationPlace;
  winlib::make_window(kExplanationWindow, explanation_title, course::top_for_rows(w, lines), w.left,
                      w.bottom, w.right, 1);
  winlib::window_open(kExplanationWindow, winlib::FRAME_DOUBLE);
  winlib::window_clear(kExplanationWindow);
  winlib::window_xy(kExplanationWindow, 0, 0);
  write_lines(kExplanationWindow, question.blocks.choices[index], kind == kBest ? 10 : 12);
}

void toggle_explanation(int index, Kind kind) {
  if (winlib::window_is_open(kExplanationWindow)) {
    winlib::window_close(kExplanationWindow, 1);
  } else {
    show_explanation(index, kind);
  }
}

void show_hint() {
  const course::BlockWindowPlace& w = course::kTutorialHintPlace;
  winlib::make_window(kHintWindow, " HINT ", course::top_for_rows(w, question.header.hint_lines),
                      w.left, w.bottom, w.right, 1);
  winlib::window_open(kHintWindow, winlib::FRAME_DOUBLE_SIDES);
  winlib::window_clear(kHintWindow);
  winlib::window_xy(kHintWindow, 0, 0);
  write_lines(kHintWindow, question.blocks.hint, 13);
}

void mark_choice(int choice, const char* text, int attribute) {
  if (choice < 1 || choice > 4) return;
  winlib::window_puts_at(kQuestionWindow, question.header.choice_row[choice - 1], 0, text,
                         attribute);
}

void mark_best_choice(int choice) {
  if (choice >= 1 && choice <= 4)
    mark_choice(choice, course::choice_labels[choice + letter_offset], 112);
}

void mark_wrong_choice(int choice) { mark_choice(choice, "*", 12); }

void restore_answer_rows(int letter_set) {
  blank_answer_rows();
  winlib::window_puts_at(kScreen, kLetterRow, 0, kLetterRows[letter_set], 7);
  winlib::window_puts_at(kScreen, kBoxRow, 0, answer_box_prompt().c_str(), 7);
}

// F1, F8, Home and the passage arrows, served alike in every key loop.
void serve_common_key(std::uint16_t key) {
  if (key == platform::kKeyF8) {
    show_status_window(MESSAGE_BLANK);
  } else if (platform::char_of(key) == 0) {
    course::serve_help_and_passage_key(key, *question.help, *question.passage);
  }
}

// The chosen index 0..3, or RESULT_EXIT. On the second try the first choice's box is blocked: the
// cursor is not drawn there and passes over it, though its letter and Enter on it still return it.
int choose_answer(int try_number) {
  int start = 0;
  int blocked = -1;
  if (try_number == 2 && choice_in_range(first_choice)) {
    blocked = first_choice;
    winlib::window_xy(kScreen, kBoxRow, state.answer_box_columns[blocked]);
    winlib::window_putchar(kScreen, '*', 12);
    start = blocked == 0 ? 1 : 0;
  }
  const winlib::ChoiceRow row = {kAnswerKeys[question.letter_set], 4, platform::kKeyLeft,
                                 platform::kKeyRight};
  const winlib::ChoiceCalls calls = {
      .mark =
          [blocked](int box, bool shown) {
            if (box == blocked) return;
            winlib::window_xy(kScreen, kBoxRow, state.answer_box_columns[box]);
            winlib::window_putchar(kScreen, shown ? 'X' : ' ', shown ? 3 : 7);
          },
      .read_key = [] { return static_cast<int>(winlib::window_getche(kScreen)); },
      .other_key = [](std::uint16_t key) -> std::optional<int> {
        if (platform::is_char_key(key, platform::kKeyEsc)) return RESULT_EXIT;
        serve_common_key(key);
        return std::nullopt;
      },
  };
  return winlib::choose(row, start, calls);
}

// After a wrong first try: RESULT_CONTINUE, RESULT_HINT or RESULT_EXIT.
int wait_after_wrong(int wrong) {
  for (;;) {
    const std::uint16_t key = winlib::window_getche(kScreen);
    if (platform::is_char_key(key, platform::kKeySpace)) {
      close_if_open(kHintWindow);
      close_if_open(kExplanationWindow);
      return RESULT_CONTINUE;
    }
    if (platform::is_char_key(key, platform::kKeyEsc)) return RESULT_EXIT;
    if (key == platform::kKeyF2) return RESULT_HINT;
    if (key == platform::kKeyF5) {
      // The hint lies over the explanation: it goes first, so that each restores what it covered.
      close_if_open(kHintWindow);
      toggle_explanation(wrong, kIncorrect);
    } else {
      serve_common_key(key);
    }
  }
}

// After the verdict on a choice, whose explanation is open: RESULT_CONTINUE or RESULT_EXIT.
int wait_continue(int index, Kind kind) {
  blank_answer_rows();
  winlib::window_puts_at(kScreen, kBoxRow, 0,
                         padded(" <SPACE BAR> CONTINUE :  <F5> EXPLANATION").c_str(), 7);
  for (;;) {
    const std::uint16_t key = winlib::window_getche(kScreen);
    if (platform::is_char_key(key, platform::kKeySpace)) {
      close_if_open(kExplanationWindow);
      return RESULT_CONTINUE;
    }
    if (platform::is_char_key(key, platform::kKeyEsc)) return RESULT_EXIT;
    if (key == platform::kKeyF5) {
      toggle_explanation(index, kind);
    } else {
      serve_common_key(key);
    }
  }
}

void count_correct(int try_number) {
  const int topic = question.header.topic_code;
  if (topic < 1 || topic > 6) return;
  if (try_number == 1)
    ++state.topic_tally[topic].correct_try1;
  else
    ++state.topic_tally[topic].correct_try2;
}

// The first try's choice, stored the moment it is made. The save waits until the verdict is on
// the screen and runs before the next key is read, so the disk never stands between the key and
// its explanation; a quit, a hang-up or the program's end still saves it.
void store_first_choice(int index) {
  const int number = question.header.question_number;
  if (number >= 1 && number <= course::kAnswers) {
    state.score.answers[number - 1] = static_cast<std::int16_t>(index + 1);
    platform::after_presenting([] { save_scores(); });
  }
}

void show_question_rows(int record_line) {
  const course::QuestionHeader& h = question.header;
  course::follow_passage(h.passage_number, h.question_number, *question.passage);
  course::follow_mark(h.question_number, *question.passage);
  course::write_question_rows(h.question_number, course::NumberFormat::kPadded, state.score);
  if (h.topic_code >= 1 && h.topic_code <= 6) ++state.topic_tally[h.topic_code].questions_seen;
  course::write_topic_row(h.topic_code);
  course::write_question_text(*question.bank, record_line, h.text_lines);
}

int work_question() {
  const int best = question.header.best_answer;
  int try_number = 1;
  for (;;) {
    if (try_number == 2) close_if_open(kExplanationWindow);
    const int index = choose_answer(try_number);
    if (index == RESULT_EXIT) return RESULT_EXIT;
    if (try_number == 1) {
      first_choice = index;
      store_first_choice(index);
    } else if (index == first_choice) {
      continue;  // the first try's choice cannot be chosen again
    }
    if (index + 1 == best) {
      count_correct(try_number);
      mark_best_choice(best);
      show_explanation(index, kBest);
      return wait_continue(index, kBest);
    }
    mark_wrong_choice(index + 1);
    show_explanation(index, kIncorrect);
    if (try_number == 2) {
      if (wait_continue(index, kIncorrect) == RESULT_EXIT) return RESULT_EXIT;
      close_if_open(kExplanationWindow);
      mark_best_choice(best);
      show_explanation(best - 1, kBest);
      return wait_continue(best - 1, kBest);
    }
    try_number = 2;
    blank_answer_rows();
    winlib::window_puts_at(kScreen, kBoxRow, 0,
                           padded(" <SPACE BAR> CONTINUE : <F2> HINT :  <F5> EXPLANATION").c_str(),
                           7);
    for (;;) {
      const int result = wait_after_wrong(index);
      if (result == RESULT_EXIT) return RESULT_EXIT;
      if (result == RESULT_CONTINUE) break;
      if (winlib::window_is_open(kHintWindow))
        winlib::window_close(kHintWindow, 1);
      else
        show_hint();
    }
    close_if_open(kHintWindow);
    restore_answer_rows(question.letter_set);
  }
}

}  // namespace

const std::string& answer_box_prompt() {
  static const std::string prompt = " [ ]    [ ]    [ ]    [ ] :" + std::string(47, ' ') + "\n";
  return prompt;
}

void reset_question_screen() {
  question = Question{};
  letter_offset = 0;
  first_choice = -1;
}

int present_question(const course::QuestionBank& bank, int record_line,
                     const course::HelpText& help, course::PassageText& passage) {
  question = Question{};
  question.bank = &bank;
  question.help = &help;
  question.passage = &passage;
  question.header = course::read_header(bank, record_line);
  question.blocks = course::record_blocks(question.header, record_line);
  question.letter_set = question.header.letter_set == 1 ? 1 : 0;

  show_question_rows(record_line);
  letter_offset = question.letter_set == 1 ? 4 : 0;
  winlib::window_puts_at(kScreen, kLetterRow, 0, kLetterRows[question.letter_set], 7);
  first_choice = -1;

  const int result = work_question();
  restore_answer_rows(question.letter_set);
  return result;
}

}  // namespace tutorial

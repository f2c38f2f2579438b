// The analysis screen: start-up, the first help page, the summary rows and the two tables.
#include <array>
#include <cstdio>
#include <string>

#include "course/format/course_format.h"
#include "course/help_viewer.h"
#include "course/results.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "score/score.h"
#include "winlib/buffer.h"
#include "winlib/window.h"

namespace score {

// Runs the analysis program from its first help page to its exit, with its data held in these
// globals. orq_es_main resets them, loads the help text, the scores and the item table, and works
// out counts from the last two. The drawing functions and print_report read the results, so they
// depend on that order. show_analysis hands control back for each print, and its Esc branch ends
// the program.
course::ScoreRecord scores;
course::ItemTable item_table;
Counts counts;
std::unique_ptr<course::HelpText> help_text;

void reset_score() {
  scores = course::ScoreRecord{};
  item_table = course::ItemTable{};
  counts = Counts{};
  help_text.reset();
}

void show_start_help() {
  using namespace winlib;
  // help_text is null after reset_score, so the buffer must be taken and loaded before this
  // function runs.
  const course::HelpLines help = course::help_lines(*help_text);
  window_open(course::kHelpWindow, FRAME_SINGLE);
  course::write_section(help, 0);
  for (;;) {
    const std::uint16_t k = window_getche(0);
    if (platform::is_char_key(k, platform::kKeySpace)) break;
    if (k == platform::kKeyF9) {
      course::write_section(help, 1);
      // This wait uses up its own Space: the first one leads from section 1 back to section 0, and
      // another is needed to close the help.
      wait_for_space();
      course::write_section(help, 0);
    }
  }
  window_close(course::kHelpWindow, 0);
}

void show_summary() {
  using namespace winlib;
  window_xy(0, 0, 1);
  window_puts(0, "STUDENT: ", 7);
  window_xy(0, 0, 11);
  window_puts_plain(0, scores.student_name.data(), 3);  // as it was typed
  const auto two_digits = [](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", n);
    return std::string(text);
  };
  // The value is an owned string because two_digits and format_percent return temporaries; the
  // c_str() pointers below stay valid as long as rows does.
  struct Row {
    const char* label;
    std::string value;
  };
  const std::array<Row, 4> rows = {{
      {"Total Questions     = ", two_digits(course::kQuestions)},
      {"Questions Correct   = ", two_digits(counts.total_correct)},
      {"Questions Incorrect = ", two_digits(course::kQuestions - counts.total_correct)},
      {"Percent Correct     = ", format_percent(counts.total_correct, course::kQuestions, 4)},
  }};
  for (int i = 0; i < 4; ++i) {
    window_puts_at(0, 2 + i, 11, rows[i].label, 7);
    window_puts_at(0, 2 + i, 35, rows[i].value.c_str(), 3);
  }
}

// Draws both tables again on each call, groups on rows 8 and 9 and topics on rows 12 to 17, then
// ignores keys other than Esc and F9.
int show_analysis() {
  using namespace winlib;
  window_xy(0, 7, 0);
  window_puts(0, "     TOPIC                        QUESTIONS   CORRECT   PERCENT  ", 7);
  for (int g = 1; g <= kGroups; ++g) {
    window_xy(0, 7 + g, 0);
    window_puts(
        0, screen_row(group_names[g], counts.group_questions[g], counts.group_correct[g]).c_str(),
        3);
  }
  window_xy(0, 11, 0);
  window_puts(0, "     ITEM                        QUESTIONS   CORRECT   PERCENT  ", 7);
  for (int t = 1; t <= kTopics; ++t) {
    window_xy(0, 11 + t, 0);
    window_puts(
        0, screen_row(item_names[t], counts.topic_questions[t], counts.topic_correct[t]).c_str(),
        3);
  }
  window_xy(0, 22, 0);
  window_puts(0, "<ESC> EXIT :  <F9> PRINT  ", 7);
  for (;;) {
    const std::uint16_t k = window_getche(0);
    if (platform::is_char_key(k, platform::kKeyEsc)) platform::exit_program(course::RESULT_EXIT);
    if (k == platform::kKeyF9) return RESULT_PRINT;
  }
}

void orq_es_main() {
  using namespace winlib;
  reset_score();
  start_screen();
  help_text = take_buffer<course::HelpText>();
  clear_screen();
  set_cursor(0, 0);
  make_window(0, kTitle, 0, 0, 24, 78, 1);
  const course::WindowPlace& h = course::kAnalysisHelpPlace;
  make_window(h.number, h.title, h.top, h.left, h.bottom, h.right, h.framed);
  // print_report's window. Columns 25 to 55 leave 29 inside the frame, room for a failure reason
  // of up to 27 characters starting at column 1; narrow one and the other must follow.
  make_window(9, "", 19, 25, 23, 55, 1);
  window_open(0, FRAME_SINGLE);
  printer_wait = wait_for_space;

  course::load_help(*help_text, course::kAnalysisHelpFile);
  course::read_scores(scores, course::ScoreReader::kAnalysis);
  course::read_item_table(item_table);
  show_start_help();

  // Counted once, after both reads: the answers do not change here, so the screen and every
  // printed report show the same figures.
  counts = count_answers(item_table, scores.answers);
  show_summary();
  // There is no way out of this loop itself, as [[noreturn]] requires; after a print the tables
  // are drawn anew.
  for (;;)
    if (show_analysis() == RESULT_PRINT) print_report();
}

}  // namespace score

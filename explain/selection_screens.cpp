// The screens between the questions: the option screen that chooses the filter, the start screen
// that chooses the passage, and the first/last question message.
#include <array>

#include "explain/explanation_mode.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace explain {
namespace {

// Draws the two selection screens and the boundary message through winlib and turns the keys read
// there into what run_pass works with. select_filter opens kOptionWindow and leaves it open but
// cleared; select_start draws into that same window and closes it, so the two must run in that
// order. The filter goes into the shared state, while the passage and the boundary key are return
// values. Esc on a selection screen ends the program, but show_boundary hands it back to its
// caller.
struct Line {
  int row;
  const char* text;
};

constexpr std::array<Line, 3> kOptionLines = {{
    {1, "   <F1> to Examine ALL Questions    "},
    {4, "   <F3> to Examine CORRECT Answers  "},
    {7, "   <F5> to Examine INCORRECT Answers"},
}};

struct StartLine {
  int row;
  std::uint16_t key;
  const char* text;
};
// A line's position here decides the passage: select_start returns the index plus one, so F5, at
// index 2, gives passage 3.
constexpr std::array<StartLine, 5> kStartLines = {{
    {1, platform::kKeyF1, " <F1>   -  Start from beginning"},
    {3, platform::kKeyF3, " <F3>   -  Start at Question 16"},
    {5, platform::kKeyF5, " <F5>   -  Start at Question 31"},
    {7, platform::kKeyF7, " <F7>   -  Start at Question 46"},
    {9, platform::kKeyF9, " <F9>   -  Start at Question 61"},
}};

void put_exit_line() {
  winlib::window_puts_at(kOptionWindow, 12, 0, "              <ESC> EXIT", 7);
}

// The next key; Esc ends the program, as on both selection screens.
std::uint16_t selection_key() {
  const std::uint16_t key = winlib::get_key();
  if (platform::is_char_key(key, platform::kKeyEsc)) platform::exit_program(RESULT_EXIT);
  return key;
}

}  // namespace

void select_filter() {
  winlib::window_open(kOptionWindow, winlib::FRAME_DOUBLE);
  winlib::window_clear(kOptionWindow);
  for (const Line& line : kOptionLines)
    winlib::window_puts_at(kOptionWindow, line.row, 0, line.text, 7);
  // run_pass leaves this value when a filtered search ends without a match, whichever filter was
  // in use. Clearing it shows the notice only once.
  if (state.search_direction == RESULT_NO_INCORRECT) {
    winlib::window_puts_at(kOptionWindow, 11, 0, "           NO MATCHES FOUND", 13);
    state.search_direction = 0;
  }
  put_exit_line();
  for (;;) {
    const std::uint16_t key = selection_key();
    if (key == platform::kKeyF1) state.review_filter = ALL;
    if (key == platform::kKeyF3) state.review_filter = CORRECT;
    if (key == platform::kKeyF5) state.review_filter = INCORRECT;
    if (key == platform::kKeyF1 || key == platform::kKeyF3 || key == platform::kKeyF5) break;
  }
  winlib::window_clear(kOptionWindow);
}

int select_start() {
  for (const StartLine& line : kStartLines)
    winlib::window_puts_at(kOptionWindow, line.row, 0, line.text, 7);
  put_exit_line();
  int passage = 0;
  // Zero means nothing chosen yet, so a key outside the table just reads again.
  while (passage == 0) {
    const std::uint16_t key = selection_key();
    for (int i = 0; i < static_cast<int>(kStartLines.size()); ++i)
      if (key == kStartLines[i].key) passage = i + 1;
  }
  winlib::window_close(kOptionWindow, 0);
  return passage;
}

int show_boundary(Boundary kind) {
  winlib::window_open(kBoundaryWindow, winlib::FRAME_SINGLE);
  winlib::window_puts_at(kBoundaryWindow, 1, 0,
                         kind == FIRST_QUESTION ? "                 -FIRST QUESTION- "
                                                : "                 -LAST QUESTION-  ",
                         12);
  winlib::window_puts_at(kBoundaryWindow, 5, 8, "SPACE BAR to CONTINUE : <ESC> to EXIT", 7);
  // Reduced to its character, because boundary in the driver compares the result with
  // char_of(kKeyEsc).
  const int ch = platform::char_of(winlib::wait_for_keys({platform::kKeyEsc, platform::kKeySpace}));
  winlib::window_close(kBoundaryWindow, 0);
  return ch;
}

}  // namespace explain

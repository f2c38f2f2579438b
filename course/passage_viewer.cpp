// The passage window, its line moves, the full view and the key label.
#include "course/passage_viewer.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "course/course_files.h"
#include "course/help_viewer.h"
#include "platform/keys.h"
#include "winlib/window.h"

namespace course {

int passage_top = 0;
int passage_bottom = 0;
int loaded_passage = -1;

void reset_passage_viewer() {
  passage_top = passage_bottom = 0;
  loaded_passage = -1;
}

namespace {

constexpr int kFullWindow = kHelpWindow;
constexpr int kPageLines = 19;

// Line 1 begins with the passage's line count, which is for the programs, not the student: it is
// shown blanked, so that the title keeps its column.
void put_line(int window, const PassageText& passage, int i) {
  const int attr = i % 2 == 1 ? 14 : 3;
  if (i != 1) {
    winlib::window_puts(window, line_at(passage, i), attr);
    return;
  }
  std::array<char, PassageText::kWidth> line = passage.line[1];
  std::size_t c = 0;
  while (c < line.size() && (line[c] == ' ' || line[c] == '\t')) ++c;
  for (; c < line.size() && line[c] >= '0' && line[c] <= '9'; ++c) line[c] = ' ';
  line.back() = '\0';
  winlib::window_puts(window, line.data(), attr);
}

void draw_page(const PassageText& passage, int first, int last, int limit) {
  winlib::window_clear(kFullWindow);
  winlib::window_xy(kFullWindow, 0, 0);
  // The first page of a short passage stops at its last line rather than showing stale table lines.
  for (int i = first; i <= last && i <= limit; ++i) put_line(kFullWindow, passage, i);
  winlib::window_xy(kFullWindow, 19, 0);
  winlib::window_puts(kFullWindow, " <Pg Up> :  <Pg Dn> :  <End> ", 7);
}

}  // namespace

void show_passage_window(const PassageText& passage) {
  const int n = passage_line_count(passage);
  passage_top = 2;
  passage_bottom = 7;
  const int last = n < 7 ? n : 7;
  winlib::window_clear(kPassageWindow);
  winlib::window_xy(kPassageWindow, 0, 0);
  for (int i = 2; i <= last; ++i) put_line(kPassageWindow, passage, i);
}

bool follow_passage(int passage_number, int question_number, PassageText& passage) {
  const bool names_one = passage_number >= 1 && passage_number <= kPassages;
  if (!names_one && loaded_passage < 0 && question_number >= 1 && question_number <= kQuestions)
    passage_number = (question_number - 1) / kQuestionsPerPassage + 1;
  else if (!names_one)
    return false;
  if (passage_number == loaded_passage) return false;
  read_passage(passage, passage_file_names[passage_number]);
  show_passage_window(passage);
  loaded_passage = passage_number;
  return true;
}

void passage_line_forward(const PassageText& passage) {
  if (passage_bottom > passage_line_count(passage)) return;
  winlib::scroll_window(6);
  ++passage_top;
  ++passage_bottom;
  winlib::window_xy(kPassageWindow, 5, 0);
  put_line(kPassageWindow, passage, passage_bottom);
}

void passage_line_back(const PassageText& passage) {
  if (passage_top <= 1) return;
  winlib::scroll_window(7);
  --passage_top;
  --passage_bottom;
  winlib::window_xy(kPassageWindow, 0, 0);
  put_line(kPassageWindow, passage, passage_top);
}

int mark_line(const PassageText& passage, int question_number) {
  if (question_number < 1 || question_number > kQuestions) return 0;
  const int last = passage_line_count(passage) + 1;
  for (const int n : {question_number, (question_number - 1) % kQuestionsPerPassage + 1}) {
    char mark[8];
    std::snprintf(mark, sizeof mark, "@%d}", n);
    for (int i = 1; i <= last && i < PassageText::kLines; ++i)
      if (std::strstr(line_at(passage, i), mark) != nullptr) return i;
  }
  return 0;
}

void follow_mark(int question_number, const PassageText& passage) {
  if (passage_top == 0) return;  // no passage on screen yet
  const int line = mark_line(passage, question_number);
  if (line == 0 || (line >= passage_top && line <= passage_bottom)) return;
  // Line moves, one at a time, keep the window as the arrow keys would have left it; each stops
  // itself at the passage's ends.
  for (int top = passage_top; passage_top + 1 < line; top = passage_top) {
    passage_line_forward(passage);
    if (passage_top == top) break;
  }
  for (int top = passage_top; passage_top + 1 > line; top = passage_top) {
    passage_line_back(passage);
    if (passage_top == top) break;
  }
}

void show_passage_full(const PassageText& passage) {
  const int limit = passage_line_count(passage) + 1;
  int first = 1;
  int last = kPageLines;
  int remembered = 0;
  bool at_end = false;
  winlib::window_open(kFullWindow, winlib::FRAME_SINGLE);
  draw_page(passage, first, last, limit);
  for (;;) {
    // Told by the scan code alone, as the keypad's digits share these keys.
    const int scan = platform::scan_of(winlib::get_key());
    if (scan == platform::scan_of(platform::kKeyPgUp)) {  // the next page
      if (!at_end) {
        first += kPageLines;
        last += kPageLines;
        if (last >= limit) {
          remembered = last;
          last = limit;
          at_end = true;
        }
      }
      draw_page(passage, first, last, limit);
    } else if (scan == platform::scan_of(platform::kKeyPgDn)) {  // the previous page
      first -= kPageLines;
      last -= kPageLines;
      if (at_end) {
        last = remembered - kPageLines;
        at_end = false;
      } else if (first < 1) {
        first = 1;
        last = kPageLines;
      }
      draw_page(passage, first, last, limit);
    } else if (scan == platform::scan_of(platform::kKeyEnd)) {
      winlib::window_close(kFullWindow, 0);
      return;
    }
  }
}

void passage_key_label(PassageLabel program) {
  const char* prefix = program == PassageLabel::kTutorial ? ":  PASSAGE| Line" : "PASSAGE| Line";
  char label[64];
  std::snprintf(label, sizeof label, "%s %c%c%c %c%c%c%s", prefix, '<', 24, '>', '<', 25, '>',
                ", Full <Home>");
  switch (program) {
    case PassageLabel::kTestMode: winlib::screen_puts(23, 34, label, 7); break;
    case PassageLabel::kExplanation: winlib::screen_puts(24, 32, label, 7); break;
    case PassageLabel::kTutorial: winlib::screen_puts(24, 41, label, 7); break;
  }
}

}  // namespace course

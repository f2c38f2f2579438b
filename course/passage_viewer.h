// The passage viewer: the six-line passage window that follows the current question's passage and
// moves a line at a time, the full view paged by 19 lines, and the key label that names the keys.
#pragma once

#include "course/format/tables.h"
#include "course/format/window_places.h"

namespace course {

// The lines the passage window stands for; passage_bottom - passage_top is always 5.
extern int passage_top;
extern int passage_bottom;
// The passage whose text is in the PassageText buffer and the passage window; -1 at start-up.
extern int loaded_passage;
void reset_passage_viewer();

// Pre: the passage window is open. Loads and shows the passage a question names when it is not the
// one on screen (fatal errors of read_passage); 0, or any number outside 1..5, keeps the one on
// screen with its scroll position, or, when none is on screen yet (a run that resumes at such a
// question), shows the passage of the question's bank, told by the question's number (1..75).
// True when it loaded.
bool follow_passage(int passage_number, int question_number, PassageText& passage);

// The line that holds a question's mark, "@N}" where N is the test's question number or the
// question's number within its passage (1..15, as older courses mark it); 0 when none does.
int mark_line(const PassageText& passage, int question_number);
// Brings the mark of the question now shown into the passage window, as its second row or as near
// as the passage's ends allow; a mark already in view, or none, leaves the window as it stands.
void follow_mark(int question_number, const PassageText& passage);

// Pre: window 7 (rows 2-9, columns 3-75, framed) is defined and open, and the scroll region is its
// interior (rows 3-8, columns 4-74).
void show_passage_window(const PassageText& passage);
void passage_line_forward(const PassageText& passage);  // Up arrow: the text moves up
void passage_line_back(const PassageText& passage);     // Down arrow: the text moves down

// Pre: window 4 (rows 3-24, columns 4-77, framed) is defined. Returns when End is pressed.
void show_passage_full(const PassageText& passage);

enum class PassageLabel {
  kTestMode,     // row 23, column 34
  kExplanation,  // row 24, column 32
  kTutorial,     // row 24, column 41, with its own prefix
};
void passage_key_label(PassageLabel program);

}  // namespace course

// Where the programs place the windows that show course text, as plain numbers: the programs open
// their windows from these, and the course tool takes from them how many rows and columns of each
// file's text can be shown, so that the two never disagree.
#pragma once

namespace course {

// The window every help display opens, and the passage window of the question programs.
inline constexpr int kHelpWindow = 4;
inline constexpr int kPassageWindow = 7;
inline constexpr int kQuestionWindow = 1;

// make_window's arguments for one window of a program's layout.
struct WindowPlace {
  int number;
  const char* title;
  int top, left, bottom, right, framed;
};
// The rows and columns inside a window (a frame takes one on each side).
constexpr int interior_rows(const WindowPlace& w) {
  return w.bottom - w.top + 1 - (w.framed != 0 ? 2 : 0);
}
constexpr int interior_columns(const WindowPlace& w) {
  return w.right - w.left + 1 - (w.framed != 0 ? 2 : 0);
}

// The windows all three question programs place alike.
inline constexpr WindowPlace kQuestionTextPlace = {kQuestionWindow, "", 10, 2, 22, 77, 0};
inline constexpr WindowPlace kPassagePlace = {kPassageWindow, "", 2, 3, 9, 75, 1};
inline constexpr WindowPlace kHelpPlace = {kHelpWindow, "", 3, 4, 24, 77, 1};
// The question's text and choices stand on the question window's rows above the answer letters.
inline constexpr int kAnswerLettersRow = 21;
inline constexpr int kQuestionTextRows = kAnswerLettersRow - kQuestionTextPlace.top;

// The help windows of the menu and of Score & Analysis, and the introduction's page window.
inline constexpr WindowPlace kMenuHelpPlace = {kHelpWindow, "", 3, 7, 23, 73, 1};
inline constexpr WindowPlace kAnalysisHelpPlace = {kHelpWindow, "", 1, 1, 23, 77, 1};
inline constexpr WindowPlace kIntroPagePlace = {kHelpWindow, "", 3, 7, 23, 73, 1};

// A framed window that grows upwards from a fixed bottom row to fit the block it shows, at most to
// the top row of the screen.
struct BlockWindowPlace {
  int bottom, left, right;
};
constexpr int top_for_rows(const BlockWindowPlace& w, int rows) { return w.bottom - rows - 1; }
constexpr int most_rows(const BlockWindowPlace& w) { return w.bottom - 1; }
constexpr int block_columns(const BlockWindowPlace& w) { return w.right - w.left - 1; }
// Tutorial Mode: a choice's explanation, and the hint.
inline constexpr BlockWindowPlace kTutorialExplanationPlace = {21, 32, 76};
inline constexpr BlockWindowPlace kTutorialHintPlace = {21, 31, 75};
// Explanation Mode: the wrong (or skipped) choice's and the best answer's explanations with their
// headings, in one window.
inline constexpr BlockWindowPlace kExplanationPlace = {22, 32, 76};

}  // namespace course

// The menu, orq_menu: the title screen and logo, then the loop that shows the student's state,
// offers the options that state allows and starts the chosen program as a child.
#pragma once

#include <array>
#include <string>

#include "course/format/tables.h"
#include "course/results.h"
#include "course/score_file.h"
#include "winlib/window.h"

namespace menu {

using course::RESULT_EXIT;
inline constexpr int RESULT_TITLE_EXIT = -88;
inline constexpr int kChildFailed = winlib::kFatalExitCode;

inline constexpr const char* kMenuTitle = " ORQ ENGLISH MENU : TEST #1 ";
inline constexpr const char* kLogoFile = "orqlogo.pic";
inline constexpr int kOptionCount = 6;

struct Option {
  char letter;
  const char* text;     // shown from window column 22, followed by two line feeds
  const char* program;  // the child's name as the course knows it
};
extern const std::array<Option, kOptionCount> options;

// What one mode_status opens; option k stands on window row 5 + 2k.
struct MenuState {
  std::array<int, kOptionCount> open;  // option numbers, count of them used
  int count;
  const char* letters;  // the letter of open[i] at position i
};
// The state for a mode_status as read, for any value the file may hold.
const MenuState& menu_state(int mode_status);
inline int option_row(int option) { return 5 + 2 * option; }

// The executable that stands for a child's name: "orq_e.exe" is orq_e beside the menu's own
// executable, never a program in the course folder.
std::string child_path(const char* program);

// Reads the name and mode_status afresh (fatal errors 7 and 8 under "READ_SCORES").
void read_menu_scores(course::ScoreRecord& record);

// Draws the menu for the record into window 0 (made and opened here).
void draw_menu(const course::ScoreRecord& record, const MenuState& state);
// The selection mark and its keys; returns a position in state.open or RESULT_EXIT. F1 shows help
// section 0 in window 4.
int menu_select(int row, const MenuState& state, const course::MenuHelpText& help);

// Title screen and logo.
bool probe_logo_mode();
void show_logo();
void title_screen();
struct TitleLine {
  int row, column, attribute;
  const char* text;
};
extern const std::array<TitleLine, 9> title_lines;

// The whole program; never returns.
[[noreturn]] void orq_menu_main();

}  // namespace menu

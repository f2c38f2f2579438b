// Test Mode, the timed test: its start-up state and its entry.
#pragma once

#include <array>
#include <memory>

#include "course/tables.h"

namespace testmode {

// Window-0 columns of the answer boxes: box 0 is SKIP, boxes 1..4 the four choices.
extern std::array<int, 5> box_column;
extern int clock_shown;     // 1 shown, -1 hidden
extern int loaded_passage;  // -1 before the first question

// The large buffers, taken once at start-up and kept until exit.
extern std::unique_ptr<course::QuestionBank> question_bank;
extern std::unique_ptr<course::HelpText> help_text;
extern std::unique_ptr<course::PassageText> passage_text;

inline constexpr const char* kTitle = " ORQ ENGLISH - [Test Mode] ";
inline constexpr const char* kKeyLine =
    " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";

// Asks for colour text, checks the screen, takes the buffers and lays out the windows and the
// texts that stay on the screen for the whole run.
void start_up();

// The whole program; never returns.
[[noreturn]] void orq_e_main();

}  // namespace testmode

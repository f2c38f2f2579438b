// What the three question programs (Test, Explanation and Tutorial Mode) share of their screen:
// the start-up and its three buffers, the windows they place alike, the passage that follows the
// question on screen, the QUESTION / STUDENT / TOPIC rows, the question text, and the help and
// passage keys that every one of their key loops serves.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "course/format/tables.h"
#include "course/format/window_places.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course/score_file.h"

namespace course {

// The large buffers, taken once at start-up and kept until exit.
struct QuestionBuffers {
  std::unique_ptr<QuestionBank> bank;
  std::unique_ptr<HelpText> help;
  std::unique_ptr<PassageText> passage;
};

// The start-up up to the window layout: the screen check (cursor shape 0-0, video mode 2, 3 or 7
// else fatal error 5 under "MAIN", the mode's cell memory), the passage window's interior as the
// scroll region, the buffers in the order question bank, help text, passage text (fatal error 4
// under "MAIN"), then a blank screen with the cursor at the top left.
QuestionBuffers start_question_program();

// Defines the windows in the order given.
void define_windows(std::span<const WindowPlace> layout);

// Opens window 0 (its title on row 0) and window 1 without frames, writes the key line on screen
// row 24 from column 0 in attribute 7, and opens the framed passage window.
void open_question_screen(const char* key_line);

// How the question number stands after "QUESTION: ": Test Mode "%2d", the others " %2d ".
enum class NumberFormat { kTest, kPadded };
// Window 0: "QUESTION: " and the number on row 9, "STUDENT: " and the name on row 0.
void write_question_rows(int question_number, NumberFormat format, const ScoreRecord& score);
// Window 0 row 0: "TOPIC: " and the topic's name (a blank for a code outside 1..6).
void write_topic_row(int topic_code);
// Clears window 1 and writes the question's text lines, the bank lines after its header, in
// attribute 3.
void write_question_text(const QuestionBank& bank, int record_line, int text_lines);

// The answer code of a question number, 0 for a number outside 1..75.
int answer_for(const ScoreRecord& score, int question_number);

// F1 (help section 1), Home (the full passage) and the Up and Down arrows (the passage a line
// forward or back): true when the key is one of them and has been served.
bool serve_help_and_passage_key(std::uint16_t key, const HelpText& help,
                                const PassageText& passage);

}  // namespace course

// Score & Analysis, orq_es: the totals and the TOPIC and ITEM tables of the student's answers on
// one screen, and the same figures on the printer.
#pragma once

#include <memory>

#include "course/format/item_table.h"
#include "course/format/tables.h"
#include "course/score_file.h"
#include "score/analysis/analysis.h"

namespace score {

inline constexpr const char* kTitle = " ORQ ENGLISH - [Score & Analysis] ";

// The program's state, read once at start-up.
extern course::ScoreRecord scores;
extern course::ItemTable item_table;
extern Counts counts;
extern std::unique_ptr<course::HelpText> help_text;

// Help section 0 in window 4 until Space; F9 shows section 1 until Space, then section 0 again.
void show_start_help();
// Rows 0 to 5 of window 0: the student and the four totals.
void show_summary();
// What show_analysis gives on F9: apart from the navigation results, and never an exit code.
inline constexpr int RESULT_PRINT = 1001;
// The two tables and the key line; returns RESULT_PRINT on F9, ends the program with RESULT_EXIT on
// Esc.
int show_analysis();

// Tests the printer and sends the report as one job; window 9 tells when it cannot.
void print_report();
// Reads keys until Space: the message in window 9 stays until the student has seen it.
void wait_for_space();

// Back to the values at program start, for in-process runs.
void reset_score();

// The whole program; never returns.
[[noreturn]] void orq_es_main();

}  // namespace score

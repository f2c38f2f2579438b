// The question bank and passage files: the two loaders that fill the line tables and the question
// start table, and the header of a loaded record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "course/format/course_format.h"
#include "course/format/tables.h"
#include "course/format/text_file.h"

namespace course {

// The header on bank line s (all fields 0 when s is outside the table).
QuestionHeader read_header(const QuestionBank& bank, int s);

// State of the loaded bank, filled by read_question_bank.
// question_start[k]: the bank line of record k + 1's header; 0 when the bank has no such record.
extern std::array<int, 15> question_start;
extern std::array<char, 75> length_line;  // copy of bank line 1
extern std::array<char, 75> spare_line;   // copy of bank line 2 as the file holds it
// Back to the values at program start (all zero), for tests that run several programs.
void reset_course_files();

enum class BankLoader {
  kPlain,        // Test Mode, Tutorial Mode
  kExplanation,  // Explanation Mode: table line 2 becomes "skipped\n"
};

// Loads a question bank (fatal errors 7 and 8 under "READ_FILE") and builds question_start.
// Returns the whole seconds the load took, from before the file is opened until question_start is
// built: Test Mode adds them to its deadline so that loading is never charged to the student.
std::int32_t read_question_bank(QuestionBank& bank, const char* file_name,
                                BankLoader loader = BankLoader::kPlain);

// The questions that the bank of passage 1..5 holds, from its length line alone; the loaded bank
// and question_start stay as they are. A bank that cannot be read counts as whole, so that a save
// goes on and no course is called completed on a guess.
int questions_in_bank(int passage);
// What each bank holds, as far as a run has learnt it (slot 0 unused).
using BankSizes = std::array<std::optional<int>, kPassages + 1>;
// The questions a bank holds: known, or asked of its length line once and kept, so that a save
// does not read the bank again.
int questions_in(BankSizes& sizes, int passage);

// Loads a passage file, lines 1..79 (fatal errors 7 and 8 under "PAR_FILE").
void read_passage(PassageText& passage, const char* file_name);
// passage_line_count N from the start of line 1: the displayable lines are 1 .. N + 1.
int passage_line_count(const PassageText& passage);

// Fatal error 7 under the routine's name when the file could not be opened, 8 when a read failed;
// either names the file.
void stop_unless_read(TextRead result, const char* routine, const char* file_name);

// A file's text as a text-mode read gives it, at most limit characters (the rest is not read):
// fatal error 7 under the routine's name when it cannot be opened, 8 when a read fails.
std::string read_file_text(const char* file_name, std::size_t limit, const char* routine);

}  // namespace course

// The question bank and passage files: their names, the header fields of a question record, and
// the two loaders that fill the line tables and the question start table.
#pragma once

#include <array>
#include <cstdint>

#include "course/tables.h"

namespace course {

inline constexpr int kPassages = 5;
inline constexpr int kQuestionsPerPassage = 15;
inline constexpr int kQuestions = 75;

// Indexed by passage number 1..5; entry 0 is eight blanks, which no valid number selects.
extern const std::array<const char*, 6> passage_file_names;  // "orqv01.p1" ...
extern const std::array<const char*, 6> bank_file_names;     // "orqv01.dat" ...

// 20 characters each, indexed by topic_code 1..6; entry 0 a single blank.
extern const std::array<const char*, 7> topic_names;
// Indexed by choice + letter_offset, 1..8: "A " ... "D ", "F " ... "J ".
extern const std::array<const char*, 9> choice_labels;

struct QuestionHeader {
  int text_lines = 0;
  std::array<int, 4> choice_expl_lines{};  // choices 1..4 in entries 0..3
  int hint_lines = 0;
  int question_number = 0;
  int best_answer = 0;
  std::array<int, 4> choice_row{};
  int passage_number = 0;
  int letter_set = 0;
  int topic_code = 0;
};

// The three-column number field at this column: blanks skipped, digits taken up to the first
// non-digit or the field's end; 0 when the field holds no digits or lies past the line's end.
int read_field(const char* line, int column);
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

// Loads a passage file, lines 1..79 (fatal errors 7 and 8 under "PAR_FILE").
void read_passage(PassageText& passage, const char* file_name);
// passage_line_count N from the start of line 1: the displayable lines are 1 .. N + 1.
int passage_line_count(const PassageText& passage);

}  // namespace course

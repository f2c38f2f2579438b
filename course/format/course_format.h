// The course files' format, as pure functions over their lines: the file names, the header fields
// of a question record, where the records and their blocks start, and the help index. The programs'
// loaders and the course tool both read the files through these, so the two can never disagree on
// what a file means.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace course {

inline constexpr int kPassages = 5;
inline constexpr int kQuestionsPerPassage = 15;
inline constexpr int kQuestions = kPassages * kQuestionsPerPassage;  // 75
inline constexpr int kChoices = 4;  // A or F ... D or J; a best_answer and an answer code 1..4
inline constexpr int kTopics = 6;

// The test's number of record k (1..15) of passage p (1..5): what the screens show after
// "QUESTION:" and what indexes the score file's answers and the item table.
constexpr int question_number_of(int passage, int k) {
  return kQuestionsPerPassage * (passage - 1) + k;
}

// Indexed by passage number 1..5; entry 0 is eight blanks, which no valid number selects.
extern const std::array<const char*, 6> passage_file_names;  // "orqv01.p1" ...
extern const std::array<const char*, 6> bank_file_names;     // "orqv01.dat" ...

// The help files, each with its program's help sections.
inline constexpr const char* kMenuHelpFile = "menu1.hlp";
inline constexpr const char* kTestHelpFile = "orq_e.hlp";
inline constexpr const char* kExplanationHelpFile = "orq_ex.hlp";
inline constexpr const char* kTutorialHelpFile = "orq_et.hlp";
inline constexpr const char* kAnalysisHelpFile = "orq_es.hlp";
inline constexpr const char* kIntroHelpFile = "intro.hlp";  // the introduction's pages

// 20 characters each, indexed by topic_code 1..6; entry 0 a single blank.
extern const std::array<const char*, 7> topic_names;
// Indexed by choice + letter_offset, 1..8: "A " ... "D ", "F " ... "J ".
extern const std::array<const char*, 9> choice_labels;

// The three-column number field at this column: blanks skipped, digits taken up to the first
// non-digit or the field's end; 0 when the field holds no digits or lies past the line's end.
int read_field(std::string_view line, int column);
inline int read_field(const char* line, int column) {
  return read_field(std::string_view(line), column);
}
// The values as right-aligned three-column fields, as the length line, a header and the help
// index hold them. Pre: every value is 0..999.
std::string format_fields(std::span<const int> values);

inline constexpr int kHeaderFields = 15;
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
QuestionHeader parse_header(std::string_view line);
std::string format_header(const QuestionHeader& header);  // without its line end

// A bank's length line: field 0 the record count, field k the length of record k (1..14).
inline constexpr int kLengthFields = kQuestionsPerPassage;

// question_start from a bank's length line: entry k is the line of record k + 1's header, 0 when
// the bank has no such record.
std::array<int, 15> record_starts(std::string_view length_line);

// The lines of a record whose header stands on line s.
struct BlockRange {
  int first = 0;
  int count = 0;
};
struct RecordBlocks {
  BlockRange text;
  std::array<BlockRange, 4> choices;  // the explanation blocks of choices 1..4
  BlockRange hint;
  int length = 0;  // header included: where the next record starts, s + length
};
RecordBlocks record_blocks(const QuestionHeader& header, int s);

// A help section's first and last line, from the help_index (line 1) of a help file; sections
// 0..8, all 0 for another number.
struct HelpSection {
  int first = 0;
  int last = 0;
};
HelpSection help_section(std::string_view help_index, int section);
// The help_index: the first lines of sections 0..8, then their last lines.
inline constexpr int kHelpSections = 9;
inline constexpr int kHelpIndexFields = 2 * kHelpSections;

// passage_line_count N from the start of a passage file's line 1 (the displayable lines are
// 1 .. N + 1), capped at 99999, far past the lines kept.
int passage_line_count(std::string_view line1);

// Text (as a TextFile reads it) split into lines without their line ends; a last line without one
// is a line.
std::vector<std::string> text_lines(std::string_view text);

}  // namespace course

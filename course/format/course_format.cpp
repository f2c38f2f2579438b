// The course format's fields, record layout, help index and lines.
#include "course/format/course_format.h"

#include <cstdio>

namespace course {

const std::array<const char*, 6> passage_file_names = {"        ",  "orqv01.p1", "orqv02.p1",
                                                       "orqv03.p1", "orqv04.p1", "orqv05.p1"};
const std::array<const char*, 6> bank_file_names = {"        ",   "orqv01.dat", "orqv02.dat",
                                                    "orqv03.dat", "orqv04.dat", "orqv05.dat"};

const std::array<const char*, 7> topic_names = {
    " ",
    " PUNCTUATION        ",
    " GRAMMAR / USAGE    ",
    " SENTENCE STRUCTURE ",
    " STRATEGY           ",
    " ORGANIZATION       ",
    " STYLE              ",
};
const std::array<const char*, 9> choice_labels = {"",   "A ", "B ", "C ", "D ",
                                                  "F ", "G ", "H ", "J "};

// Columns count from 0, so in " 12  7" column 0 gives 12 and column 3 gives 7. A sign is not a
// digit and ends the number at once, so "-5 " reads as 0.
int read_field(std::string_view line, int column) {
  // The negative test must precede the cast, which would turn -1 into a huge index.
  if (column < 0 || static_cast<std::size_t>(column) >= line.size()) return 0;
  const std::string_view field = line.substr(column, 3);
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  int value = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9')
    value = value * 10 + (field[i++] - '0');
  return value;
}

std::string format_fields(std::span<const int> values) {
  std::string out;
  out.reserve(3 * values.size());
  for (const int v : values) {
    // 7 becomes "  7" and 305 becomes "305": a zero is blanked only when no higher digit stands
    // before it.
    if (v >= 0 && v <= 999) {  // every field a course holds: "%3d" without the formatter's cost
      out += v < 100 ? ' ' : static_cast<char>('0' + v / 100);
      out += v < 10 ? ' ' : static_cast<char>('0' + v / 10 % 10);
      out += static_cast<char>('0' + v % 10);
      continue;
    }
    char field[16];
    // The width is only a minimum: 1000 takes four columns and shifts every later field away from
    // where read_field looks.
    std::snprintf(field, sizeof field, "%3d", v);
    out += field;
  }
  return out;
}

// The columns here and the order of the list in format_header describe one layout and must change
// together. A short line leaves its missing fields 0.
QuestionHeader parse_header(std::string_view line) {
  QuestionHeader q;
  q.text_lines = read_field(line, 0);
  for (int c = 0; c < 4; ++c) q.choice_expl_lines[c] = read_field(line, 3 + 3 * c);
  q.hint_lines = read_field(line, 15);
  q.question_number = read_field(line, 18);
  q.best_answer = read_field(line, 21);
  for (int c = 0; c < 4; ++c) q.choice_row[c] = read_field(line, 24 + 3 * c);
  q.passage_number = read_field(line, 36);
  q.letter_set = read_field(line, 39);
  q.topic_code = read_field(line, 42);
  return q;
}

std::string format_header(const QuestionHeader& q) {
  // Entry i lands at column 3 * i, so hint_lines, entry 5, stands at column 15.
  const std::array<int, kHeaderFields> fields = {
      q.text_lines,           q.choice_expl_lines[0], q.choice_expl_lines[1],
      q.choice_expl_lines[2], q.choice_expl_lines[3], q.hint_lines,
      q.question_number,      q.best_answer,          q.choice_row[0],
      q.choice_row[1],        q.choice_row[2],        q.choice_row[3],
      q.passage_number,       q.letter_set,           q.topic_code};
  return format_fields(fields);
}

std::array<int, 15> record_starts(std::string_view length_line) {
  std::array<int, 15> start{};
  start[0] = 3;
  for (int j = 0; j < 14; ++j) {
    const int length = read_field(length_line, 3 + 3 * j);
    // A length of 0 marks the end of the bank: no record follows until a length restarts the sum.
    start[j + 1] = length == 0 ? 0 : start[j] + length;
  }
  return start;
}

RecordBlocks record_blocks(const QuestionHeader& header, int s) {
  RecordBlocks r;
  r.text = {s + 1, header.text_lines};
  int line = s + 1 + header.text_lines;
  for (int c = 0; c < 4; ++c) {
    r.choices[c] = {line, header.choice_expl_lines[c]};
    line += header.choice_expl_lines[c];
  }
  r.hint = {line, header.hint_lines};
  r.length = line + header.hint_lines - s;
  return r;
}

HelpSection help_section(std::string_view help_index, int section) {
  if (section < 0 || section >= kHelpSections) return {};
  // Section 2 has its first line at column 6 and its last line at column 33.
  return {read_field(help_index, 3 * section),
          read_field(help_index, 3 * (kHelpSections + section))};
}

int passage_line_count(std::string_view line1) {
  std::size_t i = 0;
  while (i < line1.size() && (line1[i] == ' ' || line1[i] == '\t')) ++i;
  int n = 0;
  while (i < line1.size() && line1[i] >= '0' && line1[i] <= '9') {
    n = n * 10 + (line1[i++] - '0');
    // Capped after each digit, so the next step reaches 999999 at most and a long run of digits
    // cannot overflow.
    if (n > 99999) n = 99999;
  }
  return n;
}

std::vector<std::string> text_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text that ends in a line end leaves start at its size, so "a\n" gives one line, while "a\n\nb"
  // gives three with an empty one between.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace course

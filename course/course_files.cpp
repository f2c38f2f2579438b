// The question bank and passage loaders, the header fields of a question record and the question
// start table built from a bank's length line.
#include "course/course_files.h"

#include <cstring>

#include "course/text_file.h"
#include "platform/platform.h"
#include "winlib/window.h"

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

std::array<int, 15> question_start{};
std::array<char, 75> length_line{};
std::array<char, 75> spare_line{};

void reset_course_files() {
  question_start = {};
  length_line = {};
  spare_line = {};
}

int read_field(const char* line, int column) {
  for (int i = 0; i < column; ++i)
    if (line[i] == '\0') return 0;
  const char* field = line + column;
  int i = 0;
  while (i < 3 && (field[i] == ' ' || field[i] == '\t')) ++i;
  int value = 0;
  while (i < 3 && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
  return value;
}

QuestionHeader read_header(const QuestionBank& bank, int s) {
  const char* h = line_at(bank, s);
  QuestionHeader q;
  q.text_lines = read_field(h, 0);
  for (int c = 0; c < 4; ++c) q.choice_expl_lines[c] = read_field(h, 3 + 3 * c);
  q.hint_lines = read_field(h, 15);
  q.question_number = read_field(h, 18);
  q.best_answer = read_field(h, 21);
  for (int c = 0; c < 4; ++c) q.choice_row[c] = read_field(h, 24 + 3 * c);
  q.passage_number = read_field(h, 36);
  q.letter_set = read_field(h, 39);
  q.topic_code = read_field(h, 42);
  return q;
}

namespace {

void copy_line(std::array<char, 75>& to, const std::array<char, 75>& from) {
  to = from;
  to.back() = '\0';
}

void build_question_start() {
  question_start[0] = 3;
  for (int j = 0; j < 14; ++j) {
    const int length = read_field(length_line.data(), 3 + 3 * j);
    // A length of 0 marks the end of the bank: no record follows until a length restarts the sum.
    question_start[j + 1] = length == 0 ? 0 : question_start[j] + length;
  }
}

}  // namespace

std::int32_t read_question_bank(QuestionBank& bank, const char* file_name, BankLoader loader) {
  const std::int32_t began = platform::system_time();
  {
    TextFile file(file_name);
    if (!file.is_open()) winlib::fatal_error(winlib::ERR_OPEN, "READ_FILE");
    // A file of more than 397 lines is outside the format: its first 398 lines are kept.
    for (int i = 1; i < QuestionBank::kLines; ++i) {
      const LineRead r = file.read_line(bank.line[i].data(), QuestionBank::kWidth);
      if (r == LineRead::kError) winlib::fatal_error(winlib::ERR_IO, "READ_FILE");
      if (r == LineRead::kEnd) break;
    }
  }
  copy_line(length_line, bank.line[1]);
  build_question_start();
  copy_line(spare_line, bank.line[2]);
  if (loader == BankLoader::kExplanation) std::strcpy(bank.line[2].data(), "skipped\n");
  return platform::system_time() - began;
}

void read_passage(PassageText& passage, const char* file_name) {
  TextFile file(file_name);
  if (!file.is_open()) winlib::fatal_error(winlib::ERR_OPEN, "PAR_FILE");
  for (int i = 1; i < PassageText::kLines; ++i) {
    const LineRead r = file.read_line(passage.line[i].data(), PassageText::kWidth);
    if (r == LineRead::kError) winlib::fatal_error(winlib::ERR_IO, "PAR_FILE");
    if (r == LineRead::kEnd) return;
  }
}

int passage_line_count(const PassageText& passage) {
  const char* p = line_at(passage, 1);
  while (*p == ' ' || *p == '\t') ++p;
  int n = 0;
  // Capped: a count this large is already far past the 79 lines kept.
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p++ - '0');
    if (n > 99999) n = 99999;
  }
  return n;
}

}  // namespace course

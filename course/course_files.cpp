// The question bank and passage loaders and the question start table of the loaded bank.
#include "course/course_files.h"

#include <cstring>

#include "course/format/text_file.h"
#include "platform/platform.h"
#include "winlib/window.h"

namespace course {

// The loaders fill line tables and hand any failure to stop_unless_read. read_question_bank also
// leaves question_start, length_line and spare_line describing the bank it loaded last, so they
// mean something only after it has run; questions_in_bank works on locals and leaves them alone.
std::array<int, 15> question_start{};
std::array<char, 75> length_line{};
std::array<char, 75> spare_line{};

void reset_course_files() {
  question_start = {};
  length_line = {};
  spare_line = {};
}

QuestionHeader read_header(const QuestionBank& bank, int s) {
  return parse_header(line_at(bank, s));
}

namespace {

// The last byte is forced to NUL because record_starts receives length_line as a C string; at most
// 74 characters count.
void copy_line(std::array<char, 75>& to, const std::array<char, 75>& from) {
  to = from;
  to.back() = '\0';
}

void build_question_start() { question_start = record_starts(length_line.data()); }

}  // namespace

std::int32_t read_question_bank(QuestionBank& bank, const char* file_name, BankLoader loader) {
  const std::int32_t began = platform::system_time();
  // A file of more than 397 lines is outside the format: its first 398 lines are kept.
  stop_unless_read(load_line_table(bank, file_name), "READ_FILE", file_name);
  copy_line(length_line, bank.line[1]);
  build_question_start();
  copy_line(spare_line, bank.line[2]);
  if (loader == BankLoader::kExplanation) std::strcpy(bank.line[2].data(), "skipped\n");
  return platform::system_time() - began;
}

int questions_in_bank(int passage) {
  if (passage < 1 || passage > kPassages) return kQuestionsPerPassage;
  TextFile file(bank_file_names[passage]);
  std::array<char, QuestionBank::kWidth> line{};
  if (!file.is_open() || file.read_line(line.data(), QuestionBank::kWidth) == LineRead::kError)
    return kQuestionsPerPassage;
  const std::array<int, 15> starts = record_starts(line.data());
  // Counts up to the first missing record: lengths 20, 25 and 0 give starts 3, 23, 48 and 0, so n
  // is 3. The bound comes first because a full bank has no 0 to stop at.
  int n = 0;
  while (n < kQuestionsPerPassage && starts[n] != 0) ++n;
  return n;
}

int questions_in(BankSizes& sizes, int passage) {
  if (passage < 1 || passage > kPassages) return kQuestionsPerPassage;
  // A reference, so the assignment below fills the caller's slot; the fallback count of an
  // unreadable bank is kept too.
  std::optional<int>& known = sizes[passage];
  if (!known) known = questions_in_bank(passage);
  return *known;
}

void read_passage(PassageText& passage, const char* file_name) {
  stop_unless_read(load_line_table(passage, file_name), "PAR_FILE", file_name);
}

int passage_line_count(const PassageText& passage) {
  return passage_line_count(std::string_view(line_at(passage, 1)));
}

void stop_unless_read(TextRead result, const char* routine, const char* file_name) {
  switch (result) {
    case TextRead::kRead: return;
    case TextRead::kCannotOpen: winlib::fatal_file_error(winlib::ERR_OPEN, routine, file_name);
    case TextRead::kReadFailed: break;
  }
  winlib::fatal_file_error(winlib::ERR_IO, routine, file_name);
}

std::string read_file_text(const char* file_name, std::size_t limit, const char* routine) {
  FileText read = read_file(file_name, limit);
  stop_unless_read(read.result, routine, file_name);
  // The text is a member, which a plain return would copy.
  return std::move(read.text);
}

}  // namespace course

// The score record and the file's text. The reader follows the C library's text-mode reads (a
// name line, four numbers that skip white space, then one answer code per character).
#include "course/format/score_record.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "course/format/course_format.h"

namespace course {

const char* mode_status_text(int mode_status) {
  // Indexed by mode_status: STATUS_NONE, STATUS_TEST_IN_PROGRESS, STATUS_TEST_COMPLETED (4),
  // STATUS_TUTORIAL_IN_PROGRESS (5) and STATUS_TUTORIAL_COMPLETED (8) have words of their own.
  static constexpr std::array<const char*, 9> texts = {
      "No options in progress",  "Test Mode in progress",     " ", " ",
      "Test Mode completed",     "Tutorial Mode in progress", " ", " ",
      "Tutorial Mode completed",
  };
  if (mode_status < 0 || mode_status >= static_cast<int>(texts.size())) return " ";
  return texts[mode_status];
}

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum class Range { kInt16, kTimeLeft };

// One "%d": skips white space, then an optional sign and digits. Without digits the target is
// left alone and the position rests on the first character that is not white space. A time is
// kept in 0 .. kTimeLeftMax.
void read_number(std::string_view text, std::size_t& pos, std::int16_t* target,
                 Range range = Range::kInt16) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  std::size_t p = pos;
  bool negative = false;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
  if (p >= text.size() || !is_digit(text[p])) return;
  long value = 0;
  while (p < text.size() && is_digit(text[p])) {
    if (value < 1'000'000'000) value = value * 10 + (text[p] - '0');
    ++p;
  }
  pos = p;
  if (negative) value = -value;
  if (range == Range::kTimeLeft)
    value = value < 0 ? 0 : value > kTimeLeftMax ? kTimeLeftMax : value;
  if (target != nullptr) *target = static_cast<std::int16_t>(value);
}

}  // namespace

void parse_scores(std::string_view text, ScoreRecord& record, ScoreReader reader) {
  // The name line. A longer line than a name can be keeps its first 22 characters; the line end is
  // always stored, so that writing the record back keeps the file's lines apart.
  std::size_t pos = 0;
  std::size_t kept = 0;
  record.student_name = {};
  while (pos < text.size() && text[pos] != '\n') {
    // A NUL would end the stored name before its line end.
    if (kept < kNameChars && text[pos] != '\0') record.student_name[kept++] = text[pos];
    ++pos;
  }
  if (pos < text.size()) ++pos;
  record.student_name[kept] = '\n';

  std::int16_t scratch = 0;
  const bool test_or_tutorial =
      reader == ScoreReader::kTestMode || reader == ScoreReader::kTutorial;
  std::int16_t* line2 =
      test_or_tutorial || reader == ScoreReader::kAnalysis ? &record.time_left : &scratch;
  std::int16_t* line3 = test_or_tutorial                   ? &record.time_left
                        : reader == ScoreReader::kAnalysis ? &record.time_left_again
                                                           : &scratch;
  std::int16_t* line4 =
      test_or_tutorial || reader == ScoreReader::kMenu ? &record.mode_status : &scratch;
  std::int16_t* line5 = test_or_tutorial ? &record.reserved_code : &scratch;
  read_number(text, pos, line2, Range::kTimeLeft);
  read_number(text, pos, line3, Range::kTimeLeft);
  read_number(text, pos, line4);
  read_number(text, pos, line5);
  if (reader == ScoreReader::kMenu) return;

  if (pos < text.size()) ++pos;  // the line end of line 5
  const std::size_t capacity = reader == ScoreReader::kTutorial ? kTutorialAnswers : kAnswers;
  for (std::size_t k = 0; k < capacity && pos + k < text.size(); ++k) {
    const char c = text[pos + k];
    record.answers[k] = static_cast<std::int16_t>(is_digit(c) ? c - '0' : 0);
  }
}

int whole_bank(int) { return kQuestionsPerPassage; }

bool course_completed(const ScoreRecord& record, const BankQuestions& questions_in) {
  for (int i = 0; i < kAnswers; ++i) {
    if (record.answers[i] != ANSWER_NONE) continue;
    const int position = i % kQuestionsPerPassage;
    // Every bank holds its first record, so an open first question needs no look at the bank.
    if (position == 0 || position < questions_in(i / kQuestionsPerPassage + 1)) return false;
  }
  return true;
}

int status_for(const ScoreRecord& record, ScoreWriter writer, bool time_expired,
               const BankQuestions& questions_in) {
  switch (writer) {
    case ScoreWriter::kTestMode:
      return time_expired || course_completed(record, questions_in) ? STATUS_TEST_COMPLETED
                                                                    : STATUS_TEST_IN_PROGRESS;
    case ScoreWriter::kTutorial:
      return course_completed(record, questions_in) ? STATUS_TUTORIAL_COMPLETED
                                                    : STATUS_TUTORIAL_IN_PROGRESS;
    case ScoreWriter::kClear: break;
  }
  return STATUS_NONE;
}

std::string format_scores(const ScoreRecord& record, ScoreWriter writer) {
  std::string out(record.student_name.data(), strnlen(record.student_name.data(), kNameBytes));
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%04d\n%04d\n%d\n%02d\n", record.time_left,
                record.time_left, record.mode_status, record.reserved_code);
  out += numbers;
  const int count = writer == ScoreWriter::kTutorial ? kTutorialAnswers : kAnswers;
  for (int k = 0; k < count; ++k) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", record.answers[k]);
    out += digits[0];  // the code's first digit: the code itself for 0..9
  }
  return out;
}

ScoreRecord cleared_record(std::string_view name) {
  ScoreRecord record;
  const std::size_t n = name.size() < kNameChars ? name.size() : kNameChars;
  std::memcpy(record.student_name.data(), name.data(), n);
  record.student_name[n] = '\n';
  record.time_left = kClearedTime;
  record.mode_status = STATUS_NONE;
  record.reserved_code = kClearedReserved;
  return record;
}

}  // namespace course

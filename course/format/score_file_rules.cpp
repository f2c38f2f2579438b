// Which score files the programs write: the one place that holds the statuses, the answer codes
// and the number of answer digits that make a file one of theirs, for the checker, the class
// report and the readers alike.
#include <algorithm>
#include <array>

#include "course/format/course_format.h"
#include "course/format/score_record.h"

namespace course {

namespace {
constexpr std::array<int, 5> kWrittenStatuses = {STATUS_NONE, STATUS_TEST_IN_PROGRESS,
                                                 STATUS_TEST_COMPLETED, STATUS_TUTORIAL_IN_PROGRESS,
                                                 STATUS_TUTORIAL_COMPLETED};
}  // namespace

bool is_written_status(int mode_status) {
  return std::find(kWrittenStatuses.begin(), kWrittenStatuses.end(), mode_status) !=
         kWrittenStatuses.end();
}

bool is_answer_code(int code) {
  return code == ANSWER_NONE || (code >= 1 && code <= kChoices) || code == ANSWER_SKIPPED;
}

bool score_file_readable(std::string_view text) { return !text.empty(); }

namespace {

std::string str(long long n) { return std::to_string(n); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional minus sign and at least min_digits characters, all digits.
bool is_number(std::string_view s, std::size_t min_digits) {
  const std::size_t from = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.size() < min_digits || s.size() == from) return false;
  return std::all_of(s.begin() + static_cast<long>(from), s.end(), is_digit);
}

// The value of a number that is_number accepted, held at +-10^12 so that no text overflows it.
long long value_of(std::string_view s) {
  const bool negative = s[0] == '-';
  long long value = 0;
  for (std::size_t i = negative ? 1 : 0; i < s.size(); ++i)
    value = std::min(value * 10 + (s[i] - '0'), 1'000'000'000'000LL);
  return negative ? -value : value;
}

// Lines 2 and 3: time_left.
void check_time(std::vector<ScoreFileProblem>& out, int n, const std::string& t) {
  const auto add = [&](std::string message) {
    out.push_back({n, ScoreFault::kField, std::move(message)});
  };
  if (!is_number(t, 4)) return add("time_left is written as four digits");
  const long long seconds = value_of(t);
  if (seconds < 0)
    add("time_left is " + t + "; below 0, the programs read it as 0");
  else if (seconds > kTimeLeftMax)
    add("time_left is " + t + "; above " + str(kTimeLeftMax) +
        " (99:59, the most the clock shows), the programs read it as " + str(kTimeLeftMax));
  else if (n == 2 && seconds > kClearedTime)
    add("time_left is more than the " + str(kClearedTime) + " seconds of the test");
}

// Line 4 as a writer leaves it: "%d" of a written status.
void check_status(std::vector<ScoreFileProblem>& out, const std::string& line) {
  std::string listed;
  for (std::size_t i = 0; i < kWrittenStatuses.size(); ++i) {
    if (line == str(kWrittenStatuses[i])) return;
    listed += (i == 0                             ? ""
               : i + 1 == kWrittenStatuses.size() ? " or "
                                                  : ", ") +
              str(kWrittenStatuses[i]);
  }
  out.push_back({4, ScoreFault::kField, "mode_status is \"" + line + "\"; it is " + listed});
}

// Line 6: the codes of the test's questions, then the entries that Tutorial Mode only carries.
void check_answers(std::vector<ScoreFileProblem>& out, const std::string& answers) {
  const int n = static_cast<int>(answers.size());
  if (n != kAnswers && n != kTutorialAnswers)
    out.push_back({6, ScoreFault::kField,
                   "holds " + str(n) + " answer codes; a score file holds " + str(kAnswers) + " (" +
                       str(kTutorialAnswers) + " from Tutorial Mode)"});
  for (int k = 0; k < n; ++k) {
    const char c = answers[k];
    if (k < kAnswers && !(is_digit(c) && is_answer_code(c - '0'))) {
      out.push_back({6, ScoreFault::kField,
                     "answer " + str(k + 1) + " is not a code 0-" + str(kChoices) + " or " +
                         str(ANSWER_SKIPPED)});
      return;
    }
    if (k >= kAnswers && !is_digit(c)) {
      out.push_back({6, ScoreFault::kField, "entry " + str(k + 1) + " is not a digit"});
      return;
    }
  }
}

}  // namespace

std::vector<ScoreFileProblem> score_file_problems(std::string_view text) {
  std::vector<ScoreFileProblem> out;
  if (!score_file_readable(text)) {
    out.push_back({0, ScoreFault::kUnreadable, "the score file is empty"});
    return out;
  }
  const std::vector<std::string> lines = text_lines(text);
  if (lines.size() < 6) {
    out.push_back({0, ScoreFault::kLayout,
                   "a score file is a name line, four number lines and the answer digits with "
                   "no line end"});
    return out;
  }
  if (static_cast<int>(lines[0].size()) > kNameChars)
    out.push_back({1, ScoreFault::kField,
                   "the name is " + str(static_cast<long long>(lines[0].size())) +
                       " characters; at most " + str(kNameChars)});
  check_time(out, 2, lines[1]);
  check_time(out, 3, lines[2]);
  if (lines[1] != lines[2])
    out.push_back({3, ScoreFault::kField, "line 3 differs from line 2; both hold time_left"});
  check_status(out, lines[3]);
  if (!is_number(lines[4], 2))
    out.push_back({5, ScoreFault::kField, "reserved_code is written as two digits"});
  check_answers(out, lines[5]);
  if (lines.size() > 6)
    out.push_back({7, ScoreFault::kLayout, "lines after the answers"});
  else if (text.back() == '\n')
    out.push_back({6, ScoreFault::kField, "a line end after the answers; the writers leave none"});
  return out;
}

}  // namespace course

// Scoring the answers against the item table: the counts in total, by topic and by topic group,
// the percentages as they are shown, and the rows of the screen and of the printed report. Pure
// functions, shared by the analysis screen, the printed report and the class report.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "course/format/item_table.h"

namespace score {

inline constexpr int kTopics = 6;
inline constexpr int kGroups = 2;

// Indexed by topic 1..6 and group 1..2, 30 characters each; entry 0 is one blank, never shown.
extern const std::array<const char*, kTopics + 1> item_names;
extern const std::array<const char*, kGroups + 1> group_names;
// The group of topic 1..6.
constexpr int group_of(int topic) { return topic <= 3 ? 1 : 2; }

struct Counts {
  int total_correct = 0;
  // Indexed by the item table's topic entry, a digit 0..9: only 1..6 are topics and are shown;
  // the others count questions whose topic the table does not give.
  std::array<int, 10> topic_questions{};
  std::array<int, 10> topic_correct{};
  std::array<int, kGroups + 1> group_questions{};  // 1 and 2
  std::array<int, kGroups + 1> group_correct{};
};

// Counts answers 1..75 (answers[0] is question 1). Skipped (9) and unanswered (0) never equal a key
// of 1..4 and count as incorrect; a key of 0 (a question that a short fifth passage does not hold)
// is no best answer, so the unanswered code there is not a right answer either.
template <typename Answers>
Counts count_answers(const course::ItemTable& table, const Answers& answers);

// correct / questions x 100 in tenths, the exact quotient rounded half up (1 of 16 gives 63);
// -1 when there are no questions.
int percent_tenths(int correct, int questions);
// A value in tenths with its one decimal ("66.7"); a dash for a negative one, which stands for
// none.
std::string tenths_text(int tenths);
// The percentage as "%<width>.1f" shows a value of one decimal; a dash in its place when there
// are no questions.
std::string format_percent(int correct, int questions, int width);

// A row of the TOPIC or ITEM table on the screen, and on paper (with its line end).
std::string screen_row(const char* name, int questions, int correct);
std::string report_row(const char* name, int questions, int correct);

// The printed report, every line ended by a lone LF. The name is the score file's name line with
// its line end.
std::string format_report(std::string_view student_name, const Counts& counts);

// Whether an answer code is the question's key. A question the course does not hold has key 0,
// which the code of an unanswered question would otherwise match.
inline bool answered_right(int code, int key) {
  return key >= 1 && key <= course::kChoices && code == key;
}

// ---

template <typename Answers>
Counts count_answers(const course::ItemTable& table, const Answers& answers) {
  Counts c;
  for (int q = 1; q <= course::kQuestions; ++q) {
    const int t = course::item_topic(table, q);
    ++c.topic_questions[t];
    if (answered_right(answers[q - 1], course::answer_key(table, q))) {
      ++c.total_correct;
      ++c.topic_correct[t];
    }
  }
  for (int t = 1; t <= kTopics; ++t) {
    c.group_questions[group_of(t)] += c.topic_questions[t];
    c.group_correct[group_of(t)] += c.topic_correct[t];
  }
  return c;
}

}  // namespace score

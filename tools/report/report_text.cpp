// Texts and orders shared by the report's files.
#include "report/report_text.h"

#include <algorithm>
#include <cstdio>

namespace class_report {

namespace {
// A name of the analysis tables without the blanks around it.
std::string trimmed(const char* text) {
  std::string s = text;
  // For a name of blanks only, the first erase removes everything; the search below then finds
  // nothing, and npos + 1 wraps to 0, which is a valid start.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
}  // namespace

std::string topic_name(int topic) {
  // The range test comes before the lookup, so a topic outside 1..kTopics never indexes the table.
  return topic >= 1 && topic <= score::kTopics ? trimmed(score::item_names[topic]) : "(none)";
}

std::string group_name(int group) { return trimmed(score::group_names[group]); }

std::string percent(int part, int whole) { return score::format_percent(part, whole, 0); }

std::string decimal(const std::optional<double>& value, int places) {
  if (!value) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", places, *value);
  // A value that rounds to nothing is shown without a sign.
  std::string s = text;
  // With one place, -0.04 prints as "-0.0" and becomes "0.0", while -0.3 keeps its sign because of
  // the 3.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string time_text(int seconds) {
  if (seconds < 0) return "";
  char text[16];
  // Minutes do not roll over into hours: 125 gives "2:05" and 3600 gives "60:00".
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string flags_text(const ClassReport& report, const ItemFigures& f) {
  std::vector<std::string> flags;
  if (f.below_chance) flags.push_back("below chance");
  if (f.negative) flags.push_back("negative discrimination");
  if (f.weak) flags.push_back("weak discrimination");
  // c counts from 0, but choice_letter takes choices from 1.
  for (int c = 0; c < course::kChoices; ++c)
    if (f.stronger_distractor[c])
      flags.push_back(std::string("distractor ") + choice_letter(report, f.question, c + 1) +
                      " draws stronger students");
  std::string text;
  for (const std::string& flag : flags) text += (text.empty() ? "" : "; ") + flag;
  return text;
}

std::string response_mark(const ClassReport& report, int question, int response) {
  // Both special values are tested first, since neither stands for a choice with a letter.
  if (response == kSkippedResponse) return "S";
  if (response == kUnansweredResponse) return "-";
  return std::string(1, choice_letter(report, question, response + 1));
}

std::string counted_mark(Counted counted) {
  switch (counted) {
    case Counted::kTest: return "test";
    case Counted::kTutorial: return "tutorial";
    case Counted::kNo: break;
  }
  return "no";
}

std::vector<TopicFigures> topics_in_order(const ClassReport& r) {
  std::vector<TopicFigures> order;
  for (int t = 1; t <= score::kTopics; ++t) order.push_back(topic_figures(r, t));
  // Shares are compared exactly, as fractions, not as rounded percentages.
  std::stable_sort(order.begin(), order.end(), [](const TopicFigures& a, const TopicFigures& b) {
    if ((a.asked == 0) != (b.asked == 0)) return b.asked == 0;
    // Two topics without questions tie, so the stable sort leaves them in topic order.
    if (a.asked == 0) return false;
    // Cross-multiplied: 1 of 3 against 2 of 5 compares 5 with 6, so 1 of 3 comes first. The wide
    // type keeps the products from overflowing int.
    return static_cast<std::int64_t>(a.right) * b.asked <
           static_cast<std::int64_t>(b.right) * a.asked;
  });
  return order;
}

std::vector<ItemFigures> items_in_order(const ClassReport& r, const Tally& tally) {
  std::vector<ItemFigures> order;
  for (int q = 1; q <= course::kQuestions; ++q) order.push_back(item_figures(r, tally, q));
  // Questions with equal counts stay in question order.
  std::stable_sort(order.begin(), order.end(), [&](const ItemFigures& a, const ItemFigures& b) {
    return tally.items[a.question].right < tally.items[b.question].right;
  });
  return order;
}

}  // namespace class_report

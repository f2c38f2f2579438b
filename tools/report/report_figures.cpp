// The class figures, worked from the tallies' sums by the standard definitions: the test's mean,
// median and spread, its reliability (KR-20, which is Cronbach's alpha for right/wrong items) and
// standard error of measurement; per question the facility, the point-biserial correlation with
// the rest of the test, the upper-lower index and the mean score of those who gave each response.
#include <cmath>
#include <cstdio>

#include "report/class_report.h"

namespace class_report {

TestFigures test_figures(const Tally& t) {
  TestFigures f;
  f.attempts = t.attempts;
  const int n = t.attempts;
  if (n == 0) return f;
  f.mean = static_cast<double>(t.sum_total) / n;
  f.lowest = -1;
  // The median from the counts of each score: the middle attempt, or the mean of the middle two.
  int seen = 0;
  int below = -1;
  for (int s = 0; s <= kMaxScore; ++s) {
    if (t.by_score[s] == 0) continue;
    if (f.lowest < 0) f.lowest = s;
    f.highest = s;
    const int before = seen;
    seen += t.by_score[s];
    if (n % 2 == 1 && before <= n / 2 && n / 2 < seen) f.median = s;
    if (n % 2 == 0) {
      if (before <= n / 2 - 1 && n / 2 - 1 < seen) below = s;
      if (before <= n / 2 && n / 2 < seen) f.median = (below + s) / 2.0;
    }
  }
  if (n < 2) return f;
  // Sums of squares as integers, so that a class of equal scores gives exactly no spread.
  const std::int64_t spread = n * t.sum_total_squared - t.sum_total * t.sum_total;  // n^2 var
  f.sd = std::sqrt(static_cast<double>(spread) / (static_cast<double>(n) * (n - 1)));
  if (spread == 0) return f;
  // KR-20: k / (k - 1) x (1 - sum of p q / variance), p and the variance both over n.
  double pq = 0;
  for (int q = 1; q <= course::kQuestions; ++q) {
    const double p = static_cast<double>(t.items[q].right) / n;
    pq += p * (1 - p);
  }
  const double variance = static_cast<double>(spread) / (static_cast<double>(n) * n);
  const int k = course::kQuestions;
  f.alpha = static_cast<double>(k) / (k - 1) * (1 - pq / variance);
  if (*f.alpha >= 0) f.sem = *f.sd * std::sqrt(1 - *f.alpha);
  return f;
}

namespace {

// The right answers of the `size` attempts with the highest (or lowest) totals. Attempts tied on
// the group's edge count in proportion, so that the order of the folders changes nothing.
double right_in_group(const Tally& t, const ItemSums& item, int size, bool upper) {
  double right = 0;
  int left = size;
  for (int i = 0; i <= kMaxScore && left > 0; ++i) {
    const int s = upper ? kMaxScore - i : i;
    const int here = t.by_score[s];
    if (here == 0) continue;
    const int take = std::min(left, here);
    right += static_cast<double>(item.right_by_score[s]) * take / here;
    left -= take;
  }
  return right;
}

// The discrimination as the page shows it, in hundredths, so that a flag agrees with the figure
// beside it.
int shown_hundredths(double d) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", d);
  int whole = 0, hundredths = 0;
  const bool negative = text[0] == '-';
  std::sscanf(text + (negative ? 1 : 0), "%d.%d", &whole, &hundredths);
  const int value = whole * 100 + hundredths;
  return negative ? -value : value;
}

}  // namespace

ItemFigures item_figures(const ClassReport& report, const Tally& t, int q) {
  ItemFigures f;
  f.question = q;
  f.topic = course::item_topic(report.table, q);
  f.key = course::answer_key(report.table, q);
  const std::int64_t n = t.attempts;
  f.attempts = t.attempts;
  if (n == 0) return f;
  const ItemSums& item = t.items[q];
  f.facility_tenths = score::percent_tenths(item.right, f.attempts);
  f.below_chance = 4 * static_cast<std::int64_t>(item.right) < n;
  // x: 1 when the attempt had the item right; y: the rest score, the total without the item.
  const std::int64_t n1 = item.right;
  const std::int64_t sum_y = t.sum_total - n1;
  const std::int64_t sum_y2 = t.sum_total_squared - 2 * item.total_of_right + n1;
  const std::int64_t sum_xy = item.total_of_right - n1;
  const std::int64_t numerator = n * sum_xy - n1 * sum_y;
  const std::int64_t var_x = n * n1 - n1 * n1;
  const std::int64_t var_y = n * sum_y2 - sum_y * sum_y;
  if (var_x > 0 && var_y > 0) {
    f.discrimination = static_cast<double>(numerator) /
                       std::sqrt(static_cast<double>(var_x) * static_cast<double>(var_y));
    const int shown = shown_hundredths(*f.discrimination);
    f.negative = shown < 0;
    f.weak = shown >= 0 && shown < kWeakHundredths;
  }
  const int group = static_cast<int>((kGroupPercent * n + 50) / 100);
  if (group > 0)
    f.upper_lower =
        (right_in_group(t, item, group, true) - right_in_group(t, item, group, false)) / group;
  for (int r = 0; r < kResponses; ++r)
    if (item.chosen[r] > 0)
      f.mean_total[r] = static_cast<double>(item.total_of_chosen[r]) / item.chosen[r];
  if (f.key >= 1 && f.key <= course::kChoices && item.chosen[f.key - 1] > 0) {
    const int key = f.key - 1;
    for (int c = 0; c < course::kChoices; ++c)
      f.stronger_distractor[c] =
          c != key && item.chosen[c] > 0 &&
          item.total_of_chosen[c] * item.chosen[key] > item.total_of_chosen[key] * item.chosen[c];
  }
  return f;
}

ItemFigures item_figures(const ClassReport& report, int question) {
  return item_figures(report, report.tests, question);
}

TopicFigures topic_figures(const ClassReport& report, int topic) {
  TopicFigures f;
  f.topic = topic;
  for (int q = 1; q <= course::kQuestions; ++q)
    if (course::item_topic(report.table, q) == topic) {
      ++f.questions;
      f.right += report.tests.items[q].right;
    }
  f.asked = f.questions * report.tests.attempts;
  return f;
}

std::string counted_text(const ClassReport& report) {
  return report.options.include_unfinished ? "completed tests and tests in progress"
                                           : "completed tests";
}

}  // namespace class_report

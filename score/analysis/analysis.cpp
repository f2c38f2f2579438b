// The figures of Score & Analysis. Percentages are worked in integers: the shown value is the
// exact quotient rounded half up, which a float and printf's rounding do not always give.
#include "score/analysis/analysis.h"

#include <cstdio>

namespace score {

// Turns counts of right answers into the text of the screen's tables and of the printed report. A
// percentage takes one path: percent_tenths does the arithmetic, tenths_text writes it out and
// format_percent pads it. screen_row and report_row set that text beside a name and two counts,
// and format_report joins the report from the same pieces. No state is kept between calls, and the
// names share one length so that the columns line up.
const std::array<const char*, kTopics + 1> item_names = {
    " ",
    " Punctuation                  ",
    " Grammar / Usage              ",
    " Sentence Structure           ",
    " Strategy                     ",
    " Organization                 ",
    " Style                        ",
};

const std::array<const char*, kGroups + 1> group_names = {
    " ",
    " Usage / Mechanics            ",
    " Rhetorical Skills            ",
};

// Two of three gives (4000 + 3) / 6 = 667, later written as 66.7. 2LL stands first so that the
// whole product is worked in long long. correct must not be negative, because the division
// truncates toward zero.
int percent_tenths(int correct, int questions) {
  if (questions <= 0) return -1;
  // tenths = correct * 1000 / questions, + 1/2 before truncation.
  return static_cast<int>((2LL * correct * 1000 + questions) / (2LL * questions));
}

std::string tenths_text(int tenths) {
  return tenths < 0 ? "-" : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Text longer than the width stays whole: 100.0 takes five places even at width 4. The size check
// also keeps the unsigned width - text.size() from wrapping.
std::string format_percent(int correct, int questions, int width) {
  std::string text = tenths_text(percent_tenths(correct, questions));
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string screen_row(const char* name, int questions, int correct) {
  char text[128];
  std::snprintf(text, sizeof text, " %s       %2d        %2d      %s     ", name, questions,
                correct, format_percent(correct, questions, 5).c_str());
  return text;
}

std::string report_row(const char* name, int questions, int correct) {
  char text[128];
  std::snprintf(text, sizeof text, " %s        %2d        %2d     %s\n", name, questions, correct,
                format_percent(correct, questions, 5).c_str());
  return text;
}

std::string format_report(std::string_view student_name, const Counts& c) {
  char line[128];
  std::string r = "      ORQ ENGLISH - [Score & Analysis]\n\n";
  r += "STUDENT: ";
  r += student_name;
  r += "\n\n";
  r += "   Total Questions      = 75\n";
  std::snprintf(line, sizeof line, "   Questions Correct    = %2d\n", c.total_correct);
  r += line;
  std::snprintf(line, sizeof line, "   Questions Incorrect  = %2d\n", 75 - c.total_correct);
  r += line;
  r += "   Percent Correct      = " + format_percent(c.total_correct, 75, 4) + "\n";
  r += "\n";
  r += "     TOPIC                         QUESTIONS   CORRECT  PERCENT\n";
  for (int g = 1; g <= kGroups; ++g)
    r += report_row(group_names[g], c.group_questions[g], c.group_correct[g]);
  r += "\n";
  r += "     ITEM                          QUESTIONS   CORRECT  PERCENT\n";
  // A right answer under a topic digit outside 1 to 6 is in the total above but in none of these
  // rows.
  for (int t = 1; t <= kTopics; ++t)
    r += report_row(item_names[t], c.topic_questions[t], c.topic_correct[t]);
  r += "\n";
  return r;
}

}  // namespace score

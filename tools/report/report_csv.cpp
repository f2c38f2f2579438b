// The report's CSV files (RFC 4180, UTF-8, CR LF), each row written as it is made. Every file
// names, on each row, which attempts its figures count.
#include <algorithm>
#include <cstdio>

#include "report/report_output.h"
#include "report/report_text.h"

namespace class_report {

namespace {

// A CSV record from its fields, ended by CR LF.
void record(Sink& out, const std::vector<std::string>& fields) {
  // The whole record is gathered in one string and reaches the sink in a single write. A comma
  // goes before each field but the first, so an empty field still holds its column: a, nothing and
  // b give a,,b.
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += csv_field(fields[i]);
  }
  out << line << "\r\n";
}

// The order is that of the response index k, so the means write_items_csv adds in its loop over k
// land under the right names.
const char* const kResponseColumns[kResponses] = {"A_or_F", "B_or_G",  "C_or_H",
                                                  "D_or_J", "skipped", "unanswered"};

}  // namespace

// A value is quoted only when it holds a comma, a quote or a line break, and quotes inside it are
// doubled: 5" nail, long becomes "5"" nail, long". The record function applies this to each field,
// so callers pass plain values; one quoted beforehand would be quoted twice.
std::string csv_field(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (const char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string csv_text(std::string_view text) {
  // A spreadsheet takes a cell that begins with one of these for a formula.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
    return "'" + std::string(text);
  return std::string(text);
}

// Header and row are built in the same sequence: fixed columns, groups, topics, then the counted
// mark. A column added to one must go to the same place in the other, because nothing compares
// their lengths.
void write_students_csv(const ClassReport& r, Sink& out) {
  std::vector<std::string> header = {"name",     "folder",  "mode",
                                     "answered", "skipped", "unanswered",
                                     "correct",  "percent", "time_used_seconds"};
  for (int g = 1; g <= score::kGroups; ++g) header.push_back(group_name(g));
  for (int t = 1; t <= score::kTopics; ++t) header.push_back(topic_name(t));
  header.push_back("counted");
  record(out, header);
  for (const Student* s : students_in_order(r)) {
    // The answers are used twice: count_answers marks them against the item table, while the loop
    // below only sorts them by response. The answered column therefore includes wrong answers,
    // being the sum of the four letter responses.
    const score::Counts c = score::count_answers(r.table, s->answers);
    std::array<int, kResponses> given{};
    for (const int code : s->answers) ++given[response_of(code)];
    std::vector<std::string> row = {csv_text(name_text(*s)),
                                    csv_text(r.folders[s->folder]),
                                    course::mode_status_text(s->mode_status),
                                    std::to_string(given[0] + given[1] + given[2] + given[3]),
                                    std::to_string(given[kSkippedResponse]),
                                    std::to_string(given[kUnansweredResponse]),
                                    std::to_string(c.total_correct),
                                    percent(c.total_correct, course::kQuestions),
                                    s->time_used < 0 ? "" : std::to_string(s->time_used)};
    for (int g = 1; g <= score::kGroups; ++g)
      row.push_back(percent(c.group_correct[g], c.group_questions[g]));
    for (int t = 1; t <= score::kTopics; ++t)
      row.push_back(percent(c.topic_correct[t], c.topic_questions[t]));
    row.push_back(counted_mark(s->counted));
    record(out, row);
  }
}

// Answers is questions times attempts: 5 questions and 20 attempts give 100, so a question left
// unanswered still weighs on the topic's percent.
void write_topics_csv(const ClassReport& r, Sink& out) {
  record(out, {"topic", "group", "questions", "answers", "right", "percent", "counted"});
  const std::string counted = counted_text(r);
  for (const TopicFigures& t : topics_in_order(r))
    record(out,
           {topic_name(t.topic), group_name(score::group_of(t.topic)), std::to_string(t.questions),
            std::to_string(t.asked), std::to_string(t.right), percent(t.right, t.asked), counted});
}

void write_items_csv(const ClassReport& r, Sink& out) {
  std::vector<std::string> header = {
      "question",       "topic",  "key",         "A_or_F",       "B_or_G",
      "C_or_H",         "D_or_J", "skipped",     "unanswered",   "facility",
      "discrimination", "flags",  "upper_lower", "question_text"};
  for (const char* column : kResponseColumns) header.push_back(std::string("mean_") + column);
  header.push_back("counted");
  record(out, header);
  const std::string counted = counted_text(r);
  for (const ItemFigures& f : items_in_order(r, r.tests)) {
    // The rows come sorted by weakness, so the sums are looked up by the question number kept in
    // the figures, not by the row's position.
    const ItemSums& item = r.tests.items[f.question];
    std::vector<std::string> row = {std::to_string(f.question), topic_name(f.topic),
                                    std::string(1, choice_letter(r, f.question, f.key))};
    for (int k = 0; k < kResponses; ++k) row.push_back(percent(item.chosen[k], f.attempts));
    row.push_back(score::tenths_text(f.facility_tenths));
    row.push_back(decimal(f.discrimination, 2));
    row.push_back(flags_text(r, f));
    row.push_back(decimal(f.upper_lower, 2));
    row.push_back(csv_text(r.question_text[f.question]));
    // A mean is absent, not zero, when nobody gave that response; item_figures leaves the optional
    // empty rather than divide by zero.
    for (int k = 0; k < kResponses; ++k) row.push_back(decimal(f.mean_total[k], 1));
    row.push_back(counted);
    record(out, row);
  }
}

void write_tutorial_csv(const ClassReport& r, Sink& out) {
  record(out, {"question", "topic", "key", "tried", "right_first_try", "facility", "A_or_F",
               "B_or_G", "C_or_H", "D_or_J", "counted"});
  // In the order the tutorial takes them.
  for (int q = 1; q <= course::kQuestions; ++q) {
    const ItemFigures f = item_figures(r, r.tutorial, q);
    const ItemSums& item = r.tutorial.items[f.question];
    // Only those who tried the question count here, so the facility is worked again instead of
    // taken from item_figures, which divides by all attempts. With 30 attempts, 10 unanswered and
    // 12 right, the share is 12 of 20, or 60 percent, not 40.
    const int tried = r.tutorial.attempts - item.chosen[kUnansweredResponse];
    std::vector<std::string> row = {std::to_string(f.question),
                                    topic_name(f.topic),
                                    std::string(1, choice_letter(r, f.question, f.key)),
                                    std::to_string(tried),
                                    std::to_string(item.right),
                                    percent(item.right, tried)};
    for (int k = 0; k < course::kChoices; ++k) row.push_back(percent(item.chosen[k], tried));
    row.push_back("Tutorial Mode first tries");
    record(out, row);
  }
}

void write_distribution_csv(const ClassReport& r, Sink& out) {
  record(out, {"score", "attempts", "percent", "counted"});
  const std::string counted = counted_text(r);
  // Each score from 0 to kMaxScore gets a row, even one that no attempt reached, so the column can
  // be charted without filling gaps.
  for (int s = 0; s <= kMaxScore; ++s)
    record(out, {std::to_string(s), std::to_string(r.tests.by_score[s]),
                 percent(r.tests.by_score[s], r.tests.attempts), counted});
}

void write_responses_csv(const ClassReport& r, Sink& out) {
  std::vector<std::string> header = {"name", "folder", "mode", "correct", "counted"};
  for (int q = 1; q <= course::kQuestions; ++q) header.push_back("q" + std::to_string(q));
  record(out, header);
  // The row is kept outside the loop so that its storage can be reused. The assignment for each
  // student replaces the former content, and only then are the marks appended.
  std::vector<std::string> row;
  for (const Student* s : students_in_order(r)) {
    row = {csv_text(name_text(*s)), csv_text(r.folders[s->folder]),
           course::mode_status_text(s->mode_status), std::to_string(s->total),
           counted_mark(s->counted)};
    // Questions are numbered from 1 but the answers are stored from 0, so q1 reads answers[0].
    for (int q = 1; q <= course::kQuestions; ++q)
      row.push_back(response_mark(r, q, response_of(s->answers[q - 1])));
    record(out, row);
  }
}

namespace {
// The writer is a template argument and runs against a sink in memory, so the string functions
// below return what the same writer sends to a file, with no second copy of the layout to keep in
// step.
template <void (*Write)(const ClassReport&, Sink&)>
std::string whole(const ClassReport& r) {
  Sink sink;
  Write(r, sink);
  return sink.text();
}
}  // namespace

std::string students_csv(const ClassReport& r) { return whole<write_students_csv>(r); }
std::string topics_csv(const ClassReport& r) { return whole<write_topics_csv>(r); }
std::string items_csv(const ClassReport& r) { return whole<write_items_csv>(r); }
std::string report_html(const ClassReport& r) { return whole<write_report_html>(r); }

}  // namespace class_report

// The report's files: one CSV per table (RFC 4180, UTF-8) and one HTML page that needs nothing
// but itself, tables and small bar charts drawn in SVG so that they print. Every table is sorted
// weakest first. Names and folders come from outside and are escaped for each format.
#include <algorithm>
#include <cstdio>
#include <numeric>

#include "course/score_record.h"
#include "report/class_report.h"
#include "report/report_output.h"

namespace class_report {

namespace {

// A name of the analysis tables without the blanks around it.
std::string trimmed(const char* text) {
  // Text of blanks alone comes out empty: the first erase removes everything, and in the second
  // npos + 1 wraps to 0, which is valid on an empty string. The pointer must not be null.
  std::string s = text;
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string percent(int correct, int questions) {
  return score::format_percent(correct, questions, 0);
}

// An absent value becomes a dash. A slightly negative one such as -0.004 prints as -0.00, and the
// sign is dropped so that the reader sees no negative figure where item_figures, which also goes
// by the rounded value, sets no flag.
std::string discrimination_text(const std::optional<double>& d) {
  if (!d) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", *d);
  return std::string(text) == "-0.00" ? "0.00" : text;
}

// Both flags can hold at once and are then joined as "below chance; negative discrimination". With
// neither, the cell stays empty.
std::string flags_text(const ItemFigures& f) {
  std::string flags;
  if (f.below_chance) flags = "below chance";
  if (f.negative) {
    if (!flags.empty()) flags += "; ";
    flags += "negative discrimination";
  }
  return flags;
}

// Minutes are not carried into hours: 3725 seconds give 62:05. A negative time gives an empty
// text, while 0 gives 0:00.
std::string time_text(int seconds) {
  if (seconds < 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

// Lowest percent correct first; then by name and folder.
std::vector<const Student*> students_in_order(const ClassReport& r) {
  // The result points into r.students, so it holds only while that vector is left unchanged.
  std::vector<const Student*> order;
  for (const Student& s : r.students) order.push_back(&s);
  // Counts are compared in place of percentages. Each student's percent is taken over the same
  // kQuestions, so the order is the same and no rounding can make two different scores tie.
  std::stable_sort(order.begin(), order.end(), [](const Student* a, const Student* b) {
    if (a->counts.total_correct != b->counts.total_correct)
      return a->counts.total_correct < b->counts.total_correct;
    if (a->name != b->name) return a->name < b->name;
    return a->folder < b->folder;
  });
  return order;
}

// Weakest share right first; topics without questions last. Shares are compared exactly, as
// fractions, not as rounded percentages.
std::vector<TopicFigures> topics_in_order(const ClassReport& r) {
  std::vector<TopicFigures> order;
  for (int t = 1; t <= score::kTopics; ++t) order.push_back(topic_figures(r, t));
  // Cross-multiplying avoids division: 333 of 1000 comes before 1 of 3 because 999 is less than
  // 1000, though both round to 33.3. The 64-bit products leave room for large classes, and the
  // stable sort keeps equal topics in number order.
  std::stable_sort(order.begin(), order.end(), [](const TopicFigures& a, const TopicFigures& b) {
    // Topics without answers have to be set apart first. In the product below, a zero count would
    // make them tie with every other topic, and the comparison would no longer be a consistent
    // order for the sort.
    if ((a.asked == 0) != (b.asked == 0)) return b.asked == 0;
    if (a.asked == 0) return false;
    return static_cast<std::int64_t>(a.right) * b.asked <
           static_cast<std::int64_t>(b.right) * a.asked;
  });
  return order;
}

std::vector<ItemFigures> items_in_order(const ClassReport& r) {
  std::vector<ItemFigures> order;
  for (int q = 1; q <= course::kQuestions; ++q) order.push_back(item_figures(r, q));
  // Plain counts of right answers are enough, since each question is measured over the same
  // attempts. Ties stay in question order through the stable sort.
  std::stable_sort(order.begin(), order.end(), [&](const ItemFigures& a, const ItemFigures& b) {
    return r.items[a.question].right < r.items[b.question].right;
  });
  return order;
}

// The names are indexed from 1, and a number outside the range gives "(none)" instead of a read
// past the table.
std::string topic_name(int topic) {
  return topic >= 1 && topic <= score::kTopics ? trimmed(score::item_names[topic]) : "(none)";
}

// A CSV record from its fields, ended by CR LF.
std::string csv_record(const std::vector<std::string>& fields) {
  // Fields are quoted here and nowhere earlier, so callers hand over plain text. Each record
  // carries its own line end, which lets the callers simply append one after another.
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += csv_field(fields[i]);
  }
  return line + "\r\n";
}

}  // namespace

// A doubled quote is how CSV writes a quote inside a quoted field: say "hi" becomes "say ""hi""".
// Values without a comma, quote or line break pass unchanged, which keeps plain numbers bare.
std::string csv_field(std::string_view value) {
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string quoted = "\"";
  for (const char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// This comes before csv_field, not after: the apostrophe has to be the first character of the
// cell's content, inside any quotes. So =A1,B1 ends up as "'=A1,B1".
std::string csv_text(std::string_view text) {
  // A spreadsheet takes a cell that begins with one of these for a formula.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos)
    return "'" + std::string(text);
  return std::string(text);
}

// Each character is replaced on its own in one pass, so the ampersand of a new entity is not
// escaped again. Both kinds of quote are covered, which makes the result fit for attribute values
// too. Text already escaped must not be passed in, or its entities would show as written.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The group and topic columns follow the fixed ones in number order, in the header and in the rows
// alike. The loops over g and t must keep the same bounds in both places, or figures shift under
// the wrong heading.
std::string students_csv(const ClassReport& r) {
  std::vector<std::string> header = {"name",     "folder",  "mode",
                                     "answered", "skipped", "unanswered",
                                     "correct",  "percent", "time_used_seconds"};
  for (int g = 1; g <= score::kGroups; ++g) header.push_back(trimmed(score::group_names[g]));
  for (int t = 1; t <= score::kTopics; ++t) header.push_back(topic_name(t));
  std::string csv = csv_record(header);
  for (const Student* s : students_in_order(r)) {
    const score::Counts& c = s->counts;
    // Name and folder come from outside and pass through csv_text; the other cells are made here.
    // A negative time_used leaves its cell blank, so that it isn't read as a time of zero.
    std::vector<std::string> row = {csv_text(s->name),
                                    csv_text(s->folder),
                                    course::mode_status_text(s->mode_status),
                                    std::to_string(s->answered),
                                    std::to_string(s->skipped),
                                    std::to_string(s->unanswered),
                                    std::to_string(c.total_correct),
                                    percent(c.total_correct, course::kQuestions),
                                    s->time_used < 0 ? "" : std::to_string(s->time_used)};
    for (int g = 1; g <= score::kGroups; ++g)
      row.push_back(percent(c.group_correct[g], c.group_questions[g]));
    for (int t = 1; t <= score::kTopics; ++t)
      row.push_back(percent(c.topic_correct[t], c.topic_questions[t]));
    csv += csv_record(row);
  }
  return csv;
}

// Right and answers are written beside the percent, so the exact share that decides the order can
// be worked out again from the row.
std::string topics_csv(const ClassReport& r) {
  std::string csv = csv_record({"topic", "group", "questions", "answers", "right", "percent"});
  for (const TopicFigures& t : topics_in_order(r))
    csv += csv_record({topic_name(t.topic), trimmed(score::group_names[score::group_of(t.topic)]),
                       std::to_string(t.questions), std::to_string(t.asked),
                       std::to_string(t.right), percent(t.right, t.asked)});
  return csv;
}

std::string items_csv(const ClassReport& r) {
  std::string csv = csv_record({"question", "topic", "key", "A_or_F", "B_or_G", "C_or_H", "D_or_J",
                                "skipped", "unanswered", "facility", "discrimination", "flags"});
  for (const ItemFigures& f : items_in_order(r)) {
    std::vector<std::string> row = {std::to_string(f.question), topic_name(f.topic),
                                    std::string(1, choice_letter(r, f.question, f.key))};
    // Indexes 0 to 3 are the four letters, 4 is skipped and 5 unanswered, matching the header.
    // Each share is taken over all of f.students, not just those who chose a letter.
    for (int k = 0; k < 6; ++k) row.push_back(percent(r.items[f.question].chosen[k], f.students));
    row.push_back(score::tenths_text(f.facility_tenths));
    row.push_back(discrimination_text(f.discrimination));
    row.push_back(flags_text(f));
    csv += csv_record(row);
  }
  return csv;
}

namespace {

constexpr int kBarWidth = 150;
constexpr int kBarHeight = 12;

// A bar of the share right/asked, with its text for readers that show no pictures.
std::string share_bar(int right, int asked) {
  // Adding half of the divisor rounds to the nearest pixel: 2 right of 7 gives (300 + 3) / 7 = 43.
  // With nothing asked the width is 0, which avoids a division by zero. The green part stays
  // within the bar as long as right does not exceed asked.
  const int w =
      asked > 0
          ? static_cast<int>((static_cast<std::int64_t>(right) * kBarWidth + asked / 2) / asked)
          : 0;
  std::string svg = "<svg class=\"bar\" width=\"" + std::to_string(kBarWidth) + "\" height=\"" +
                    std::to_string(kBarHeight) + "\" role=\"img\" aria-label=\"" +
                    percent(right, asked) + " percent\">";
  // SVG paints in order, so the full-width grey goes first and the green share is laid over it.
  svg += "<rect width=\"" + std::to_string(kBarWidth) + "\" height=\"" +
         std::to_string(kBarHeight) + "\" fill=\"#e4e4e4\"/>";
  svg += "<rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(kBarHeight) +
         "\" fill=\"#2f7d4f\"/></svg>";
  return svg;
}

// The choices of one question as one stacked bar: the key in green, the other choices in blue,
// skipped in amber and unanswered in grey, each as wide as its share.
std::string choice_bar(const ClassReport& r, const ItemFigures& f) {
  const ItemSums& item = r.items[f.question];
  const int n = f.students;
  std::string svg = "<svg class=\"bar\" width=\"" + std::to_string(kBarWidth) + "\" height=\"" +
                    std::to_string(kBarHeight) + "\" role=\"img\" aria-label=\"choices\">";
  // An empty bar of the usual size is returned before the divisions by n below.
  if (n == 0) return svg + "</svg>";
  int x = 0;
  int done = 0;
  for (int k = 0; k < 6; ++k) {
    done += item.chosen[k];
    // Each edge is rounded from the running total, not each width from its own count, so errors
    // don't add up and the parts meet without gaps. Four choices of 1 among 4 students end at 38,
    // 75, 113 and 150; rounding each share of 37.5 alone would give 38 four times, or 152.
    const int end = static_cast<int>((static_cast<std::int64_t>(done) * kBarWidth + n / 2) / n);
    // The key is tested first because it is itself one of the first four indexes and would
    // otherwise come out blue. Keys count from 1, hence the - 1.
    const char* colour = k == f.key - 1 ? "#2f7d4f"
                         : k < 4        ? "#5b7fb8"
                         : k == 4       ? "#d9a441"
                                        : "#b8b8b8";
    // A response nobody gave, or one too small to fill a pixel, draws no rectangle. The class
    // number is k + 1, so it names the response and not the position among the drawn parts.
    if (end > x)
      svg += "<rect class=\"c" + std::to_string(k + 1) + "\" x=\"" + std::to_string(x) +
             "\" width=\"" + std::to_string(end - x) + "\" height=\"" + std::to_string(kBarHeight) +
             "\" fill=\"" + colour + "\"/>";
    x = end;
  }
  return svg + "</svg>";
}

// The text goes in as markup, which is what lets a cell hold an SVG bar. Text from outside must
// therefore go through html_escaped before it gets here.
std::string cell(const std::string& text, const char* cls = nullptr) {
  return std::string("<td") + (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" +
         text + "</td>";
}

// Several rules serve printing: thead as a header group repeats the headings on each page, and
// break-inside keeps a row from being split. The legend's colours are backgrounds, which browsers
// may leave out on paper, so they ask for exact colours; the bars are SVG fills and don't depend
// on that.
constexpr const char* kStyle =
    "@page{size:A4 landscape;margin:10mm}"
    "body{font-family:sans-serif;font-size:9pt;color:#111;margin:1em}"
    "h1{font-size:15pt;margin:0 0 .3em}h2{font-size:12pt;margin:1.2em 0 .4em}"
    "table{border-collapse:collapse;margin-bottom:.8em}"
    "th,td{border:1px solid #bbb;padding:1px 4px;vertical-align:middle}"
    "th{background:#eee;font-weight:600}td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "thead{display:table-header-group}tr{break-inside:avoid}"
    "td.flag{color:#a00;font-weight:600}td.nw{white-space:nowrap}svg.bar{display:block}"
    ".legend span{display:inline-block;width:10px;height:10px;margin:0 3px 0 10px;"
    "vertical-align:middle;-webkit-print-color-adjust:exact;print-color-adjust:exact}"
    "p.note{color:#444;max-width:60em}";

}  // namespace

std::string report_html(const ClassReport& r) {
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  h += "<title>ORQ English class report</title>\n<style>" + std::string(kStyle) + "</style>\n";
  h += "</head>\n<body>\n<h1>ORQ English class report</h1>\n";
  // The two counts are separate: a folder that could not be read is in r.errors and not among the
  // students.
  h += "<p>Course <b>" + html_escaped(r.course) + "</b>: " + std::to_string(r.students.size()) +
       " students read, " + std::to_string(r.errors.size()) + " folders not read.</p>\n";
  for (const std::string& note : r.notes) h += "<p class=\"note\">" + html_escaped(note) + "</p>\n";

  h += "<h2>Topics, weakest first</h2>\n<table id=\"topics\">\n<thead><tr><th>Topic</th>"
       "<th>Group</th><th>Questions</th><th>Answers</th><th>Right</th><th>Percent</th>"
       "<th>Share right</th></tr></thead>\n<tbody>\n";
  for (const TopicFigures& t : topics_in_order(r))
    h += "<tr>" + cell(topic_name(t.topic)) +
         cell(trimmed(score::group_names[score::group_of(t.topic)])) +
         cell(std::to_string(t.questions), "n") + cell(std::to_string(t.asked), "n") +
         cell(std::to_string(t.right), "n") + cell(percent(t.right, t.asked), "n") +
         cell(share_bar(t.right, t.asked)) + "</tr>\n";
  h += "</tbody>\n</table>\n";

  h += "<h2>Students, lowest score first</h2>\n<table id=\"students\">\n<thead><tr><th>Name</th>"
       "<th>Folder</th><th>Mode</th><th>Answered</th><th>Skipped</th><th>Unanswered</th>"
       "<th>Correct</th><th>Percent</th><th>Time used</th>";
  // These headings must run in the same order as the cells added for each student below, which end
  // with the same two loops over groups and topics.
  for (int g = 1; g <= score::kGroups; ++g)
    h += "<th>" + html_escaped(trimmed(score::group_names[g])) + "</th>";
  for (int t = 1; t <= score::kTopics; ++t) h += "<th>" + html_escaped(topic_name(t)) + "</th>";
  h += "</tr></thead>\n<tbody>\n";
  for (const Student* s : students_in_order(r)) {
    const score::Counts& c = s->counts;
    h += "<tr>" + cell(html_escaped(s->name)) + cell(html_escaped(s->folder)) +
         cell(course::mode_status_text(s->mode_status), "nw") +
         cell(std::to_string(s->answered), "n") + cell(std::to_string(s->skipped), "n") +
         cell(std::to_string(s->unanswered), "n") + cell(std::to_string(c.total_correct), "n") +
         cell(percent(c.total_correct, course::kQuestions), "n") +
         cell(time_text(s->time_used), "n");
    for (int g = 1; g <= score::kGroups; ++g)
      h += cell(percent(c.group_correct[g], c.group_questions[g]), "n");
    for (int t = 1; t <= score::kTopics; ++t)
      h += cell(percent(c.topic_correct[t], c.topic_questions[t]), "n");
    h += "</tr>\n";
  }
  h += "</tbody>\n</table>\n";

  // The legend repeats the colour codes used in choice_bar. A colour changed there has to be
  // changed here as well, or the key to the bars is wrong.
  h += "<h2>Questions, fewest right first</h2>\n"
       "<p class=\"legend\">Choices:<span style=\"background:#2f7d4f\"></span>best answer"
       "<span style=\"background:#5b7fb8\"></span>other choices"
       "<span style=\"background:#d9a441\"></span>skipped"
       "<span style=\"background:#b8b8b8\"></span>unanswered</p>\n"
       "<table id=\"items\">\n<thead><tr><th>Question</th><th>Topic</th><th>Key</th>"
       "<th>A/F</th><th>B/G</th><th>C/H</th><th>D/J</th><th>Skipped</th><th>Unanswered</th>"
       "<th>Facility</th><th>Discrimination</th><th>Choices</th><th>Flags</th></tr></thead>\n"
       "<tbody>\n";
  for (const ItemFigures& f : items_in_order(r)) {
    h += "<tr>" + cell(std::to_string(f.question), "n") + cell(html_escaped(topic_name(f.topic))) +
         cell(std::string(1, choice_letter(r, f.question, f.key)));
    // The figures stand in the same six-part order as the segments of choice_bar, so the numbers
    // and the picture in a row can be read against each other.
    for (int k = 0; k < 6; ++k) h += cell(percent(r.items[f.question].chosen[k], f.students), "n");
    h += cell(score::tenths_text(f.facility_tenths), "n") +
         cell(discrimination_text(f.discrimination), "n") + cell(choice_bar(r, f)) +
         cell(flags_text(f), "flag") + "</tr>\n";
  }
  h += "</tbody>\n</table>\n";
  // The wording follows the rules in item_figures and has to change with them. The chance test is
  // strict: of 20 students, 5 right is exactly one in four and is not flagged, while 4 right is.
  h += "<p class=\"note\">Percentages are rounded to one decimal, halves up; a dash stands where "
       "a topic has no questions. Facility is the share of students who chose the best answer. "
       "Discrimination is the point-biserial correlation of the question with the rest of the "
       "test (the score without that question); a dash where everyone, or no one, had it right. "
       "A question is flagged when fewer than one student in four had it right (the chance rate "
       "of four choices) or when it discriminates negatively: such a question was not learned, "
       "or may be faulty.</p>\n";

  // The section appears only when some folder failed, so a full reading leaves no empty heading;
  // the count at the top of the page is given either way. Messages are escaped like the folder
  // names, since they too may hold characters that HTML would take for markup.
  if (!r.errors.empty()) {
    h += "<h2>Folders not read</h2>\n<ul id=\"errors\">\n";
    for (const FolderError& e : r.errors)
      h += "<li>" + html_escaped(e.folder) + ": " + html_escaped(e.message) + "</li>\n";
    h += "</ul>\n";
  }
  return h + "</body>\n</html>\n";
}

// These four build the complete text in memory first and then pass it to the sink in one piece, so
// the string functions above remain the single place where each layout is set.
void write_students_csv(const ClassReport& r, Sink& out) { out << students_csv(r); }
void write_topics_csv(const ClassReport& r, Sink& out) { out << topics_csv(r); }
void write_items_csv(const ClassReport& r, Sink& out) { out << items_csv(r); }
void write_report_html(const ClassReport& r, Sink& out) { out << report_html(r); }

}  // namespace class_report

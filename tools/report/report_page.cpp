// The report's HTML page: one file that needs nothing but itself, its tables and charts drawn in
// SVG so that they print on A4 and read in black and white (every bar has a pattern or a label,
// and the grid's marks are characters). Each measure is explained where it first appears. Written
// row by row into the sink, so that a class of thousands is never held as one text.
#include <cstdio>

#include "report/report_output.h"
#include "report/report_text.h"
#include "score/analysis/analysis.h"

namespace class_report {

// Each byte is looked at once and all but five are copied through, so multi-byte characters
// survive whole. Both kinds of quote are replaced too, which makes the result fit for an attribute
// value as well as for text. Escape a string once: a second pass turns "&amp;" into "&amp;amp;".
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

namespace {

// Both kinds of bar are drawn to this width, so share_bar and choice_bar round their shares to
// whole units of it.
constexpr int kBarWidth = 150;
constexpr int kBarHeight = 12;

// The text goes in as markup, because share_bar and choice_bar hand their SVG through here. Text
// taken from names, folders or the course must therefore go through html_escaped before the call.
// Without a class the attribute is left out altogether.
std::string cell(const std::string& text, const char* cls = nullptr) {
  return std::string("<td") + (cls != nullptr ? std::string(" class=\"") + cls + "\"" : "") + ">" +
         text + "</td>";
}

std::string number(int n) { return std::to_string(n); }

// The patterns the bars are filled with: solid for the best answer and a share right, hatched for
// the other choices, dotted for skipped, blank for unanswered.
constexpr const char* kPatterns =
    "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\"><defs>"
    "<pattern id=\"hatch\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"4\" height=\"4\" fill=\"#fff\"/>"
    "<path d=\"M0,4 L4,0\" stroke=\"#333\" stroke-width=\"1.2\"/></pattern>"
    "<pattern id=\"dots\" width=\"3\" height=\"3\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"3\" height=\"3\" fill=\"#fff\"/>"
    "<circle cx=\"1.5\" cy=\"1.5\" r=\"0.8\" fill=\"#333\"/></pattern></defs></svg>\n";

// Indexed by response: the four choices, then skipped, then unanswered. No entry is solid, since
// which choice is the best answer differs by question; choice_bar puts the solid fill in itself.
// The url(#...) names must match the pattern ids in kPatterns.
const char* const kResponseFill[kResponses] = {"url(#hatch)", "url(#hatch)", "url(#hatch)",
                                               "url(#hatch)", "url(#dots)",  "#fff"};

// A bar of the share part/whole, outlined, with its figure written beside it.
std::string share_bar(int part, int whole) {
  // Rounds to the nearest unit by adding half the divisor before the integer division: 2 of 7
  // gives (300 + 3) / 7 = 43. The product is taken in 64 bits so a large count cannot overflow it,
  // and a whole of 0 gives an empty bar instead of a division by zero.
  const int w =
      whole > 0
          ? static_cast<int>((static_cast<std::int64_t>(part) * kBarWidth + whole / 2) / whole)
          : 0;
  // The same text serves as the printed figure and as the label for screen readers, so the two
  // cannot differ.
  const std::string text = percent(part, whole);
  // The drawing is 40 units wider than the bar to leave room for the figure, which starts 4 units
  // past the bar's end. The outline is inset by half a unit and is one unit shorter than the bar,
  // so its one-unit stroke covers exactly 0 to 150 and is not clipped at the edge.
  return "<svg class=\"bar\" width=\"" + number(kBarWidth + 40) + "\" height=\"" +
         number(kBarHeight) + "\" role=\"img\" aria-label=\"" + text + " percent\">" +
         "<rect x=\".5\" y=\".5\" width=\"" + number(kBarWidth - 1) + "\" height=\"" +
         number(kBarHeight - 1) + "\" fill=\"#fff\" stroke=\"#444\"/><rect width=\"" + number(w) +
         "\" height=\"" + number(kBarHeight) + "\" fill=\"#333\"/><text x=\"" +
         number(kBarWidth + 4) + "\" y=\"10\" font-size=\"10\">" + text + "</text></svg>";
}

// The responses to one question as one stacked bar, each as wide as its share.
std::string choice_bar(const ItemSums& item, int key, int n) {
  // The key counts from 1, while the responses here count from 0, hence the key - 1 below. n is
  // the number of attempts, which the six counts of the item are expected to add up to.
  std::string svg = "<svg class=\"bar\" width=\"" + number(kBarWidth) + "\" height=\"" +
                    number(kBarHeight) + "\" role=\"img\" aria-label=\"responses\">";
  // With no attempts there is no share to draw, and the division by n below must not be reached.
  if (n == 0) return svg + "</svg>";
  int x = 0;
  int done = 0;
  for (int k = 0; k < kResponses; ++k) {
    // The running total is rounded, not each share by itself, so the pieces meet without gaps and
    // the last ends at the full width. With n = 7 and counts 1, 1, 1, 1, 1, 2 the ends are 21, 43,
    // 64, 86, 107 and 150; six widths rounded one by one could add up to more or less than 150.
    done += item.chosen[k];
    const int end = static_cast<int>((static_cast<std::int64_t>(done) * kBarWidth + n / 2) / n);
    // A response nobody gave, or one whose share rounds to nothing, gets no rectangle, as its
    // outline alone would show as a line. The class number still follows the response, so c5 means
    // skipped whichever pieces are left out.
    if (end > x)
      svg += "<rect class=\"c" + number(k + 1) + "\" x=\"" + number(x) + "\" width=\"" +
             number(end - x) + "\" height=\"" + number(kBarHeight) + "\" fill=\"" +
             (k == key - 1 ? "#222" : kResponseFill[k]) +
             "\" stroke=\"#222\" stroke-width=\".5\"/>";
    x = end;
  }
  return svg + "</svg>";
}

// Bands of five scores (the last band is the full score alone), a bar each with its count.
std::string histogram(const Tally& t) {
  constexpr int kBand = 5;
  // The extra band is for the full score: with 75 as the highest, 75 / 5 + 1 = 16 bands, and band
  // 15 holds the score 75 alone. This relies on the highest score being a multiple of the band's
  // width.
  constexpr int kBands = kMaxScore / kBand + 1;
  constexpr int kColumn = 34, kHeight = 120, kTop = 14, kFoot = 16;
  std::array<int, kBands> count{};
  // Both 0 and the full score are possible, so the loop includes its upper end.
  for (int s = 0; s <= kMaxScore; ++s) count[s / kBand] += t.by_score[s];
  // Starting at 1 instead of 0 keeps the division below valid when no attempt was counted; every
  // bar then has height 0.
  int most = 1;
  for (const int c : count) most = std::max(most, c);
  std::string svg = "<svg id=\"histogram\" width=\"" + number(kBands * kColumn) + "\" height=\"" +
                    number(kTop + kHeight + kFoot) +
                    "\" role=\"img\" aria-label=\"distribution of scores\">";
  for (int b = 0; b < kBands; ++b) {
    // Heights are relative to the fullest band, which takes the whole 120 units. With 7 in that
    // band, a band of 3 is 3 * 120 / 7 = 51 high, rounded down.
    const int h = count[b] * kHeight / most;
    const int x = b * kColumn;
    // Band 2 reads "10-14"; the last one reads as the single full score, since a range there would
    // name scores that cannot occur.
    const std::string band = b * kBand >= kMaxScore
                                 ? number(kMaxScore)
                                 : number(b * kBand) + "-" + number(b * kBand + kBand - 1);
    // SVG's y runs downward, so a bar standing on the base line starts at kTop + kHeight - h.
    svg += "<rect x=\"" + number(x + 3) + "\" y=\"" + number(kTop + kHeight - h) + "\" width=\"" +
           number(kColumn - 6) + "\" height=\"" + number(h) +
           "\" fill=\"url(#hatch)\" stroke=\"#222\"/>";
    // The count stands 3 units above its bar. For the tallest bar that is y = 14 + 120 - 120 - 3 =
    // 11, which is what the margin kTop is there for.
    svg += "<text x=\"" + number(x + kColumn / 2) + "\" y=\"" + number(kTop + kHeight - h - 3) +
           "\" font-size=\"10\" text-anchor=\"middle\">" + number(count[b]) + "</text>";
    svg += "<text x=\"" + number(x + kColumn / 2) + "\" y=\"" + number(kTop + kHeight + 12) +
           "\" font-size=\"9\" text-anchor=\"middle\">" + band + "</text>";
  }
  return svg + "</svg>";
}

// The selectors depend on the ids and class names the functions below write, so a renamed class or
// table id has to change here too. For printing, the table head is declared a header group so that
// it can repeat on each page, rows are kept from splitting across pages, and the exact colour
// setting asks the browser to keep the shading it may otherwise drop.
constexpr const char* kStyle =
    "@page{size:A4 landscape;margin:10mm}"
    "body{font-family:sans-serif;font-size:9pt;color:#111;margin:1em;max-width:1240px}"
    "h1{font-size:15pt;margin:0 0 .3em}h2{font-size:12pt;margin:1.2em 0 .4em}"
    "table{border-collapse:collapse;margin-bottom:.8em}"
    "th,td{border:1px solid #999;padding:1px 4px;vertical-align:middle}"
    "th{background:#eee;font-weight:600}td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "thead{display:table-header-group}tr{break-inside:avoid}"
    "td.flag{font-weight:600}td.nw{white-space:nowrap}svg.bar{display:block}"
    "#students{font-size:8pt}#students td.folder{max-width:14em;overflow-wrap:anywhere}"
    "#students th{font-weight:600;font-size:7.5pt}"
    "#grid{font-family:monospace;font-size:8pt}#grid td,#grid th{padding:0 1px;text-align:center;"
    "min-width:1.1em}#grid td.name{text-align:left;white-space:nowrap;max-width:12em;"
    "overflow:hidden;font-family:sans-serif}#grid td.w{background:#ddd;font-weight:700}"
    "#grid th.q{font-size:6.5pt;font-weight:400}"
    ".legend svg{display:inline-block;vertical-align:middle;margin:0 3px 0 10px}"
    "p.note,p.explain{color:#333;max-width:70em}td.key{font-weight:700}"
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}";

// Takes the same fill strings as choice_bar, so that the legend shows what the bars show. A
// url(#...) fill works because the patterns are defined earlier in the same page.
std::string swatch(const char* fill) {
  return std::string("<svg width=\"14\" height=\"10\"><rect width=\"14\" height=\"10\" fill=\"") +
         fill + "\" stroke=\"#222\"/></svg>";
}

void whole_test(const ClassReport& r, Sink& h) {
  const TestFigures f = test_figures(r.tests);
  // The measure and its meaning are written as they stand, so they have to be valid markup; the
  // callers below pass literals.
  const auto row = [&](const char* measure, const std::string& value, const char* meaning) {
    h << "<tr><th scope=\"row\">" << measure << "</th>" << cell(value, "n") << "<td>" << meaning
      << "</td></tr>\n";
  };
  h << "<h2>The test as a whole</h2>\n<table id=\"summary\">\n<tbody>\n";
  row("Attempts counted", number(f.attempts), "the tests whose answers enter every figure below");
  // With no attempts a mean or a lowest score would be a made-up 0, so these rows show a dash. The
  // deviation, alpha and error of measurement go to decimal without this test.
  const bool any = f.attempts > 0;
  row("Mean", any ? decimal(f.mean, 1) : "-", "the average number of right answers, of 75");
  row("Median", any ? decimal(f.median, 1) : "-",
      "the middle score: half the attempts scored this or less");
  row("Standard deviation", decimal(f.sd, 2),
      "how far scores lie from the mean, typically (with n - 1)");
  row("Lowest", any ? number(f.lowest) : "-", "the lowest score");
  row("Highest", any ? number(f.highest) : "-", "the highest score");
  row("Cronbach's alpha (KR-20)", decimal(f.alpha, 2),
      "how consistently the 75 questions measure one ability, 0 to 1; 0.7 or more is usual for "
      "a class test (Kuder-Richardson 20, which is alpha for right/wrong questions)");
  row("Standard error of measurement", decimal(f.sem, 2),
      "how far a student's score may lie from their true score by chance alone: standard "
      "deviation x the square root of (1 - alpha)");
  h << "</tbody>\n</table>\n<p class=\"explain\">Distribution of scores, in bands of five right "
       "answers (the bar's figure is the number of attempts):</p>\n"
    << histogram(r.tests) << "\n";
}

void topics_table(const ClassReport& r, Sink& h) {
  h << "<h2>Topics, weakest first</h2>\n<p class=\"explain\">Percent: the share of the answers to "
       "the topic's questions that were right, over the attempts counted.</p>\n"
       "<table id=\"topics\">\n<thead><tr><th>Topic</th><th>Group</th><th>Questions</th>"
       "<th>Answers</th><th>Right</th><th>Percent</th><th>Share right</th></tr></thead>\n<tbody>\n";
  // The printed percent and the bar are made from the same two counts, right and asked, so they
  // show the same share.
  for (const TopicFigures& t : topics_in_order(r))
    h << "<tr>" << cell(topic_name(t.topic)) << cell(group_name(score::group_of(t.topic)))
      << cell(number(t.questions), "n") << cell(number(t.asked), "n") << cell(number(t.right), "n")
      << cell(percent(t.right, t.asked), "n") << cell(share_bar(t.right, t.asked)) << "</tr>\n";
  h << "</tbody>\n</table>\n";
}

// The order comes from the caller, which hands the same list to grid, so a student stands at the
// same place in both tables.
void students_table(const ClassReport& r, const std::vector<const Student*>& order, Sink& h) {
  h << "<h2>Students, lowest score first</h2>\n<p class=\"explain\">Every student read, whatever "
       "their mode; Counted says which figures their answers enter (test, tutorial or no). A "
       "Tutorial Mode file holds first tries.</p>\n"
       "<table id=\"students\">\n<thead><tr><th>Name</th><th>Folder</th><th>Mode</th>"
       "<th>Counted</th><th>Answered</th><th>Skipped</th><th>Unanswered</th><th>Correct</th>"
       "<th>Percent</th><th>Time used</th>";
  // Groups and topics are numbered from 1. These two loops must run over the same ranges in the
  // same order as the two that fill each student's row, or the percentages land under the wrong
  // heading.
  for (int g = 1; g <= score::kGroups; ++g) h << "<th>" << html_escaped(group_name(g)) << "</th>";
  for (int t = 1; t <= score::kTopics; ++t) h << "<th>" << html_escaped(topic_name(t)) << "</th>";
  h << "</tr></thead>\n<tbody>\n";
  for (const Student* s : order) {
    // The counts are worked out afresh from the student's answers, so students whose answers enter
    // no class figure get their row as well.
    const score::Counts c = score::count_answers(r.table, s->answers);
    // Sorts every answer into one of the six responses. The first four added together make the
    // Answered column, so Answered, Skipped and Unanswered add up to the number of answers. The
    // Percent column divides by all the questions, not by those answered: 30 correct of 75 is 40
    // percent even if the student answered just 50.
    std::array<int, kResponses> given{};
    for (const int code : s->answers) ++given[response_of(code)];
    h << "<tr>" << cell(html_escaped(name_text(*s)))
      << cell(html_escaped(r.folders[s->folder]), "folder")
      << cell(course::mode_status_text(s->mode_status), "nw") << cell(counted_mark(s->counted))
      << cell(number(given[0] + given[1] + given[2] + given[3]), "n")
      << cell(number(given[kSkippedResponse]), "n") << cell(number(given[kUnansweredResponse]), "n")
      << cell(number(c.total_correct), "n")
      << cell(percent(c.total_correct, course::kQuestions), "n")
      << cell(time_text(s->time_used), "n");
    for (int g = 1; g <= score::kGroups; ++g)
      h << cell(percent(c.group_correct[g], c.group_questions[g]), "n");
    for (int t = 1; t <= score::kTopics; ++t)
      h << cell(percent(c.topic_correct[t], c.topic_questions[t]), "n");
    h << "</tr>\n";
  }
  h << "</tbody>\n</table>\n";
}

void items_table(const ClassReport& r, Sink& h) {
  h << "<h2>Questions, fewest right first</h2>\n<p class=\"explain\">Facility: the share of the "
       "attempts that chose the best answer. Discrimination: the point-biserial correlation of "
       "the question with the rest of the test (the score without it), -1 to 1; a dash where "
       "every attempt, or none, had it right. Upper-lower: the share right among the top "
       "27 % of scores less the share right among the bottom 27 % (attempts tied at a group's "
       "edge count in proportion). Flags: <b>below chance</b> where fewer than one attempt in "
       "four had it right (the rate of guessing among four choices); <b>weak discrimination</b> "
       "where it is shown as 0.00 to 0.14; <b>negative discrimination</b> where it is shown "
       "below 0.00 (stronger students did worse on it); a <b>distractor</b> that draws "
       "stronger students than the best answer (their mean score is higher). Such a question "
       "was not learned, or may be faulty.</p>\n"
       "<p class=\"legend\">Responses:"
    << swatch("#222") << "best answer" << swatch("url(#hatch)") << "other choices"
    << swatch("url(#dots)") << "skipped" << swatch("#fff") << "unanswered</p>\n"
    << "<table id=\"items\">\n<thead><tr><th>Question</th><th>Topic</th><th>Key</th>"
       "<th>First line</th><th>Facility</th><th>Discrimination</th><th>Upper-lower</th>"
       "<th>Responses</th><th>Flags</th></tr></thead>\n<tbody>\n";
  // The rows are sorted, so the question's text and its sums are looked up by f.question, not by
  // the row's position. The figures come from r.tests, which leaves Tutorial Mode's first tries
  // out.
  for (const ItemFigures& f : items_in_order(r, r.tests))
    h << "<tr>" << cell(number(f.question), "n") << cell(html_escaped(topic_name(f.topic)))
      << cell(std::string(1, choice_letter(r, f.question, f.key)))
      << cell(html_escaped(r.question_text[f.question]))
      << cell(score::tenths_text(f.facility_tenths), "n") << cell(decimal(f.discrimination, 2), "n")
      << cell(decimal(f.upper_lower, 2), "n")
      << cell(choice_bar(r.tests.items[f.question], f.key, f.attempts))
      << cell(flags_text(r, f), "flag") << "</tr>\n";
  h << "</tbody>\n</table>\n";
}

// Goes through the questions by number, unlike items_table, so that a given question is easy to
// find. The six headings written out here must agree with kResponses, which sets the number of
// column pairs in the second head row and in each body row.
void responses_table(const ClassReport& r, Sink& h) {
  h << "<h2>Response analysis</h2>\n<p class=\"explain\">For each response, the percent of the "
       "attempts that gave it and the mean score (of 75) of those who did. The best answer is "
       "marked *; a distractor whose choosers outscore the best answer's is marked !.</p>\n"
       "<table id=\"responses\">\n<thead><tr><th rowspan=\"2\">Question</th>"
       "<th rowspan=\"2\">Key</th><th colspan=\"2\">A/F</th><th colspan=\"2\">B/G</th>"
       "<th colspan=\"2\">C/H</th><th colspan=\"2\">D/J</th><th colspan=\"2\">Skipped</th>"
       "<th colspan=\"2\">Unanswered</th></tr><tr>";
  for (int k = 0; k < kResponses; ++k) h << "<th>%</th><th>mean</th>";
  h << "</tr></thead>\n<tbody>\n";
  for (int q = 1; q <= course::kQuestions; ++q) {
    const ItemFigures f = item_figures(r, r.tests, q);
    const ItemSums& item = r.tests.items[q];
    h << "<tr>" << cell(number(q), "n") << cell(std::string(1, choice_letter(r, q, f.key)));
    for (int k = 0; k < kResponses; ++k) {
      // The key counts from 1 and k from 0: a key of 3 marks the column where k is 2.
      const bool key = k == f.key - 1;
      // The bound is tested first, so the distractor flag is looked up for the choices alone;
      // skipped and unanswered are not distractors and get no mark.
      const bool flagged = k < course::kChoices && f.stronger_distractor[k];
      // The marks * and ! repeat in characters what the classes show by weight, so they still read
      // where the style is lost.
      h << cell(percent(item.chosen[k], f.attempts) + (key ? "*" : ""), key ? "n key" : "n")
        << cell(decimal(f.mean_total[k], 1) + (flagged ? " !" : ""), flagged ? "n flag" : "n");
    }
    h << "</tr>\n";
  }
  h << "</tbody>\n</table>\n";
}

void tutorial_table(const ClassReport& r, Sink& h) {
  // Without Tutorial Mode files the whole section is left out, heading included.
  if (r.tutorial.attempts == 0) return;
  h << "<h2>Tutorial Mode, first tries</h2>\n<p class=\"explain\">" << number(r.tutorial.attempts)
    << " students' Tutorial Mode files, apart from the test: per question, the students who have "
       "tried it and the share right at the first try.</p>\n"
       "<table id=\"tutorial\">\n<thead><tr><th>Question</th><th>Topic</th><th>Key</th>"
       "<th>Tried</th><th>Right first try</th><th>Facility</th></tr></thead>\n<tbody>\n";
  for (int q = 1; q <= course::kQuestions; ++q) {
    const ItemSums& item = r.tutorial.items[q];
    // Everything but unanswered counts as tried, a skipped question too. With 12 files of which 5
    // leave the question unanswered, 7 tried it, and the share right is taken of those 7, not of
    // the 12.
    const int tried = r.tutorial.attempts - item.chosen[kUnansweredResponse];
    h << "<tr>" << cell(number(q), "n")
      << cell(html_escaped(topic_name(course::item_topic(r.table, q))))
      << cell(std::string(1, choice_letter(r, q, course::answer_key(r.table, q))))
      << cell(number(tried), "n") << cell(number(item.right), "n")
      << cell(percent(item.right, tried), "n") << "</tr>\n";
  }
  h << "</tbody>\n</table>\n";
}

void grid(const ClassReport& r, const std::vector<const Student*>& order, Sink& h) {
  h << "<h2>Who missed what</h2>\n<p class=\"explain\">One row per student (lowest score first), "
       "one column per question: <b>+</b> right, the letter chosen where it was wrong (shaded), "
       "<b>S</b> skipped, <b>-</b> unanswered. The first row gives the key.</p>\n"
       "<table id=\"grid\">\n<thead><tr><th>Student</th>";
  for (int q = 1; q <= course::kQuestions; ++q) h << "<th class=\"q\">" << number(q) << "</th>";
  h << "</tr><tr><th>key</th>";
  // The key's letter is asked for question by question, since the same choice can be lettered
  // differently from one question to the next (A or F, as the response table's headings show).
  for (int q = 1; q <= course::kQuestions; ++q)
    h << "<th>" << std::string(1, choice_letter(r, q, course::answer_key(r.table, q))) << "</th>";
  h << "</tr></thead>\n<tbody>\n";
  // One string is reused for all rows: assigning to it keeps its storage, and each row reaches the
  // sink in a single piece.
  std::string row;
  for (const Student* s : order) {
    row = "<tr><td class=\"name\">" + html_escaped(name_text(*s)) + "</td>";
    for (int q = 1; q <= course::kQuestions; ++q) {
      // Questions count from 1 but the answers are stored from 0.
      const int code = s->answers[q - 1];
      const int response = response_of(code);
      // The right answer has to be ruled out first: after that, any response below kChoices is a
      // wrong choice and is shaded, and what remains is skipped or unanswered.
      if (score::answered_right(code, course::answer_key(r.table, q)))
        row += "<td>+</td>";
      else if (response < course::kChoices)
        row += "<td class=\"w\">" + response_mark(r, q, response) + "</td>";
      else
        row += "<td>" + response_mark(r, q, response) + "</td>";
    }
    h << row << "</tr>\n";
  }
  h << "</tbody>\n</table>\n";
}

// An empty list writes nothing, so a class read without trouble shows no empty heading. The folder
// names and messages are escaped here; the heading and id are written as given.
void folder_list(const char* heading, const char* id, const std::vector<FolderNote>& notes,
                 Sink& h) {
  if (notes.empty()) return;
  h << "<h2>" << heading << "</h2>\n<ul id=\"" << id << "\">\n";
  for (const FolderNote& e : notes)
    h << "<li>" << html_escaped(e.folder) << ": " << html_escaped(e.message) << "</li>\n";
  h << "</ul>\n";
}

}  // namespace

// Writes the page from top to bottom in one pass and reports no failure itself. Whether the text
// reached the disk is known from the sink's owner, for an OutputFile from commit().
void write_report_html(const ClassReport& r, Sink& h) {
  // The title is escaped once, here, because the heading is used both in the page's title element
  // and in its h1.
  const std::string heading = r.options.title.empty()
                                  ? "ORQ English class report"
                                  : html_escaped(r.options.title) + " - ORQ English class report";
  // The patterns go in at the head of the body, ahead of the first drawing that refers to them by
  // id. They are defined once for the page, as ids must be unique in it.
  h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << heading
    << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n"
    << kPatterns << "<h1>" << heading << "</h1>\n<p id=\"about\">";
  if (!r.options.made.empty()) h << "Made " << html_escaped(r.options.made) << ". ";
  h << "Course <b>" << html_escaped(r.course) << "</b>";
  if (!r.passage_titles.empty()) {
    h << " (passages: ";
    for (std::size_t i = 0; i < r.passage_titles.size(); ++i)
      h << (i > 0 ? "; " : "") << "<i>" << html_escaped(r.passage_titles[i]) << "</i>";
    h << ")";
  }
  // The sizes are narrowed to int because number takes one.
  h << ": " << number(static_cast<int>(r.students.size())) << " students read, "
    << number(static_cast<int>(r.errors.size())) << " folders not read.</p>\n"
    << "<p id=\"counted\">The test's figures count <b>" << counted_text(r)
    << "</b>: " << number(r.tests.attempts) << " attempts. Students who have not "
    << (r.options.include_unfinished ? "started the test" : "started or not finished the test")
    << " are listed but not counted; Tutorial Mode's first tries are analysed apart.</p>\n";
  for (const std::string& note : r.notes)
    h << "<p class=\"note\">" << html_escaped(note) << "</p>\n";

  // Sorted once for the two tables that list students. The list holds pointers to the students, so
  // they must stay in place until grid is done.
  const std::vector<const Student*> order = students_in_order(r);
  whole_test(r, h);
  topics_table(r, h);
  students_table(r, order, h);
  items_table(r, h);
  responses_table(r, h);
  tutorial_table(r, h);
  grid(r, order, h);
  h << "<p class=\"note\">Percentages are rounded to one decimal, halves up; a dash stands where "
       "there is nothing to count.</p>\n";
  // Both lists come last and may be absent. The first names folders that gave no student; the
  // second is about files that were read all the same.
  folder_list("Folders not read", "errors", r.errors, h);
  folder_list("Score files read although no program wrote them so", "warnings", r.warnings, h);
  // The sink is not flushed here: whatever is left below its threshold of 65536 characters stays
  // in the buffer until the owner flushes or commits it.
  h << "</body>\n</html>\n";
}

}  // namespace class_report

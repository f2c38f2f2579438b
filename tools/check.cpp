// The checker: every course file the programs read, against the limits the programs rely on.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "course/format/course_format.h"
#include "course/format/item_table.h"
#include "course/format/score_record.h"
#include "tools/course_tool.h"
#include "tools/rules.h"

namespace course_tool {

// Bytes below 32 and byte 127 become \x and two hex digits, so a tab comes out as \x09 and a line
// feed cannot break a report line. Bytes from 128 up and the backslash itself pass unchanged, so
// the result cannot always be turned back into the original text.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte of 128 or more would be negative, pass the test for less than
    // 32 and be printed as a sign-extended hex number. The cast keeps it in the range 0 to 255.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string format_problem(const Problem& problem) {
  const std::string where = escaped(problem.file);
  if (problem.line == 0) return where + ": " + escaped(problem.message);
  return where + ":" + std::to_string(problem.line) + ": " + escaped(problem.message);
}

namespace {

std::string str(int n) { return std::to_string(n); }

// True when columns 0 .. 3 * count - 1 are three-column fields of blanks and then digits, and
// nothing but blanks follows them.
bool well_formed_fields(const std::string& line, int count) {
  for (int f = 0; f < count; ++f) {
    // Becomes true at the field's first digit. A blank after that is refused, which is what
    // enforces right alignment: " 12" passes, while "12 " and "1 2" fail.
    bool digits = false;
    for (int i = 3 * f; i < 3 * f + 3; ++i) {
      // Columns past the end of the line count as blanks, so a line with its trailing blanks cut
      // off still passes. A field of three blanks passes too: with count 2, the line "  5" is
      // accepted.
      const char c = i < static_cast<int>(line.size()) ? line[i] : ' ';
      if (c >= '0' && c <= '9') {
        digits = true;
      } else if (c != ' ' || digits) {
        return false;
      }
    }
  }
  for (std::size_t i = 3 * count; i < line.size(); ++i)
    if (line[i] != ' ') return false;
  return true;
}

int field(const std::string& line, int column) { return course::read_field(line, column); }

// Gathers problems as it goes instead of stopping at the first. The order of calls matters:
// check_bank fills best and topic for each passage, and check_item_table compares its entries with
// them afterwards.
struct Checker {
  std::filesystem::path dir;
  Problems problems;
  // Best answer and topic of each test question as the banks give them; 0 where a bank has none.
  std::array<int, course::kQuestions + 1> best{};
  std::array<int, course::kQuestions + 1> topic{};
  // Turns false when a bank cannot be loaded, is too short, or has a record starting or running
  // past its end. best and topic may then still hold zeros for questions that do exist, so
  // check_item_table leaves out its comparison.
  bool banks_read = true;

  std::string path(const char* name) const { return (dir / name).string(); }
  void add(const std::string& file, int line, std::string message) {
    problems.push_back({file, line, std::move(message)});
  }

  // The file's text as the programs read it, or with `binary` its bytes.
  std::optional<std::string> load(const char* name, bool binary = false) {
    const std::string p = path(name);
    std::error_code ec;
    // With the error_code overload a failed lookup does not throw but returns false, so it is
    // reported as missing, as is a directory of that name.
    if (!std::filesystem::is_regular_file(p, ec)) {
      add(p, 0, "missing");
      return std::nullopt;
    }
    std::optional<std::string> bytes = binary ? read_bytes(p) : read_text(p);
    if (!bytes) add(p, 0, "cannot be read");
    return bytes;
  }

  // Line lengths and characters, for every line of a text file.
  void check_lines(const std::string& file, const std::vector<std::string>& lines, int max_chars,
                   const char* slot) {
    // Length and characters are tested separately, so one line can give two problems. The index
    // counts from 0 and the reported line number from 1.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int n = static_cast<int>(i) + 1;
      if (static_cast<int>(lines[i].size()) > max_chars)
        add(file, n,
            "line is " + str(static_cast<int>(lines[i].size())) + " characters; a " + slot +
                " holds " + str(max_chars) +
                ", and a longer line is split, shifting every later line");
      if (std::string why = character_problem(lines[i]); !why.empty()) add(file, n, why);
    }
  }

  void check_block(const std::string& file, const std::vector<std::string>& lines, int first,
                   int count, bool last_may_fill) {
    for (int i = 0; i < count; ++i) {
      const int n = first + i;
      // The counts come from a header whose ranges are reported but not corrected, so a block may
      // reach outside the file. Skipping such lines keeps lines[n - 1] inside the vector.
      if (n < 1 || n > static_cast<int>(lines.size())) continue;
      std::string why = width_problem(lines[n - 1], kBlockColumns, i == count - 1 && last_may_fill,
                                      "explanation window");
      if (!why.empty()) add(file, n, why);
    }
  }

  // A header field against the range that the programs show or take.
  struct HeaderRange {
    std::string field;
    int value, low, high;
    const char* shown_by;  // the window that shows it, or nullptr for a code
  };
  void check_ranges(const std::string& file, int s, const course::QuestionHeader& h) {
    // Each header field with a fixed range becomes one row, so a single loop does the testing and
    // the wording. A new field needs only another row.
    std::vector<HeaderRange> ranges = {
        {"text_lines", h.text_lines, 1, kTextLines, "the question text window"}};
    for (int c = 0; c < course::kChoices; ++c)
      ranges.push_back({"choice_expl_lines of choice " + str(c + 1), h.choice_expl_lines[c], 1,
                        kTutorialBlockLines, "Tutorial Mode's explanation window"});
    ranges.push_back({"hint_lines", h.hint_lines, 1, kTutorialBlockLines, "the hint window"});
    ranges.push_back({"best_answer", h.best_answer, 1, course::kChoices, nullptr});
    ranges.push_back({"letter_set", h.letter_set, 0, 1, nullptr});
    ranges.push_back({"topic_code", h.topic_code, 1, course::kTopics, nullptr});
    for (const HeaderRange& r : ranges) {
      // Both ends are allowed values.
      if (r.value >= r.low && r.value <= r.high) continue;
      // A range of two neighbouring values reads better with "or": letter_set gives "0 or 1",
      // while a range from 1 to 4 would give "1 to 4".
      const std::string span = str(r.low) + (r.high == r.low + 1 ? " or " : " to ") + str(r.high);
      add(file, s,
          r.field + " is " + str(r.value) + "; " +
              (r.shown_by != nullptr ? std::string(r.shown_by) + " shows " : "it is ") + span);
    }
  }

  // The header's fields that point into the question text or name its place in the course.
  void check_places(const std::string& file, int s, const course::QuestionHeader& h, int p, int k) {
    // The number expected follows from the record's place, passage p and record k, and not from
    // anything in the header.
    const int expected_number = course::question_number_of(p, k);
    if (h.question_number != expected_number)
      add(file, s,
          "question_number is " + str(h.question_number) + "; record " + str(k) + " of passage " +
              str(p) + " is question " + str(expected_number));
    for (int c = 0; c < course::kChoices; ++c) {
      const int row = h.choice_row[c];
      // Rows count from 0 within the question text, so with text_lines 6 the rows allowed are 0 to
      // 5. If text_lines is larger than the window, the window's height is the limit. The order
      // against the choice before is tested only for a row that passes here.
      if (row < 0 || row >= std::min(h.text_lines, kTextLines))
        add(file, s,
            "choice_row of choice " + str(c + 1) + " is " + str(row) +
                ", not a line of the question text");
      else if (c > 0 && row <= h.choice_row[c - 1])
        add(file, s,
            "choice_row of choice " + str(c + 1) + " is not below choice " + str(c) + "'s");
    }
    if (h.passage_number != p)
      add(file, s,
          "passage_number is " + str(h.passage_number) + " in the bank of passage " + str(p));
  }

  // Explanation Mode shows a heading and block for the wrong (or skipped) choice and for the best
  // answer in one window.
  void check_explanation_rows(const std::string& file, int s, const course::QuestionHeader& h) {
    // best_answer is used as an index below, and check_ranges only reports a bad one, so the
    // record must be left here when it is out of range.
    if (h.best_answer < 1 || h.best_answer > course::kChoices) return;
    const std::array<int, 4>& expl = h.choice_expl_lines;
    // The added 1 is the heading above the block. With 8 lines for the best answer and 10 for a
    // wrong choice, the window needs 9 + 11 = 20 rows.
    const int best_rows = expl[h.best_answer - 1] + 1;
    for (int c = 0; c < course::kChoices; ++c) {
      if (c == h.best_answer - 1) continue;
      if (best_rows + expl[c] + 1 > kExplanationRows)
        add(file, s,
            "the explanations of choice " + str(c + 1) + " and of the best answer take " +
                str(best_rows + expl[c] + 1) + " rows; Explanation Mode's window shows " +
                str(kExplanationRows));
    }
    // A skipped choice is counted as two rows whatever the record's own blocks hold, so a best
    // answer of 8 lines needs 9 + 2 = 11 rows. This is tested once for the record, after the wrong
    // choices.
    if (best_rows + 2 > kExplanationRows)
      add(file, s,
          "the best answer's explanation and a skipped choice take " + str(best_rows + 2) +
              " rows; Explanation Mode's window shows " + str(kExplanationRows));
  }

  // Record k of passage p's bank, its header on line s. Returns the line after it, or 0 when the
  // record runs past the end of the file.
  int check_record(const std::string& file, const std::vector<std::string>& lines, int p, int k,
                   int s) {
    // s counts from 1, and check_bank has already made sure that it is not past the last line.
    const std::string& header = lines[s - 1];
    // A malformed header is reported but still parsed, so the checks that follow may add further
    // problems that stem from the same line.
    if (!well_formed_fields(header, course::kHeaderFields))
      add(file, s,
          "the header is not " + str(course::kHeaderFields) +
              " right-aligned three-column number fields");
    const course::QuestionHeader h = course::parse_header(header);
    check_ranges(file, s, h);
    check_places(file, s, h, p, k);
    check_explanation_rows(file, s, h);
    const int number = course::question_number_of(p, k);
    // Stored under the number that the record's place gives, not under h.question_number, so a
    // wrong number in the header cannot overwrite another question's answer and topic.
    best[number] = h.best_answer;
    topic[number] = h.topic_code;

    const course::RecordBlocks blocks = course::record_blocks(h, s);
    // Record k's length stands in field k of the length line, which starts at column 3 * k: record
    // 1 at column 3, record 2 at column 6. A record with no such field, or with 0 in it, is not
    // compared.
    const int given = k < course::kLengthFields ? field(lines[0], 3 * k) : 0;
    if (given != 0 && given != blocks.length)
      add(file, 1,
          "the length line gives record " + str(k) + " " + str(given) +
              " lines; its header counts " + str(blocks.length));
    const int end = s + blocks.length - 1;
    if (end > static_cast<int>(lines.size())) {
      add(file, s, "record " + str(k) + " runs to line " + str(end) + ", past the end of the file");
      return 0;
    }
    for (int c = 0; c < course::kChoices; ++c) {
      // A wrong choice's block is followed by the best answer's in Explanation Mode.
      check_block(file, lines, blocks.choices[c].first, blocks.choices[c].count,
                  c == h.best_answer - 1);
    }
    check_block(file, lines, blocks.hint.first, blocks.hint.count, true);
    return end + 1;
  }

  void check_bank(int p) {
    const char* name = course::bank_file_names[p];
    const std::string file = path(name);
    const std::optional<std::string> bytes = load(name);
    if (!bytes) {
      banks_read = false;
      return;
    }
    const std::vector<std::string> lines = course::text_lines(*bytes);
    const int count = static_cast<int>(lines.size());
    check_lines(file, lines, kBankLineChars, "question bank line");
    // Reported on the first line beyond the limit. The rest of the bank is still checked.
    if (count > kBankFileLines)
      add(file, kBankFileLines + 1,
          "the bank has " + str(count) + " lines; at most " + str(kBankFileLines) +
              " are loaded with their question table");
    // Three lines are the least that can hold the length line, the spare line and the start of one
    // record. Returning here also protects the reads of lines[0] below.
    if (count < 3) {
      add(file, 0, "a bank holds a length line, a spare line and its question records");
      banks_read = false;
      return;
    }
    if (!well_formed_fields(lines[0], course::kLengthFields))
      add(file, 1,
          "the length line is not " + str(course::kLengthFields) +
              " right-aligned three-column number fields");

    // Each record is looked up where the length line puts it, not where the record before it
    // ended. A length that disagrees with a header is reported by check_record.
    const std::array<int, course::kLengthFields> start = course::record_starts(lines[0]);
    int next = 3;  // the line after the last record checked
    bool ended = false;
    for (int k = 1; k <= course::kQuestionsPerPassage; ++k) {
      const int s = start[k - 1];
      // A start of 0 means that the bank has no such record. ended keeps this from being reported
      // again for each record that follows.
      if (s == 0) {
        if (!ended && p != course::kPassages)
          add(file, 1,
              "the length line ends the bank before record " + str(k) +
                  "; only passage 5 may end early");
        ended = true;
        // The loop goes on after the end so that a later record with a start of its own is still
        // noticed.
        continue;
      }
      if (ended) {
        add(file, 1,
            "the length line gives record " + str(k) + " a start after the bank has ended");
        break;
      }
      if (s > count) {
        add(file, 1,
            "record " + str(k) + " would start on line " + str(s) + ", past the end of the file");
        // This record and those after it are never read, so their places in best and topic stay 0.
        banks_read = false;
        break;
      }
      next = check_record(file, lines, p, k, s);
      if (next == 0) {
        banks_read = false;
        break;
      }
    }
    // next is 0 when the last record checked overran the file, and then there is nothing left to
    // report as extra.
    if (next != 0 && next <= count && !ended)
      add(file, next, "lines after the last question record");
  }

  void check_passage(int p) {
    const char* name = course::passage_file_names[p];
    const std::string file = path(name);
    const std::optional<std::string> bytes = load(name);
    if (!bytes) return;
    const std::vector<std::string> lines = course::text_lines(*bytes);
    check_lines(file, lines, kPassageLineChars, "passage line");
    if (lines.empty()) {
      add(file, 0, "empty");
      return;
    }
    const std::string& first = lines[0];
    std::size_t i = 0;
    while (i < first.size() && (first[i] == ' ' || first[i] == '\t')) ++i;
    std::size_t digits_end = i;
    while (digits_end < first.size() && first[digits_end] >= '0' && first[digits_end] <= '9')
      ++digits_end;
    if (digits_end == i) {
      add(file, 1, "line 1 does not begin with the passage's line count");
      return;
    }
    // The count is taken whole, however many digits it has; the programs cap it far above 79.
    const long long n = *parse_number(std::string_view(first).substr(i, digits_end - i));
    const long long available = static_cast<long long>(lines.size()) - 1;
    // Kept as text so that messages quote the count as it is written, leading zeros included.
    const std::string count = first.substr(i, digits_end - i);
    if (n < 1) add(file, 1, "the passage's line count is 0");
    if (n >= kPassageKeptLines)
      add(file, 1,
          "the passage counts " + count + " lines after line 1; with it they make more than " +
              str(kPassageKeptLines - 1) + " and only " + str(kPassageKeptLines) + " are kept");
    else if (n > available)
      add(file, 1,
          "line 1 counts " + count + " lines after it; the file has " + std::to_string(available));
    else if (n < available)
      add(file, static_cast<int>(n) + 2, "lines after the " + count + " that line 1 counts");
  }

  void check_help(const HelpFileRule& rule) {
    const std::string file = path(rule.name);
    const std::optional<std::string> bytes = load(rule.name);
    if (!bytes) return;
    const std::vector<std::string> lines = course::text_lines(*bytes);
    check_lines(file, lines, kHelpLineChars, "help slot");
    if (lines.empty()) {
      add(file, 0, "empty");
      return;
    }
    if (!well_formed_fields(lines[0], course::kHelpIndexFields))
      add(file, 1,
          "the help_index is not " + str(course::kHelpIndexFields) +
              " right-aligned three-column number fields");
    // A section must end within both the file and the lines that rule.capacity allows, so the
    // smaller of the two is the limit.
    const int loaded = std::min(static_cast<int>(lines.size()), rule.capacity);
    const std::string window = std::string("help window of ") + rule.name;
    for (int section = 0; section < course::kHelpSections; ++section) {
      const auto [first, last] = course::help_section(lines[0], section);
      // A file shown in pages must have section 0; other files must have sections 0 and 1. A
      // missing section is otherwise accepted without a report.
      const bool required = rule.pages ? section == 0 : section <= 1;
      // Two zeros mean that the section is absent. A single zero goes on to the tests below and is
      // reported as a bad range.
      if (first == 0 && last == 0) {
        if (required) add(file, 1, "the help_index has no section " + str(section));
        continue;
      }
      if (!rule.pages && section > 1) continue;  // no program shows it
      const std::string which = "section " + str(section);
      if (first < 2) {
        add(file, 1, which + " begins on line " + str(first) + "; line 1 is the help_index");
        continue;
      }
      if (last < first) {
        add(file, 1, which + " ends on line " + str(last) + ", before it begins");
        continue;
      }
      // Together with the two tests before it, this guarantees 2 <= first <= last <= loaded, which
      // the loop over lines[n - 1] below depends on.
      if (last > loaded) {
        add(file, 1,
            which + " ends on line " + str(last) + ", but " + str(loaded) + " lines are loaded");
        continue;
      }
      if (last - first + 1 > rule.rows)
        add(file, first,
            which + " has " + str(last - first + 1) + " lines; the " + window + " shows " +
                str(rule.rows));
      for (int n = first; n <= last; ++n) {
        std::string why = width_problem(lines[n - 1], rule.columns, n == last, window.c_str());
        if (!why.empty()) add(file, n, why);
      }
    }
  }

  void check_item_table() {
    const std::string file = path(course::kItemFileName);
    const std::optional<std::string> bytes = load(course::kItemFileName);
    if (!bytes) return;
    const std::string& text = *bytes;
    // Read as the programs read it, so that the lines named here are where they go wrong.
    const course::ItemTableRead read = course::parse_item_table(text);
    if (!read.heading) {
      add(file, 1, "no heading line");
      return;
    }
    const std::size_t heading_end = text.find('\n');
    // The length leaves out the line end. A heading with no line end at all is reported here as
    // well, with the size of the whole text as its length.
    if (heading_end == std::string::npos || heading_end > kItemHeadingChars)
      add(file, 1,
          "the heading line is " +
              str(static_cast<int>(heading_end == std::string::npos ? text.size() : heading_end)) +
              " characters; at most " + str(kItemHeadingChars) +
              " are read, the rest would be taken as entries");
    // Nothing after this point is compared, because each later digit is off by one: with the line
    // end as entry 10, the digit meant as entry 10 is read as entry 11, and one slip would bring a
    // long list of mismatches.
    if (read.line_end_entry != 0) {
      add(file, read.line_end_line,
          "a line end stands as entry " + str(read.line_end_entry) +
              " and shifts every later entry by one; the " + str(course::kItemEntries) +
              " digits stand on one line");
      return;
    }
    if (read.table.stored < course::kItemEntries) {
      add(file, read.last_line == 0 ? 2 : read.last_line,
          "holds " + str(read.table.stored) + " entries; the table is " +
              str(course::kItemEntries) + " digits and at most a line end");
      return;
    }
    std::string entries = text.substr(heading_end + 1);
    // One line end after the last digit is allowed and dropped. Any other extra character leaves
    // the size wrong and is reported next.
    if (entries.size() == course::kItemEntries + 1 && entries.back() == '\n') entries.pop_back();
    if (entries.size() != course::kItemEntries) {
      add(file, 2,
          "holds " + str(static_cast<int>(entries.size())) +
              " characters after the heading; the table is " + str(course::kItemEntries) +
              " digits and at most a line end");
      return;
    }
    // The subtraction of '0' further down gives a value from 0 to 9 only because this loop has
    // passed each entry as a digit.
    for (int k = 1; k <= course::kItemEntries; ++k) {
      const char c = entries[k - 1];
      if (c < '0' || c > '9') {
        add(file, 2, "entry " + str(k) + " is not a digit");
        return;
      }
    }
    if (!banks_read) return;
    // The first kQuestions entries are the best answers and the next kQuestions the topics, so
    // question q has entries q and kQuestions + q. A question without a record in its bank keeps 0
    // in best and topic, and both its entries must then be 0.
    for (int q = 1; q <= course::kQuestions; ++q) {
      const int key = entries[q - 1] - '0';
      const int item_topic = entries[course::kQuestions + q - 1] - '0';
      if (key != best[q])
        add(file, 2,
            "entry " + str(q) + " is " + str(key) + "; the best answer of question " + str(q) +
                " is " + str(best[q]));
      if (item_topic != topic[q])
        add(file, 2,
            "entry " + str(course::kQuestions + q) + " is " + str(item_topic) +
                "; the topic of question " + str(q) + " is " + str(topic[q]));
    }
  }

  void check_picture() {
    // Loaded as bytes because the test is on the exact size. When the load fails, load has already
    // added the problem.
    const std::optional<std::string> bytes = load("orqlogo.pic", true);
    if (bytes && static_cast<int>(bytes->size()) != platform::kPictureBytes)
      add(path("orqlogo.pic"), 0,
          "is " + str(static_cast<int>(bytes->size())) + " bytes; the picture is exactly " +
              str(platform::kPictureBytes));
  }

  void check_scores() {
    const std::string file = path(course::kScoreFileName);
    const std::optional<std::string> bytes = load(course::kScoreFileName);
    if (!bytes) return;
    // The rules for scores are applied by score_file_problems, which sees only the bytes. The
    // file's path is added here.
    for (const course::ScoreFileProblem& p : course::score_file_problems(*bytes))
      add(file, p.line, p.message);
  }
};

}  // namespace

// The banks come first because check_item_table needs best, topic and banks_read from all of them.
// Problems are returned in the order they were found, which is not always line order within a
// file, and an empty list means that none of the checks found anything.
Problems check_course(const std::filesystem::path& dir) {
  Checker checker;
  checker.dir = dir;
  for (int p = 1; p <= course::kPassages; ++p) checker.check_bank(p);
  for (int p = 1; p <= course::kPassages; ++p) checker.check_passage(p);
  for (const HelpFileRule& rule : help_file_rules) checker.check_help(rule);
  checker.check_item_table();
  checker.check_picture();
  checker.check_scores();
  return checker.problems;
}

}  // namespace course_tool

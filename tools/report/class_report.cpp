// Reading the course and the students' score files. A student adds one small row and a few sums to
// the tally that counts them; the figures are worked from the sums (report_figures.cpp).
#include "report/class_report.h"

#include <algorithm>
#include <cstring>

#include "course/format/course_format.h"
#include "course/format/score_record.h"
#include "platform/cp437.h"
#include "report/report_folder.h"

namespace class_report {

namespace fs = std::filesystem;

namespace {

// A score file is under a hundred bytes; a file much larger is not one, and is not read whole.
constexpr std::size_t kScoreFileLimit = 4096;
constexpr std::size_t kBankLimit = 1 << 20;
constexpr std::size_t kPassageLimit = 1 << 16;
constexpr std::size_t kItemTableLimit = course::kItemHeadingBuffer + course::kItemEntries;

// A course line as a reader sees it: the window markup ("{", "}", "@") and the blanks around it
// dropped.
std::string shown_text(std::string_view line) {
  std::string s;
  for (const char c : line)
    if (c != '{' && c != '}' && c != '@') s += c;
  // On a line of blanks only, the search gives npos and this erases everything. The next search
  // then gives npos too, and npos + 1 wraps to 0, which is a valid position in the empty string.
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The words of the passage that its question k marks ("@k}{words}"), empty when none.
std::string marked_words(const std::string& passage, int q) {
  // The "@" before the number and the "}{" after it keep question 1 from matching the mark of
  // question 11: "@1}{" does not occur in "@11}{".
  const std::string mark = "@" + std::to_string(q) + "}{";
  const std::size_t at = passage.find(mark);
  if (at == std::string::npos) return {};
  const std::size_t from = at + mark.size();
  const std::size_t end = passage.find_first_of("}\n", from);
  // The words end at the closing brace or at the line end, whichever comes first; with neither,
  // npos takes the rest of the passage.
  return shown_text(passage.substr(from, end == std::string::npos ? end : end - from));
}

// The first line of question q: its stem, or where the question has none (its first line is
// already choice A or F), the words it marks in the passage, in quotes.
std::string question_line(const std::vector<std::string>& lines, const course::QuestionHeader& h,
                          int s, const std::string& passage, int q) {
  const course::RecordBlocks blocks = course::record_blocks(h, s);
  if (blocks.text.count < 1 || blocks.text.first > static_cast<int>(lines.size())) return {};
  const std::string first = shown_text(lines[blocks.text.first - 1]);
  const char label = h.letter_set == 1 ? 'F' : 'A';
  if (first.size() >= 2 && first[0] == label && first[1] == '.') {
    // Marks are numbered within the passage, so the course-wide number is brought back to
    // 1..kQuestionsPerPassage. When no mark is found, the line of the first choice is returned
    // instead.
    const std::string words = marked_words(passage, (q - 1) % course::kQuestionsPerPassage + 1);
    if (!words.empty()) return "\"" + words + "\"";
  }
  return first;
}

// Needs s.total and s.answers already filled in, as the total is the index into the score tables.
// Call it once for each attempt: the sums cannot tell a repeat.
void add_attempt(Tally& tally, const course::ItemTable& table, const Student& s) {
  ++tally.attempts;
  ++tally.by_score[s.total];
  tally.sum_total += s.total;
  tally.sum_total_squared += static_cast<std::int64_t>(s.total) * s.total;
  for (int q = 1; q <= course::kQuestions; ++q) {
    const int code = s.answers[q - 1];
    ItemSums& item = tally.items[q];
    const int r = response_of(code);
    ++item.chosen[r];
    // Kept beside the count so that the mean total of those who gave a response can be worked
    // later without going back to the students. Totals of 40 and 50 for one choice leave chosen 2
    // and sum 90.
    item.total_of_chosen[r] += s.total;
    if (score::answered_right(code, course::answer_key(table, q))) {
      ++item.right;
      item.total_of_right += s.total;
      ++item.right_by_score[s.total];
    }
  }
}

Counted counted_as(int mode_status, const Options& options) {
  switch (mode_status) {
    case course::STATUS_TEST_COMPLETED: return Counted::kTest;
    case course::STATUS_TEST_IN_PROGRESS:
      return options.include_unfinished ? Counted::kTest : Counted::kNo;
    case course::STATUS_TUTORIAL_IN_PROGRESS:
    case course::STATUS_TUTORIAL_COMPLETED: return Counted::kTutorial;
    default: return Counted::kNo;
  }
}

}  // namespace

// Call this before adding students: add_student compares each folder's table with report.table and
// scores against it. Only the item table can make the load fail; an unreadable bank costs a note,
// and an unreadable passage just its title and marked words.
std::optional<std::string> load_course(ClassReport& report, const fs::path& course) {
  report.course = course.string();
  const Folder folder(course.string(), Links::kFollow);
  const fs::path items = course / course::kItemFileName;
  if (!folder.is_open()) return items.string() + ": missing";
  // As far as Score & Analysis reads it, so that the figures are those the students saw.
  const FileRead read = folder.read(course::kItemFileName, kItemTableLimit, true);
  if (!read.text) return items.string() + ": " + read.error;
  const course::ItemTableRead table = course::parse_item_table(*read.text);
  if (!table.heading) return items.string() + ": empty";
  report.table = table.table;
  if (table.line_end_entry != 0 || table.table.stored < course::kItemEntries)
    report.notes.push_back(items.string() +
                           ": not 150 digits; the figures are those Score & Analysis shows, "
                           "see orq_course check");

  for (int p = 1; p <= course::kPassages; ++p) {
    const FileRead passage = folder.read(course::passage_file_names[p], kPassageLimit, true);
    const std::string text = passage.text.value_or("");
    const std::string line1 = text.substr(0, text.find('\n'));
    // Drops the number in front of the title: "3  Bees" gives "Bees". A line of digits and blanks
    // alone gives npos, which min brings down to the length, as substr would throw on a start past
    // the end.
    std::string title =
        line1.substr(std::min(line1.find_first_not_of(" \t0123456789"), line1.size()));
    if (!shown_text(title).empty()) report.passage_titles.push_back(shown_text(title));

    const FileRead b = folder.read(course::bank_file_names[p], kBankLimit);
    if (!b.text) {
      report.notes.push_back((course / course::bank_file_names[p]).string() + ": " + b.error +
                             "; its questions are lettered A-D");
      continue;
    }
    const std::vector<std::string> lines = course::text_lines(*b.text);
    if (lines.empty()) continue;
    for (const int s : course::record_starts(lines[0])) {
      // Record starts are line numbers counted from 1 and come from the bank's own first line, so
      // one that points outside the file is skipped.
      if (s < 1 || s > static_cast<int>(lines.size())) continue;
      const course::QuestionHeader h = course::parse_header(lines[s - 1]);
      const int q = h.question_number;
      if (q < 1 || q > course::kQuestions) continue;
      // Reduced to 0 or 1 because choice_letter multiplies it into an index.
      report.letter_set[q] = h.letter_set == 1 ? 1 : 0;
      report.question_text[q] = question_line(lines, h, s, text, q);
    }
  }
  return std::nullopt;
}

void add_student(ClassReport& report, const fs::path& path) {
  const Folder folder(path.string(), Links::kStayInside);
  if (!folder.is_open()) {
    report.errors.push_back({path.string(), folder.error()});
    return;
  }
  add_student(report, path.string(), folder);
}

// Every check that can refuse the folder comes before the report's folders, students and tallies
// are touched, so a refused folder leaves one error and no partial row.
void add_student(ClassReport& report, const std::string& name, const Folder& folder) {
  const FileRead read = folder.read(course::kScoreFileName, kScoreFileLimit);
  const std::string file = course::kScoreFileName;
  if (!read.text) {
    report.errors.push_back({name, file + " " + read.error});
    return;
  }
  std::string differences;
  for (const course::ScoreFileProblem& p : course::score_file_problems(*read.text)) {
    // A fault of any other kind refuses the file at once; field faults are gathered into one
    // warning and the student is still read.
    if (p.fault != course::ScoreFault::kField) {
      report.errors.push_back({name, file + ": " + p.message});
      return;
    }
    differences += (differences.empty() ? "" : "; ") + p.message;
  }
  // The launcher copies the course into the folder: a folder whose copy differs worked another
  // course, and its answers would be scored against the wrong key.
  const FileRead own = folder.read(course::kItemFileName, kItemTableLimit, true);
  // A folder whose own item table cannot be read is not refused; the comparison is left out and
  // the answers are scored with the course's table.
  if (own.text) {
    const course::ItemTableRead table = course::parse_item_table(*own.text);
    if (table.table.entry != report.table.entry || table.table.stored != report.table.stored) {
      report.errors.push_back({name, std::string(course::kItemFileName) +
                                         " differs from the course's: the folder worked another "
                                         "course"});
      return;
    }
  }
  if (!differences.empty())
    report.warnings.push_back(
        {name, file + ": " + differences + "; read as Score & Analysis reads it"});

  course::ScoreRecord record;
  course::parse_scores(*read.text, record, course::ScoreReader::kTestMode);
  Student s;
  // Taken before the push below, so it is the index the name is about to get: 0 for the first
  // student.
  s.folder = static_cast<std::uint32_t>(report.folders.size());
  report.folders.push_back(name);
  std::memcpy(s.name.data(), record.student_name.data(), s.name.size());
  // Guarantees an end to the name, which strcmp in students_in_order and the loop in name_text
  // rely on.
  s.name.back() = '\0';
  s.mode_status = record.mode_status;
  for (int q = 0; q < course::kQuestions; ++q)
    s.answers[q] = static_cast<std::uint8_t>(record.answers[q]);
  // Counted afresh from the answers and the course's table, and set before add_attempt uses it.
  s.total = static_cast<std::uint8_t>(score::count_answers(report.table, s.answers).total_correct);
  // The clock counts down from kClearedTime: a time left 600 below it means 600 used. A value at
  // or above it gives 0 rather than a negative time. Other modes keep -1.
  if (record.mode_status == course::STATUS_TEST_IN_PROGRESS ||
      record.mode_status == course::STATUS_TEST_COMPLETED)
    s.time_used = static_cast<std::int16_t>(
        record.time_left >= course::kClearedTime ? 0 : course::kClearedTime - record.time_left);
  s.counted = counted_as(record.mode_status, report.options);
  if (s.counted == Counted::kTest) add_attempt(report.tests, report.table, s);
  if (s.counted == Counted::kTutorial) add_attempt(report.tutorial, report.table, s);
  report.students.push_back(s);
}

std::string name_text(const Student& student) {
  std::string out;
  for (const char* p = student.name.data(); *p != '\0' && *p != '\n'; ++p) {
    // Where char is signed, a byte such as 0x82 (é in code page 437) would be negative and miss
    // the test for 0x80 and above.
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x80)
      platform::append_utf8(out, platform::cp437_to_unicode(byte));
    else
      out += byte < 0x20 || byte == 0x7F ? ' ' : static_cast<char>(byte);
  }
  return out;
}

// The pointers lead into r.students, so the order holds only until a student is added or the
// report goes away.
std::vector<const Student*> students_in_order(const ClassReport& r) {
  std::vector<const Student*> order;
  order.reserve(r.students.size());
  for (const Student& s : r.students) order.push_back(&s);
  std::stable_sort(order.begin(), order.end(), [&](const Student* a, const Student* b) {
    if (a->total != b->total) return a->total < b->total;
    // Compares the stored code page 437 bytes, not letters by language: capitals sort before small
    // letters, and accented letters after both.
    if (const int c = std::strcmp(a->name.data(), b->name.data()); c != 0) return c < 0;
    return r.folders[a->folder] < r.folders[b->folder];
  });
  return order;
}

char choice_letter(const ClassReport& report, int question, int choice) {
  if (choice < 1 || choice > 4) return '-';
  // The labels stand in two runs of four, reached from index 1: choice 2 is entry 2 in letter set
  // 0 and entry 6 in letter set 1.
  return course::choice_labels[choice + 4 * report.letter_set[question]][0];
}

}  // namespace class_report

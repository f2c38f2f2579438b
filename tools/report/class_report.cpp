// Reading the course and the students' score files, and the class figures over them. A student
// adds one row and a few sums; no answer of any student is kept after it has been counted.
#include "report/class_report.h"

#include <cmath>
#include <system_error>

#include "course/course_format.h"
#include "course/score_record.h"
#include "course/text_file.h"
#include "platform/cp437.h"
#include "report/report_folder.h"

namespace class_report {

namespace fs = std::filesystem;

namespace {

// A score file is under a hundred bytes; a file much larger is not one, and is not read whole.
constexpr std::size_t kScoreFileLimit = 4096;
constexpr std::size_t kBankLimit = 1 << 20;

// The name line as the programs store it (code page 437, as the terminal's keys are taken) in
// UTF-8, without its line end; a control character becomes a blank.
std::string name_text(const char* stored) {
  std::string out;
  for (const char* p = stored; *p != '\0' && *p != '\n'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte >= 0x80)
      platform::append_utf8(out, platform::cp437_to_unicode(byte));
    else
      out += byte < 0x20 || byte == 0x7F ? ' ' : static_cast<char>(byte);
  }
  return out;
}

// Why the text is not a score file any program wrote; empty when it is one.
std::string score_file_problem(const std::string& text) {
  if (text.empty()) return "the score file is empty";
  const std::vector<std::string> lines = course::text_lines(text);
  if (lines.size() != 6)
    return "not a score file: " + std::to_string(lines.size()) +
           " lines, where a score file has a name, four numbers and the answers";
  static const std::array<const char*, 5> statuses = {"0", "1", "4", "5", "8"};
  bool known = false;
  for (const char* s : statuses) known = known || lines[3] == s;
  if (!known) return "mode_status is \"" + lines[3] + "\"; it is 0, 1, 4, 5 or 8";
  const std::string& answers = lines[5];
  if (answers.size() != 75 && answers.size() != 85)
    return "holds " + std::to_string(answers.size()) +
           " answer codes; a score file holds 75 (85 from Tutorial Mode)";
  for (std::size_t k = 0; k < answers.size(); ++k)
    if ((answers[k] < '0' || answers[k] > '4') && answers[k] != '9')
      return "answer " + std::to_string(k + 1) + " is not a code 0-4 or 9";
  return {};
}

}  // namespace

std::optional<std::string> load_course(ClassReport& report, const fs::path& course) {
  report.course = course.string();
  const Folder folder(course.string(), Links::kFollow);
  const fs::path items = course / course::kItemFileName;
  if (!folder.is_open()) return items.string() + ": missing";
  // As far as Score & Analysis reads it, so that the figures are those the students saw.
  const FileRead read =
      folder.read(course::kItemFileName, course::kItemHeadingBuffer + course::kItemEntries, true);
  if (!read.text) return items.string() + ": " + read.error;
  const course::ItemTableRead table = course::parse_item_table(*read.text);
  if (!table.heading) return items.string() + ": empty";
  report.table = table.table;
  if (table.line_end_entry != 0 || table.table.stored < course::kItemEntries)
    report.notes.push_back(items.string() +
                           ": not 150 digits; the figures are those Score & Analysis shows, "
                           "see orq_course check");

  for (int p = 1; p <= course::kPassages; ++p) {
    const FileRead b = folder.read(course::bank_file_names[p], kBankLimit);
    if (!b.text) {
      report.notes.push_back((course / course::bank_file_names[p]).string() + ": " + b.error +
                             "; its questions are lettered A-D");
      continue;
    }
    const std::vector<std::string> lines = course::text_lines(*b.text);
    if (lines.empty()) continue;
    for (const int s : course::record_starts(lines[0])) {
      if (s < 1 || s > static_cast<int>(lines.size())) continue;
      const course::QuestionHeader h = course::parse_header(lines[s - 1]);
      if (h.question_number >= 1 && h.question_number <= course::kQuestions)
        report.letter_set[h.question_number] = h.letter_set == 1 ? 1 : 0;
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

void add_student(ClassReport& report, const std::string& name, const Folder& folder) {
  const FileRead read = folder.read(course::kScoreFileName, kScoreFileLimit);
  if (!read.text) {
    report.errors.push_back({name, std::string(course::kScoreFileName) + " " + read.error});
    return;
  }
  if (const std::string why = score_file_problem(*read.text); !why.empty()) {
    report.errors.push_back({name, std::string(course::kScoreFileName) + ": " + why});
    return;
  }
  course::ScoreRecord record;
  course::parse_scores(*read.text, record, course::ScoreReader::kTestMode);

  Student s;
  s.folder = name;
  s.name = name_text(record.student_name.data());
  s.mode_status = record.mode_status;
  s.counts = score::count_answers(report.table, record.answers);
  if (record.mode_status == course::STATUS_TEST_IN_PROGRESS ||
      record.mode_status == course::STATUS_TEST_COMPLETED)
    s.time_used =
        record.time_left >= course::kClearedTime ? 0 : course::kClearedTime - record.time_left;
  const int total = s.counts.total_correct;
  for (int q = 1; q <= course::kQuestions; ++q) {
    const int code = record.answers[q - 1];
    ItemSums& item = report.items[q];
    if (code >= 1 && code <= 4) {
      ++s.answered;
      ++item.chosen[code - 1];
    } else if (code == course::ANSWER_SKIPPED) {
      ++s.skipped;
      ++item.chosen[4];
    } else {
      ++s.unanswered;
      ++item.chosen[5];
    }
    if (code == course::answer_key(report.table, q)) {
      ++item.right;
      item.total_of_right += total;
    }
  }
  report.sum_total += total;
  report.sum_total_squared += static_cast<std::int64_t>(total) * total;
  report.students.push_back(std::move(s));
}

ItemFigures item_figures(const ClassReport& report, int q) {
  ItemFigures f;
  f.question = q;
  f.topic = course::item_topic(report.table, q);
  f.key = course::answer_key(report.table, q);
  const std::int64_t n = static_cast<std::int64_t>(report.students.size());
  f.students = static_cast<int>(n);
  if (n == 0) return f;
  const ItemSums& item = report.items[q];
  f.facility_tenths = score::percent_tenths(item.right, f.students);
  f.below_chance = 4 * static_cast<std::int64_t>(item.right) < n;
  // x: 1 when the student had the item right; y: the rest score, the total without the item.
  const std::int64_t n1 = item.right;
  const std::int64_t sum_y = report.sum_total - n1;
  const std::int64_t sum_y2 = report.sum_total_squared - 2 * item.total_of_right + n1;
  const std::int64_t sum_xy = item.total_of_right - n1;
  const std::int64_t numerator = n * sum_xy - n1 * sum_y;
  const std::int64_t var_x = n * n1 - n1 * n1;
  const std::int64_t var_y = n * sum_y2 - sum_y * sum_y;
  if (var_x > 0 && var_y > 0) {
    f.discrimination = static_cast<double>(numerator) /
                       std::sqrt(static_cast<double>(var_x) * static_cast<double>(var_y));
    f.negative = numerator < 0;
  }
  return f;
}

char choice_letter(const ClassReport& report, int question, int choice) {
  static constexpr const char* kLetters = "ABCDFGHJ";
  if (choice < 1 || choice > 4) return '-';
  return kLetters[choice - 1 + 4 * report.letter_set[question]];
}

TopicFigures topic_figures(const ClassReport& report, int topic) {
  TopicFigures f;
  f.topic = topic;
  for (int q = 1; q <= course::kQuestions; ++q)
    if (course::item_topic(report.table, q) == topic) ++f.questions;
  f.asked = f.questions * static_cast<int>(report.students.size());
  for (const Student& s : report.students) f.right += s.counts.topic_correct[topic];
  return f;
}

}  // namespace class_report

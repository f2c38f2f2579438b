// The class report: every student's score file against the course's item table, in one table of
// students and an item analysis of the 75 questions, written as CSV files and one HTML page for
// the teacher. Students are counted as Score & Analysis counts them, with its rounding.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "course/course_format.h"
#include "course/item_table.h"
#include "score/analysis.h"

namespace class_report {

struct Student {
  std::string folder;  // as named on the command line
  std::string name;    // UTF-8, without its line end
  int mode_status = 0;
  int answered = 0;    // codes 1..4
  int skipped = 0;     // code 9
  int unanswered = 0;  // code 0 (or anything else a file holds)
  int time_used = -1;  // seconds of the test clock used; -1 when Test Mode did not write the file
  score::Counts counts;
};

struct FolderError {
  std::string folder;
  std::string message;
};

// Running sums over the students for one question; nothing per student is kept.
struct ItemSums {
  std::array<int, 6> chosen{};  // choices 1..4 in 0..3, skipped in 4, unanswered in 5
  int right = 0;
  std::int64_t total_of_right = 0;  // the sum of the totals of the students who had it right
};

struct ClassReport {
  std::string course;
  course::ItemTable table;
  std::array<int, course::kQuestions + 1> letter_set{};  // 0: A-D, 1: F-J; from the question banks
  std::vector<std::string> notes;  // what the teacher should know about the course
  std::vector<Student> students;
  std::vector<FolderError> errors;
  std::array<ItemSums, course::kQuestions + 1> items{};
  std::int64_t sum_total = 0;
  std::int64_t sum_total_squared = 0;
};

// Reads the course folder's item table (as Score & Analysis reads it) and the letter sets of its
// question banks. Nothing when it can be used; else the message, as "file: message".
std::optional<std::string> load_course(ClassReport& report, const std::filesystem::path& course);

// Reads the folder's score file and adds the student, or the folder's error. Reads only, and in
// the student's folder only: a link that leads out of it is not followed.
void add_student(ClassReport& report, const std::filesystem::path& folder);
class Folder;
// The same for a folder already open, named `name` in the report.
void add_student(ClassReport& report, const std::string& name, const Folder& folder);

// The figures of one question over the class.
struct ItemFigures {
  int question = 0;
  int topic = 0;
  int key = 0;
  int students = 0;
  int facility_tenths = -1;              // share right in tenths of a percent, half up; -1: none
  std::optional<double> discrimination;  // point-biserial of the item with the rest score
  bool below_chance = false;             // fewer right than one in four
  bool negative = false;                 // discriminates negatively
};
ItemFigures item_figures(const ClassReport& report, int question);
// The letter of choice 1..4 of the question (A..D or F..J).
char choice_letter(const ClassReport& report, int question, int choice);

// Topic 1..6 over the class: the item table's questions times the students, and their right
// answers.
struct TopicFigures {
  int topic = 0;
  int questions = 0;  // questions of the topic in the item table
  int asked = 0;
  int right = 0;
};
TopicFigures topic_figures(const ClassReport& report, int topic);

// The outputs, written into a sink as they are made; the string forms hold one whole.
class Sink;
void write_students_csv(const ClassReport& report, Sink& out);
void write_topics_csv(const ClassReport& report, Sink& out);
void write_items_csv(const ClassReport& report, Sink& out);
void write_report_html(const ClassReport& report, Sink& out);
std::string students_csv(const ClassReport& report);
std::string topics_csv(const ClassReport& report);
std::string items_csv(const ClassReport& report);
std::string report_html(const ClassReport& report);

// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line end. A text from a
// file (a name, a folder) is also kept from being read as a formula by a spreadsheet.
std::string csv_field(std::string_view value);
std::string csv_text(std::string_view text);
std::string html_escaped(std::string_view text);

// The command line: "COURSE FOLDER... [-o OUT]". Folder errors go to out as "folder: message";
// usage errors to err. Returns 0 when every folder was read, 1 when some were not (the report is
// still written) or the course cannot be read, 2 on a usage error.
int run_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace class_report

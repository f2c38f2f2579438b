// The class report: every student's score file against the course's item table, in one table of
// students and an analysis of the test and its 75 questions, written as CSV files and one HTML
// page for the teacher. Students are counted as Score & Analysis counts them, with its rounding.
// Only completed tests enter the test's figures (tests in progress too when asked); Tutorial
// Mode's first tries are analysed apart; every student is listed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "course/format/course_format.h"
#include "course/format/item_table.h"
#include "course/format/score_record.h"
#include "score/analysis/analysis.h"

namespace class_report {

// The responses to a question: choices 1..4 in 0..3, skipped in 4, unanswered (or any other code
// a file holds) in 5.
inline constexpr int kResponses = 6;
inline constexpr int kSkippedResponse = 4;
inline constexpr int kUnansweredResponse = 5;
constexpr int response_of(int code) {
  return code >= 1 && code <= course::kChoices ? code - 1
         : code == course::ANSWER_SKIPPED      ? kSkippedResponse
                                               : kUnansweredResponse;
}
// The highest total score, and so the number of score values 0..kMaxScore.
inline constexpr int kMaxScore = course::kQuestions;

// Which analysis a student's answers enter.
enum class Counted : std::uint8_t { kNo, kTest, kTutorial };

// One student, kept small: a class of thousands is held for sorting, nothing more.
struct Student {
  std::uint32_t folder = 0;                     // index into ClassReport::folders
  std::array<char, course::kNameBytes> name{};  // the stored name line, code page 437
  std::int16_t mode_status = 0;
  std::int16_t time_used = -1;  // seconds of the test clock used; -1 when not Test Mode's file
  std::uint8_t total = 0;       // right answers, as Score & Analysis counts them
  Counted counted = Counted::kNo;
  std::array<std::uint8_t, course::kQuestions> answers{};  // the codes of questions 1..75
};

struct FolderNote {
  std::string folder;
  std::string message;
};
using FolderError = FolderNote;

// Running sums over one set of attempts for one question; nothing per student.
struct ItemSums {
  std::array<int, kResponses> chosen{};
  std::array<std::int64_t, kResponses> total_of_chosen{};  // the sum of the choosers' totals
  int right = 0;
  std::int64_t total_of_right = 0;
  // Right answers among the attempts of each total score, for the upper and lower groups.
  std::array<int, kMaxScore + 1> right_by_score{};
};

// One set of attempts: the tests counted, or Tutorial Mode's first tries.
struct Tally {
  int attempts = 0;
  std::array<int, kMaxScore + 1> by_score{};  // attempts of each total score
  std::int64_t sum_total = 0;
  std::int64_t sum_total_squared = 0;
  std::array<ItemSums, course::kQuestions + 1> items{};  // index 0 unused
};

struct Options {
  bool include_unfinished = false;  // tests in progress enter the test's figures too
  std::string title;                // the class's, for the page's heading
  std::string made;                 // the date the page names as its making
};

struct ClassReport {
  Options options;
  std::string course;
  std::vector<std::string> passage_titles;
  course::ItemTable table;
  std::array<int, course::kQuestions + 1> letter_set{};  // 0: A-D, 1: F-J; from the question banks
  std::array<std::string, course::kQuestions + 1> question_text;  // the first line of each
  std::vector<std::string> notes;  // what the teacher should know about the course
  std::vector<std::string> folders;
  std::vector<Student> students;
  std::vector<FolderNote> errors;    // folders not read
  std::vector<FolderNote> warnings;  // score files read although no program wrote them so
  Tally tests;
  Tally tutorial;
};

// Reads the course folder's item table (as Score & Analysis reads it), the letter sets and first
// lines of its questions and the titles of its passages. Nothing when it can be used; else the
// message, as "file: message".
std::optional<std::string> load_course(ClassReport& report, const std::filesystem::path& course);

// Reads the folder's score file and adds the student, or the folder's error. Reads only, and in
// the student's folder only: a link that leads out of it is not followed. A folder whose own item
// table differs from the course's worked another course, and is not read.
void add_student(ClassReport& report, const std::filesystem::path& folder);
class Folder;
// The same for a folder already open, named `name` in the report.
void add_student(ClassReport& report, const std::string& name, const Folder& folder);

// The test as a whole, over the attempts counted.
struct TestFigures {
  int attempts = 0;
  double mean = 0, median = 0;
  std::optional<double> sd;  // with n - 1; none for fewer than two attempts
  int lowest = 0, highest = 0;
  std::optional<double> alpha;  // KR-20; none without two attempts and some spread of scores
  std::optional<double> sem;    // sd x sqrt(1 - alpha); none where alpha is none or below 0
};
TestFigures test_figures(const Tally& tally);

// The figures of one question over a set of attempts.
struct ItemFigures {
  int question = 0;
  int topic = 0;
  int key = 0;
  int attempts = 0;
  int facility_tenths = -1;              // share right in tenths of a percent, half up; -1: none
  std::optional<double> discrimination;  // point-biserial of the item with the rest score
  std::optional<double> upper_lower;     // (right in the top 27 %  - right in the bottom 27 %) / n
  std::array<std::optional<double>, kResponses> mean_total{};  // of those who gave each response
  bool below_chance = false;                                   // fewer right than one in four
  bool weak = false;                          // discrimination shown as 0.00 to 0.14
  bool negative = false;                      // discrimination shown below 0.00
  std::array<bool, 4> stronger_distractor{};  // a wrong choice whose choosers outscore the key's
};
// Discrimination below this (as shown, to two decimals) is weak.
inline constexpr int kWeakHundredths = 15;
// The share of the attempts in each of the upper and lower groups.
inline constexpr int kGroupPercent = 27;
ItemFigures item_figures(const ClassReport& report, const Tally& tally, int question);
ItemFigures item_figures(const ClassReport& report, int question);  // over the tests counted

// The letter of choice 1..4 of the question (A..D or F..J); '-' for another value.
char choice_letter(const ClassReport& report, int question, int choice);

// Topic 1..6 over the tests counted: the item table's questions times the attempts, and their
// right answers.
struct TopicFigures {
  int topic = 0;
  int questions = 0;  // questions of the topic in the item table
  int asked = 0;
  int right = 0;
};
TopicFigures topic_figures(const ClassReport& report, int topic);

// Which attempts the test's figures count, in words for the page and the CSV files.
std::string counted_text(const ClassReport& report);

// The outputs, written into a sink as they are made; the string forms hold one whole.
class Sink;
void write_students_csv(const ClassReport& report, Sink& out);
void write_topics_csv(const ClassReport& report, Sink& out);
void write_items_csv(const ClassReport& report, Sink& out);
void write_tutorial_csv(const ClassReport& report, Sink& out);
void write_distribution_csv(const ClassReport& report, Sink& out);
void write_responses_csv(const ClassReport& report, Sink& out);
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

// The students in the order of every table: lowest score first, then by name and folder.
std::vector<const Student*> students_in_order(const ClassReport& report);
// The name line as the programs store it (code page 437) in UTF-8, without its line end; a control
// character becomes a blank.
std::string name_text(const Student& student);

// The command line: "COURSE FOLDER... [-o OUT] [--title TEXT] [--include-unfinished]". Folder
// errors go to out as "folder: message"; usage errors to err. Returns 0 when every folder was
// read, 1 when some were not (the report is still written) or the course cannot be read, 2 on a
// usage error. `made` is the date the page gives; empty: today's.
int run_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::string& made);

}  // namespace class_report

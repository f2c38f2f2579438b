// The class report over small generated classes: the students' rows, the item analysis and the
// topics with figures worked by hand, broken folders, names that need escaping, and the CSV files
// read back with a CSV reader.
#include "report/class_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/analysis_items.h"
#include "tests/fixtures/small_course.h"
#include "tests/unit/support.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchFolder;

// A CSV reader after RFC 4180: records end in CR LF, a quoted field may hold commas, doubled
// quotes and line ends. Fails the test on anything else.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  bool quoted_field = false;
  while (i < text.size()) {
    const char c = text[i];
    if (field.empty() && !quoted_field && c == '"') {
      quoted_field = true;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          ADD_FAILURE() << "a quoted field is not closed";
          return records;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      continue;
    }
    if (c == ',') {
      record.push_back(field);
      field.clear();
      quoted_field = false;
      ++i;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      quoted_field = false;
      i += 2;
    } else if (c == '"' || c == '\r' || c == '\n' || quoted_field) {
      ADD_FAILURE() << "a bare quote or line end at byte " << i;
      return records;
    } else {
      field += c;
      ++i;
    }
  }
  EXPECT_TRUE(field.empty() && record.empty()) << "the last record has no CR LF";
  return records;
}

using analysis_items::keys;
using analysis_items::topics;

struct Class {
  ScratchFolder folder;
  fs::path course = folder.path() / "course";
  std::vector<std::string> students;

  explicit Class(const std::string& items = keys() + topics() + "\n") {
    fs::create_directories(course);
    write(course / "oe_orq.dat", analysis_items::item_file(items));
    // Passage 1's bank letters its even questions F G H J.
    write(course / "orqv01.dat", small_course::question_bank_file(1, 15));
  }
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A student folder with this score file; empty bytes: no score file.
  std::string student(const std::string& dir, const std::string& score_file) {
    const fs::path p = folder.path() / dir;
    fs::create_directories(p);
    if (!score_file.empty()) write(p / "se_orq.dat", score_file);
    students.push_back(p.string());
    return p.string();
  }
  std::string student(const std::string& dir, const std::string& name, int time_left, int status,
                      const std::string& answers) {
    return student(dir, small_course::score_file(name, time_left, status, answers));
  }
  // Runs the report into out/ and gives the exit status; what it printed lands in `printed`.
  std::string printed;
  std::string errors;  // what went to the error stream alone
  int run(const std::string& out_dir = "out") {
    std::vector<std::string> args = {course.string()};
    args.insert(args.end(), students.begin(), students.end());
    args.push_back("-o");
    args.push_back((folder.path() / out_dir).string());
    std::ostringstream out, err;
    const int status = class_report::run_report(args, out, err);
    printed = out.str() + err.str();
    errors = err.str();
    return status;
  }
  std::string output(const std::string& name) const { return folder.read("out/" + name); }
  std::vector<std::vector<std::string>> csv(const std::string& name) const {
    return parse_csv(output(name));
  }
};

std::string right_for(int first, int last, char other = '0') {
  const std::string k = keys();
  std::string a(75, other);
  for (int q = first; q <= last; ++q) a[q - 1] = k[q - 1];
  return a;
}

std::string joined(const std::vector<std::string>& fields) {
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) s += ',';
    s += fields[i];
  }
  return s;
}

TEST(ClassReport, EachStudentsRowAsScoreAndAnalysisCountsIt) {
  struct Case {
    const char* what;
    int time_left, status;
    std::string answers;
    const char* row;  // after name and folder
  };
  const std::vector<Case> cases = {
      {"every answer right", 2000, 4, right_for(1, 75),
       "Test Mode completed,75,0,0,75,100.0,700,100.0,100.0,100.0,100.0,100.0,100.0,100.0,100.0,"
       "test"},
      {"none answered", 2700, 0, std::string(75, '0'),
       "No options in progress,0,0,75,0,0.0,,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,no"},
      // Punctuation skipped, Grammar unanswered, the rest right.
      {"skipped and unanswered", 2700, 1, std::string(13, '9') + right_for(29, 75).substr(13),
       "Test Mode in progress,47,13,15,47,62.7,0,26.3,100.0,0.0,0.0,100.0,100.0,100.0,100.0,no"},
      {"a tutorial file of 85 digits", 2700, 8, right_for(1, 50) + std::string(10, '1'),
       "Tutorial Mode completed,50,0,25,50,66.7,,100.0,32.4,100.0,100.0,100.0,75.0,0.0,0.0,"
       "tutorial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Class k;
    const std::string folder = k.student("s", "Robin", c.time_left, c.status, c.answers);
    ASSERT_EQ(k.run(), 0) << k.printed;
    const auto rows = k.csv("students.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(joined(rows[0]),
              "name,folder,mode,answered,skipped,unanswered,correct,percent,time_used_seconds,"
              "Usage / Mechanics,Rhetorical Skills,Punctuation,Grammar / Usage,"
              "Sentence Structure,Strategy,Organization,Style,counted");
    EXPECT_EQ(joined(rows[1]), "Robin," + folder + "," + c.row);
  }
}

// Five students on a table whose keys are all 1 but question 75's, which is 3; every question
// has the topic Punctuation. S1 and S2 miss question 1 and have 2..74 right (73 each); S3 and S4
// have only question 1 right (1 each); S5 has none. Question 1 is right only for the weak:
// x = (0 0 1 1 0), rest scores y = (73 73 0 0 0): r = (5*0 - 2*146) / sqrt(6 * 31974) = -292/438.
TEST(ClassReport, ItemAnalysisOfAHandComputedClass) {
  Class k(std::string(74, '1') + "3" + std::string(75, '1') + "\n");
  const std::string strong = "2" + std::string(74, '1');
  const std::string weak = "1" + std::string(74, '2');
  k.student("s1", "S1", 2700, 4, strong);
  k.student("s2", "S2", 2700, 4, strong);
  k.student("s3", "S3", 2700, 4, weak);
  k.student("s4", "S4", 2700, 4, weak);
  k.student("s5", "S5", 2700, 4, std::string(75, '2'));
  ASSERT_EQ(k.run(), 0) << k.printed;

  const auto items = k.csv("items.csv");
  ASSERT_EQ(items.size(), 76u);
  EXPECT_EQ(joined(items[0]),
            "question,topic,key,A_or_F,B_or_G,C_or_H,D_or_J,skipped,unanswered,facility,"
            "discrimination,flags,upper_lower,question_text,mean_A_or_F,mean_B_or_G,mean_C_or_H,"
            "mean_D_or_J,mean_skipped,mean_unanswered,counted");
  // Fewest right first: question 75 (no one), then the rest (two each) in their order. Question
  // 2 is lettered F G H J by its bank. The upper and lower groups are 27 % of 5, one attempt
  // each: the lowest is S5 (0); the highest is half of S1 and half of S2, tied at 73. Mean scores:
  // 73 for S1 and S2, (1 + 1 + 0) / 3 for the rest, (73 + 73 + 0) / 3 = 48.7 for question 1's B.
  EXPECT_EQ(joined(items[1]),
            "75,Punctuation,C,40.0,60.0,0.0,0.0,0.0,0.0,0.0,-,below chance,"
            "0.00,,73.0,0.7,-,-,-,-,completed tests");
  EXPECT_EQ(joined(items[2]),
            "1,Punctuation,A,40.0,60.0,0.0,0.0,0.0,0.0,40.0,-0.67,negative discrimination; "
            "distractor B draws stronger students,0.00,Question text of number 1,1.0,48.7,-,-,-,"
            "-,completed tests");
  // Question 2: x = (1 1 0 0 0), y = (72 72 1 1 0): r = 428 / sqrt(6 * 30534) = 0.99995. The upper
  // half-and-half had it right, S5 not: (1 - 0) / 1.
  EXPECT_EQ(joined(items[3]),
            "2,Punctuation,F,40.0,60.0,0.0,0.0,0.0,0.0,40.0,1.00,,1.00,"
            "Question text of number 2,73.0,0.7,-,-,-,-,completed tests");

  // 148 right of 375 answers (73 + 73 + 1 + 1 + 0); the topics without questions come last with a
  // dash.
  const auto topics = k.csv("topics.csv");
  ASSERT_EQ(topics.size(), 7u);
  EXPECT_EQ(joined(topics[1]), "Punctuation,Usage / Mechanics,75,375,148,39.5,completed tests");
  EXPECT_EQ(joined(topics[6]), "Style,Rhetorical Skills,0,0,0,-,completed tests");

  // Totals 73 73 1 1 0: mean 148 / 5, median 1, sd sqrt(6279.2 / 4). KR-20: 74 questions with
  // p = 0.4 and one with p = 0: 75/74 x (1 - 17.76 / 1255.84) = 0.99918; SEM = 39.6207 x
  // sqrt(0.00082) = 1.134.
  const auto summary = k.csv("distribution.csv");
  ASSERT_EQ(summary.size(), 77u);
  EXPECT_EQ(joined(summary[1]), "0,1,20.0,completed tests");
  EXPECT_EQ(joined(summary[2]), "1,2,40.0,completed tests");
  EXPECT_EQ(joined(summary[74]), "73,2,40.0,completed tests");
  const std::string page = k.output("class_report.html");
  for (const char* row :
       {"Attempts counted</th><td class=\"n\">5<", "Mean</th><td class=\"n\">29.6<",
        "Median</th><td class=\"n\">1.0<", "deviation</th><td class=\"n\">39.62<",
        "Lowest</th><td class=\"n\">0<", "Highest</th><td class=\"n\">73<",
        "(KR-20)</th><td class=\"n\">1.00<", "measurement</th><td class=\"n\">1.13<"})
    EXPECT_NE(page.find(row), std::string::npos) << row;

  const auto students = k.csv("students.csv");
  ASSERT_EQ(students.size(), 6u);
  std::vector<std::string> order;
  for (std::size_t i = 1; i < students.size(); ++i) order.push_back(students[i][0]);
  EXPECT_EQ(order, (std::vector<std::string>{"S5", "S3", "S4", "S1", "S2"})) << "lowest first";
  EXPECT_EQ(students[1][14], "-") << "S5's Strategy: a topic without questions";
}

// A short course writes key 0 for the questions it does not hold; the unanswered code 0 of those
// questions is no right answer, in the item table, the grid or the students' totals.
TEST(ClassReport, AQuestionTheCourseDoesNotHoldIsNeverRight) {
  Class k(std::string(74, '1') + "0" + std::string(75, '1') + "\n");
  k.student("s1", "S1", 2700, 4, std::string(74, '1') + "0");
  ASSERT_EQ(k.run(), 0) << k.printed;
  const auto items = k.csv("items.csv");
  ASSERT_EQ(items.size(), 76u);
  EXPECT_EQ(items[1][0], "75") << "fewest right first";
  EXPECT_EQ(items[1][9], "0.0") << "facility of the question the course does not hold";
  EXPECT_EQ(k.csv("students.csv")[1][6], "74") << "correct";
  const std::string page = k.output("class_report.html");
  const std::size_t row = page.find("<td class=\"name\">S1</td>");
  ASSERT_NE(row, std::string::npos);
  const std::string cells = page.substr(row, page.find("</tr>", row) - row);
  std::size_t right = 0;
  for (std::size_t at = cells.find("<td>+</td>"); at != std::string::npos;
       at = cells.find("<td>+</td>", at + 1))
    ++right;
  EXPECT_EQ(right, 74u) << cells;
}

TEST(ClassReport, BrokenFoldersAreListedAndTheRestIsReported) {
  Class k;
  k.student("good", "Robin", 2700, 4, right_for(1, 75));
  const std::string none = k.student("none", "");
  const std::string empty = k.student("empty", std::string());
  Class::write(fs::path(empty) / "se_orq.dat", "");
  const std::string status = k.student("status", "Robin", 2700, 3, right_for(1, 75));
  const std::string shorter = k.student("short", "Robin", 2700, 4, right_for(1, 75).substr(0, 74));
  const std::string letters =
      k.student("letters", "Robin", 2700, 4, "x" + right_for(2, 75).substr(1));
  const std::string lines = k.student("lines", "Robin\n2700\n");
  const std::string fifo = k.student("fifo", "");
  ASSERT_EQ(::mkfifo((fifo + "/se_orq.dat").c_str(), 0600), 0);
  const std::string missing = (k.folder.path() / "missing").string();
  k.students.push_back(missing);

  const auto before = [&] {
    std::vector<std::string> listing;
    for (const auto& e : fs::recursive_directory_iterator(k.folder.path()))
      if (e.path().string().find("/out") == std::string::npos) listing.push_back(e.path().string());
    std::sort(listing.begin(), listing.end());
    return listing;
  };
  const std::vector<std::string> listing = before();
  EXPECT_EQ(k.run(), 1);
  // Files that Score & Analysis scores although no program wrote them so are read as it reads
  // them, with a note; the rest are not read.
  const std::string read = "; read as Score & Analysis reads it";
  const std::vector<std::string> expected = {
      none + ": se_orq.dat missing",
      empty + ": se_orq.dat: the score file is empty",
      lines +
          ": se_orq.dat: a score file is a name line, four number lines and the answer "
          "digits with no line end",
      status + ": se_orq.dat: mode_status is \"3\"; it is 0, 1, 4, 5 or 8" + read,
      shorter +
          ": se_orq.dat: holds 74 answer codes; a score file holds 75 (85 from Tutorial "
          "Mode)" +
          read,
      letters + ": se_orq.dat: answer 1 is not a code 0-4 or 9" + read,
      fifo + ": se_orq.dat not a regular file",
      missing + ": not a folder",
  };
  for (const std::string& line : expected)
    EXPECT_NE(k.printed.find(line + "\n"), std::string::npos) << line << "\n in:\n" << k.printed;
  const auto rows = k.csv("students.csv");
  ASSERT_EQ(rows.size(), 5u) << "the good student and the three read";
  // The letter reads as no answer, as Score & Analysis reads it: 74 right.
  EXPECT_EQ(rows[1][1], letters);
  EXPECT_EQ(rows[1][6], "74");
  EXPECT_NE(
      k.output("class_report.html").find(class_report::html_escaped(missing) + ": not a folder"),
      std::string::npos);
  EXPECT_EQ(before(), listing) << "nothing is written into a student folder";

  // Nor can the report be pointed into one.
  std::ostringstream out, err;
  EXPECT_EQ(class_report::run_report({k.course.string(), k.students[0], "-o", k.students[0] + "/r"},
                                     out, err),
            2);
  EXPECT_FALSE(fs::exists(k.students[0] + "/r"));

  // A course without its item table cannot be reported on.
  const std::string nowhere = (k.folder.path() / "no_course").string();
  std::ostringstream out2, err2;
  EXPECT_EQ(class_report::run_report({nowhere, k.students[0], "-o", "elsewhere"}, out2, err2), 1);
  EXPECT_EQ(out2.str(), nowhere + "/oe_orq.dat: missing\n");
  EXPECT_FALSE(fs::exists("elsewhere"));
}

TEST(ClassReport, AFolderNamedTwiceIsCountedOnce) {
  Class k;
  const std::string robin = k.student("robin", "Robin", 2700, 4, right_for(1, 75));
  k.student("sam", "Sam", 2700, 4, right_for(1, 10));
  const std::string link = (k.folder.path() / "link").string();
  fs::create_directory_symlink("robin", link);
  for (const std::string& again : {robin + "/.", link, robin}) k.students.push_back(again);

  EXPECT_EQ(k.run(), 0) << k.printed;
  EXPECT_EQ(k.errors, "orq_class_report: " + robin + "/.: the same folder as " + robin +
                          "; counted once\n"
                          "orq_class_report: " +
                          link + ": the same folder as " + robin +
                          "; counted once\n"
                          "orq_class_report: " +
                          robin + ": the same folder as " + robin + "; counted once\n");
  const auto students = k.csv("students.csv");
  ASSERT_EQ(students.size(), 3u);
  EXPECT_EQ(students[1][0], "Sam");
  EXPECT_EQ(students[2][0], "Robin");
  // Question 1 was answered by two students, both right.
  const auto items = k.csv("items.csv");
  const auto first =
      std::find_if(items.begin(), items.end(), [](const auto& row) { return row[0] == "1"; });
  ASSERT_NE(first, items.end());
  EXPECT_EQ((*first)[9], "100.0");
  EXPECT_NE(k.output("class_report.html").find("2 students read"), std::string::npos);
}

TEST(ClassReport, NamesAreEscapedForCsvAndHtml) {
  Class k;
  // 0x82 is an e acute in the programs' code page.
  const std::string name = "=A<b>&\"x,y \x82";
  k.student("s", name, 2700, 4, right_for(1, 75));
  k.student("t", "@SUM(A1)", 2700, 4, right_for(1, 75));
  ASSERT_EQ(k.run(), 0) << k.printed;
  const auto rows = k.csv("students.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "'=A<b>&\"x,y \xC3\xA9") << "a formula sign is kept from the spreadsheet";
  EXPECT_EQ(rows[2][0], "'@SUM(A1)");
  const std::string html = k.output("class_report.html");
  EXPECT_NE(html.find("<td>=A&lt;b&gt;&amp;&quot;x,y \xC3\xA9</td>"), std::string::npos);
  EXPECT_EQ(html.find("<b>&"), std::string::npos);
}

TEST(ClassReport, EveryCsvFileReadsBackAsOneHeaderAndRowsOfItsWidth) {
  Class k;
  for (int i = 0; i < 12; ++i)
    k.student("s" + std::to_string(i), "Student, \"" + std::to_string(i) + "\"", 2700 - i, 4,
              right_for(1, 6 * i));
  ASSERT_EQ(k.run(), 0) << k.printed;
  for (const auto& [file, rows] : std::vector<std::pair<std::string, std::size_t>>{
           {"students.csv", 13}, {"topics.csv", 7}, {"items.csv", 76}}) {
    SCOPED_TRACE(file);
    const auto records = k.csv(file);
    ASSERT_EQ(records.size(), rows);
    for (const auto& r : records) EXPECT_EQ(r.size(), records[0].size());
  }
  EXPECT_EQ(k.csv("students.csv")[1][0], "Student, \"0\"");
}

// A class folder that students can write to: nothing they plant there makes the report write
// anywhere but its own files, read anything outside a student's folder, or send their bytes raw to
// the teacher's terminal.
TEST(ClassReportSharedFolder, AnOutputNameThatIsALinkIsRefusedAndNothingIsWritten) {
  Class k;
  const std::string robin = k.student("robin", "Robin", 2700, 4, right_for(1, 75));
  const std::string score = robin + "/se_orq.dat";
  const std::string before = k.folder.read("robin/se_orq.dat");
  fs::create_directories(k.folder.path() / "out");
  fs::create_symlink(score, k.folder.path() / "out/students.csv");
  EXPECT_EQ(k.run(), 1);
  EXPECT_NE(k.printed.find("out/students.csv: is a link; the report writes no file through a link"),
            std::string::npos)
      << k.printed;
  EXPECT_EQ(k.folder.read("robin/se_orq.dat"), before);
  EXPECT_TRUE(fs::is_symlink(k.folder.path() / "out/students.csv"));
  EXPECT_FALSE(fs::exists(k.folder.path() / "out/items.csv")) << "no output before the refusal";
  // Once the link is gone the same run writes the report; a file narrowed to its owner stays so.
  fs::remove(k.folder.path() / "out/students.csv");
  k.write(k.folder.path() / "out/items.csv", "old");
  fs::permissions(k.folder.path() / "out/items.csv",
                  fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(k.run(), 0) << k.printed;
  EXPECT_EQ(k.csv("students.csv").size(), 2u);
  EXPECT_EQ(k.csv("items.csv").size(), 76u);
  EXPECT_EQ(fs::status(k.folder.path() / "out/items.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(k.folder.path() / "out"))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"class_report.html", "distribution.csv", "items.csv",
                                            "responses.csv", "students.csv", "topics.csv",
                                            "tutorial.csv"}))
      << "no temporary file is left";
}

TEST(ClassReportSharedFolder, TheReportIsNeverWrittenIntoTheCourseOrAStudentFolder) {
  struct Case {
    const char* what;
    std::string out;  // under the scratch folder
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the course folder", "course", "would be written into the course folder"},
      {"inside the course folder", "course/report", "would be written into the course folder"},
      {"a student's folder", "robin", "would be written into the student folder"},
      {"inside a student's folder", "robin/r", "would be written into the student folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Class k;
    k.student("robin", "Robin", 2700, 4, right_for(1, 75));
    const auto listing = [&] {
      std::vector<std::string> all;
      for (const auto& e : fs::recursive_directory_iterator(k.folder.path()))
        all.push_back(e.path().string());
      std::sort(all.begin(), all.end());
      return all;
    };
    const std::vector<std::string> before = listing();
    EXPECT_EQ(k.run(c.out), 2);
    EXPECT_NE(k.errors.find(c.message), std::string::npos) << k.errors;
    EXPECT_EQ(listing(), before);
  }
}

TEST(ClassReportSharedFolder, ASecondRunIntoAReportFolderBesideTheStudentsSkipsIt) {
  Class k;
  k.student("robin", "Robin", 2700, 4, right_for(1, 75));
  ASSERT_EQ(k.run("report"), 0) << k.printed;
  // class/* now matches the report's folder too.
  k.students.push_back((k.folder.path() / "report").string());
  EXPECT_EQ(k.run("report"), 0) << k.printed;
  EXPECT_EQ(k.errors,
            "orq_class_report: " + k.students.back() + ": the report's own folder; skipped\n");
  EXPECT_EQ(parse_csv(k.folder.read("report/students.csv")).size(), 2u);
}

TEST(ClassReportSharedFolder, AScoreFileIsReadOnlyInsideTheStudentsFolder) {
  Class k;
  k.write(k.folder.path() / "teacher.txt",
          "Grades\n0001\n0002\nconfidential line four\n99\n" + right_for(1, 75));
  struct Case {
    const char* what;
    std::string target;   // of the link se_orq.dat; empty: a regular file
    const char* message;  // empty: read
  };
  const std::vector<Case> cases = {
      {"an absolute link out", (k.folder.path() / "teacher.txt").string(),
       "se_orq.dat a link that leads outside the folder; not read"},
      {"a relative link out", "../teacher.txt",
       "se_orq.dat a link that leads outside the folder; not read"},
      {"a link to a classmate's file", "../robin/se_orq.dat",
       "se_orq.dat a link that leads outside the folder; not read"},
      {"a dangling link", "nothing.dat", "se_orq.dat missing"},
      {"a link inside the folder", "saved/se_orq.dat", ""},
  };
  k.student("robin", "Robin", 2700, 4, right_for(1, 75));
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string dir = k.student("s" + std::to_string(i), "");
    fs::create_directories(dir + "/saved");
    Class::write(dir + "/saved/se_orq.dat",
                 small_course::score_file("Kim", 2700, 4, right_for(1, 5)));
    fs::create_symlink(cases[i].target, dir + "/se_orq.dat");
    folders.push_back(dir);
  }
  EXPECT_EQ(k.run(), 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string line = folders[i] + ": " + cases[i].message + "\n";
    if (*cases[i].message != '\0')
      EXPECT_NE(k.printed.find(line), std::string::npos) << k.printed;
    else
      EXPECT_EQ(k.printed.find(folders[i] + ":"), std::string::npos) << k.printed;
  }
  EXPECT_EQ(k.printed.find("confidential"), std::string::npos);
  EXPECT_EQ(k.output("students.csv").find("Grades"), std::string::npos);
  EXPECT_EQ(k.csv("students.csv").size(), 3u) << "Robin and the folder with its link inside";
}

// A folder named through a link that a classmate planted in the class folder could lead to any
// folder the teacher can read: such a link is followed only when it is the teacher's own or the
// class folder owner's, as the kernel follows links in folders others can write.
TEST(ClassReportSharedFolder, AFolderLinkOfAnotherUsersIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of other users can be made only as root";
  Class k;
  const fs::path secret = k.folder.path() / "teacher_only";
  fs::create_directories(secret);
  Class::write(secret / "se_orq.dat",
               small_course::score_file("Private", 2700, 4, right_for(1, 75)));
  const fs::path shared = k.folder.path() / "class";
  fs::create_directories(shared);
  struct Case {
    const char* what;
    uid_t link_owner, class_owner;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"a classmate's link", 4242, 0, false},
      {"the class folder owner's link", 4243, 4243, true},
      {"the teacher's own link", 0, 4243, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path link = shared / "student";
    fs::remove(link);
    fs::create_directory_symlink(secret, link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.class_owner, c.class_owner), 0);
    k.students = {link.string() + "/"};
    k.run();
    if (c.followed) {
      EXPECT_NE(k.output("students.csv").find("Private"), std::string::npos) << k.printed;
    } else {
      EXPECT_NE(k.printed.find(link.string() + "/: a link of user 4242's; not followed\n"),
                std::string::npos)
          << k.printed;
      EXPECT_EQ(k.output("students.csv").find("Private"), std::string::npos);
    }
  }
}

TEST(ClassReportSharedFolder, AStudentsBytesReachTheTerminalEscaped) {
  Class k;
  // A mode line that would retitle the window and clear the screen, in a folder whose name holds
  // an escape too.
  const std::string dir = k.student("s\x1b[2J", "");
  Class::write(dir + "/se_orq.dat",
               "Robin\n2700\n2700\n\x1b]2;owned\x07\x1b[2J\n99\n" + right_for(1, 75));
  EXPECT_EQ(k.run(), 0);
  EXPECT_EQ(k.printed.find('\x1b'), std::string::npos) << k.printed;
  EXPECT_EQ(k.printed.find('\x07'), std::string::npos);
  EXPECT_NE(k.printed.find("s\\x1b[2J: se_orq.dat: mode_status is \"\\x1b]2;owned\\x07\\x1b[2J\""),
            std::string::npos)
      << k.printed;
  // A usage error names the folder escaped too.
  std::ostringstream out, err;
  EXPECT_EQ(class_report::run_report({k.course.string(), dir, "-o", dir + "/r"}, out, err), 2);
  EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << err.str();
}

// The item table is read as Score & Analysis reads it: what follows the 150th entry (a line end,
// a note of the author's) is not an entry, and the table is used.
TEST(ClassReport, CharactersAfterTheItemTablesEntriesAreIgnored) {
  Class k(keys() + topics() + "\n\nbuilt by hand, checked twice\n" + std::string(300, 'x'));
  k.student("s", "Robin", 2700, 4, right_for(1, 75));
  ASSERT_EQ(k.run(), 0) << k.printed;
  EXPECT_EQ(k.printed.find("oe_orq.dat"), std::string::npos) << k.printed;
  EXPECT_EQ(k.csv("students.csv")[1][6], "75");
}

// Who took the test: only completed tests enter the figures unless tests in progress are asked
// for; a cleared file is never an attempt; Tutorial Mode's first tries are counted apart.
TEST(ClassReport, OnlyCompletedTestsAreCountedAndTutorialFirstTriesStandApart) {
  Class k;
  const std::string all = right_for(1, 75);
  k.student("a", "Ann", 1000, 4, all);
  k.student("b", "Ben", 1000, 4, right_for(1, 74, '9'));  // question 75 skipped
  k.student("fresh", "Cleo", 2700, 0, std::string(75, '0'));
  k.student("half", "Dan", 2000, 1, right_for(1, 10));
  // Tutorial first tries: 1 and 2 right, 3 wrong, the rest not tried yet.
  std::string tries = right_for(1, 2);
  tries[2] = static_cast<char>('1' + (keys()[2] - '1' + 1) % 4);
  k.student("tut", "Eve", 2700, 5, tries + std::string(10, '0'));
  ASSERT_EQ(k.run(), 0) << k.printed;

  const auto item = [&](const std::string& file, const std::string& q) {
    for (const auto& row : k.csv(file))
      if (row[0] == q) return row;
    ADD_FAILURE() << "no question " << q << " in " << file;
    return std::vector<std::string>{};
  };
  // Everyone who took the test had question 1 right: the cleared and the unfinished file do not
  // make it 50.0.
  EXPECT_EQ(item("items.csv", "1")[9], "100.0");
  EXPECT_EQ(item("items.csv", "1").back(), "completed tests");
  EXPECT_EQ(item("items.csv", "75")[9], "50.0");
  EXPECT_EQ(item("topics.csv", "Punctuation")[3], "26") << "13 questions x 2 attempts";
  const auto dist = k.csv("distribution.csv");
  EXPECT_EQ(joined(dist[75]), "74,1,50.0,completed tests");
  EXPECT_EQ(joined(dist[76]), "75,1,50.0,completed tests");
  EXPECT_NE(k.output("class_report.html").find("Median</th><td class=\"n\">74.5<"),
            std::string::npos)
      << "the mean of the middle two";

  // Every student is listed, with what they count in.
  std::vector<std::string> counted;
  for (const auto& row : k.csv("students.csv")) counted.push_back(row[0] + ":" + row.back());
  EXPECT_EQ(counted, (std::vector<std::string>{"name:counted", "Cleo:no", "Eve:tutorial", "Dan:no",
                                               "Ben:test", "Ann:test"}));
  // The tutorial's table: question 3 tried once, wrong; question 4 not tried.
  const auto tutorial = k.csv("tutorial.csv");
  ASSERT_EQ(tutorial.size(), 76u);
  EXPECT_EQ(joined(tutorial[1]).substr(0, 28), "1,Punctuation,B,1,1,100.0,0.");
  EXPECT_EQ(tutorial[3][3] + "," + tutorial[3][4] + "," + tutorial[3][5], "1,0,0.0");
  EXPECT_EQ(tutorial[4][3] + "," + tutorial[4][5], "0,-");
  EXPECT_EQ(tutorial[4].back(), "Tutorial Mode first tries");

  // Asked for, the test in progress counts too: Dan has 1..10 right and 75 unanswered.
  Class k2;
  k2.student("a", "Ann", 1000, 4, all);
  k2.student("half", "Dan", 2000, 1, right_for(1, 10));
  std::vector<std::string> args = {k2.course.string(),
                                   k2.students[0],
                                   k2.students[1],
                                   "-o",
                                   (k2.folder.path() / "out").string(),
                                   "--include-unfinished"};
  std::ostringstream out, err;
  ASSERT_EQ(class_report::run_report(args, out, err, "2026-05-04"), 0) << out.str() << err.str();
  EXPECT_EQ(parse_csv(k2.folder.read("out/items.csv"))[1].back(),
            "completed tests and tests in progress");
  const std::string page = k2.folder.read("out/class_report.html");
  EXPECT_NE(page.find("Made 2026-05-04."), std::string::npos);
  EXPECT_NE(page.find("count <b>completed tests and tests in progress</b>: 2 attempts"),
            std::string::npos);
}

// A folder that worked another course (its own copy of the item table differs) is not scored
// against this one's key.
TEST(ClassReport, AFolderOfAnotherCourseIsNotRead) {
  Class k;
  const std::string same = k.student("same", "Ann", 2700, 4, right_for(1, 75));
  Class::write(same + "/oe_orq.dat", analysis_items::item_file(keys() + topics() + "\n"));
  const std::string other = k.student("other", "Ben", 2700, 4, right_for(1, 75));
  std::string their_keys = keys();
  their_keys[9] = their_keys[9] == '1' ? '2' : '1';
  Class::write(other + "/oe_orq.dat", analysis_items::item_file(their_keys + topics() + "\n"));
  k.student("none", "Cleo", 2700, 4, right_for(1, 75));  // no copy: nothing to tell by
  EXPECT_EQ(k.run(), 1);
  EXPECT_NE(k.printed.find(other + ": oe_orq.dat differs from the course's: the folder worked "
                                   "another course\n"),
            std::string::npos)
      << k.printed;
  EXPECT_EQ(k.printed.find(k.students[0] + ":"), std::string::npos);
  EXPECT_EQ(k.csv("students.csv").size(), 3u);
}

// The test's figures against a second computation in the test, from the answers themselves, over
// a class of 23 generated students: Cronbach's alpha by its general formula (item and total
// variances), the upper and lower groups by sorting, the response means by averaging.
TEST(ClassReport, TheTestsFiguresAgreeWithASecondComputation) {
  Class k;
  const std::string key = keys();
  std::vector<std::string> answers;
  std::uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int i = 0; i < 23; ++i) {
    std::string a(75, '0');
    const unsigned ability = 20 + 3 * i;  // in hundredths of a chance of knowing
    for (int q = 0; q < 75; ++q) {
      const unsigned roll = next() % 100;
      a[q] = roll < ability        ? key[q]
             : roll < ability + 10 ? '9'
                                   : static_cast<char>('1' + next() % 4);
    }
    answers.push_back(a);
    k.student("s" + std::to_string(i), "S" + std::to_string(i), 2000, 4, a);
  }
  ASSERT_EQ(k.run(), 0) << k.printed;

  const int n = static_cast<int>(answers.size());
  std::vector<int> total(n);
  for (int i = 0; i < n; ++i)
    for (int q = 0; q < 75; ++q) total[i] += answers[i][q] == key[q];
  const auto fixed = [](double v, int places) {
    char t[32];
    std::snprintf(t, sizeof t, "%.*f", places, v);
    return std::string(t);
  };
  // The whole test, by the textbook formulas.
  double mean = 0;
  for (const int t : total) mean += t;
  mean /= n;
  double ss = 0;
  for (const int t : total) ss += (t - mean) * (t - mean);
  const double var_sample = ss / (n - 1);
  double item_var_sum = 0;
  for (int q = 0; q < 75; ++q) {
    double m = 0;
    for (int i = 0; i < n; ++i) m += answers[i][q] == key[q];
    m /= n;
    double v = 0;
    for (int i = 0; i < n; ++i)
      v += ((answers[i][q] == key[q]) - m) * ((answers[i][q] == key[q]) - m);
    item_var_sum += v / (n - 1);
  }
  const double alpha = 75.0 / 74.0 * (1 - item_var_sum / var_sample);
  std::vector<int> sorted = total;
  std::sort(sorted.begin(), sorted.end());
  class_report::ClassReport report;
  ASSERT_FALSE(class_report::load_course(report, k.course));
  for (const std::string& s : k.students) class_report::add_student(report, s);
  const class_report::TestFigures f = class_report::test_figures(report.tests);
  EXPECT_EQ(f.attempts, n);
  EXPECT_EQ(fixed(f.mean, 6), fixed(mean, 6));
  EXPECT_EQ(f.median, sorted[n / 2]);
  EXPECT_EQ(f.lowest, sorted.front());
  EXPECT_EQ(f.highest, sorted.back());
  ASSERT_TRUE(f.sd && f.alpha && f.sem);
  EXPECT_EQ(fixed(*f.sd, 6), fixed(std::sqrt(var_sample), 6));
  EXPECT_EQ(fixed(*f.alpha, 6), fixed(alpha, 6));
  EXPECT_EQ(fixed(*f.sem, 6), fixed(std::sqrt(var_sample) * std::sqrt(1 - alpha), 6));
  EXPECT_GT(*f.alpha, 0.5) << "abilities that spread make a consistent test";

  // Per question: the top and bottom 27 % (round(6.21) = 6 of 23) by sorting, ties at the edge
  // shared in proportion; the mean score of each response's choosers.
  const int g = 6;
  const auto group_right = [&](int q, bool upper) {
    const int edge = upper ? sorted[n - g] : sorted[g - 1];
    int inside = 0, at_edge = 0, right_inside = 0, right_at_edge = 0;
    for (int i = 0; i < n; ++i) {
      const bool right = answers[i][q] == key[q];
      if (total[i] == edge) {
        ++at_edge;
        right_at_edge += right;
      } else if (upper ? total[i] > edge : total[i] < edge) {
        ++inside;
        right_inside += right;
      }
    }
    return right_inside + static_cast<double>(right_at_edge) * (g - inside) / at_edge;
  };
  // Passage 1's bank letters its even questions F G H J; the other banks are missing.
  const auto letter = [](int q, int choice) {
    return "ABCDFGHJ"[choice + (q + 1 <= 15 && q % 2 == 1 ? 4 : 0)];
  };
  int checked = 0;
  for (const auto& row : k.csv("items.csv")) {
    if (row[0] == "question") continue;
    SCOPED_TRACE("question " + row[0]);
    const int q = std::stoi(row[0]) - 1;
    EXPECT_EQ(row[12], fixed((group_right(q, true) - group_right(q, false)) / g, 2));
    for (int r = 0; r < 6; ++r) {
      const char code =
          "12349"
          "0"[r];
      double sum = 0;
      int chose = 0;
      for (int i = 0; i < n; ++i)
        if (answers[i][q] == code) sum += total[i], ++chose;
      EXPECT_EQ(row[14 + r], chose == 0 ? "-" : fixed(sum / chose, 1));
      if (r < 4 && r != key[q] - '1') {
        double key_sum = 0;
        int key_chose = 0;
        for (int i = 0; i < n; ++i)
          if (answers[i][q] == key[q]) key_sum += total[i], ++key_chose;
        const bool stronger = chose > 0 && key_chose > 0 && sum / chose > key_sum / key_chose;
        const std::string flag =
            std::string("distractor ") + letter(q, r) + " draws stronger students";
        EXPECT_EQ(row[11].find(flag) != std::string::npos, stronger) << row[11];
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 75);

  // Who missed what: the letter each student chose, S and - for skipped and unanswered.
  const auto responses = k.csv("responses.csv");
  ASSERT_EQ(responses.size(), 24u);
  for (std::size_t row = 1; row < responses.size(); ++row) {
    const int i = std::stoi(responses[row][0].substr(1));
    for (int q = 0; q < 75; ++q) {
      const char c = answers[i][q];
      const std::string mark = c == '9' ? "S" : c == '0' ? "-" : std::string(1, letter(q, c - '1'));
      ASSERT_EQ(responses[row][5 + q], mark) << "student " << i << " question " << q + 1;
    }
  }
}

// A discrimination that shows as 0.00 is never negative; one below 0.15 is weak.
TEST(ClassReport, DiscriminationFlagsFollowTheFigureShown) {
  Class k(std::string(75, '1') + std::string(75, '1') + "\n");
  // Question 1 right with rest scores 0 and 74, wrong with 38, 0 and 74: r = -0.0049, shown as
  // 0.00.
  const auto file = [](bool first_right, int rest) {
    std::string a(75, '2');
    if (first_right) a[0] = '1';
    for (int q = 1; q <= rest; ++q) a[q] = '1';
    return a;
  };
  k.student("a", "A", 2700, 4, file(true, 0));
  k.student("b", "B", 2700, 4, file(true, 74));
  k.student("c", "C", 2700, 4, file(false, 38));
  k.student("d", "D", 2700, 4, file(false, 0));
  k.student("e", "E", 2700, 4, file(false, 74));
  ASSERT_EQ(k.run(), 0) << k.printed;
  for (const auto& row : k.csv("items.csv"))
    if (row[0] == "1") {
      EXPECT_EQ(row[10], "0.00");
      EXPECT_EQ(row[11], "weak discrimination");
    }
}

TEST(ClassReport, AnswersHelpAndVersionWithinEightyColumns) {
  std::ostringstream out, err;
  ASSERT_EQ(class_report::run_report({"--help"}, out, err), 0);
  std::istringstream help(out.str());
  int lines = 0;
  for (std::string line; std::getline(help, line); ++lines) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_GT(lines, 20);
  for (const char* option : {"-o OUT", "--title TEXT", "--include-unfinished", "--version"})
    EXPECT_NE(out.str().find(option), std::string::npos) << option;
  std::ostringstream version, err2;
  ASSERT_EQ(class_report::run_report({"--version"}, version, err2), 0);
  EXPECT_EQ(version.str().rfind("orq_class_report ", 0), 0u) << version.str();
  std::ostringstream out3, err3;
  EXPECT_EQ(class_report::run_report({"course", "s", "--title"}, out3, err3), 2);
  EXPECT_EQ(err3.str().rfind("orq_class_report: --title needs a value\nusage:", 0), 0u)
      << err3.str();
}

}  // namespace

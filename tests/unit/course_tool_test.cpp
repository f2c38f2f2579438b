// orq_course: building a small course from source, the bytes it writes, and the checker against a
// table of built courses with one fault each.
#include "tools/course_tool.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "course/course_files.h"
#include "course/score_file.h"
#include "platform/file_store.h"
#include "support.h"
#include "tools/rules.h"

namespace {

namespace fs = std::filesystem;
using course_tool::Problems;
using test_support::ScratchFolder;

// Reads the bytes with no line-end translation, so expectations can name exact offsets. A file
// that can't be opened gives an empty string instead of an error, so a missing file shows up as a
// failed comparison.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates the parent folders and replaces the whole file. The stream is a temporary that closes at
// the end of the statement, so a build or check on the next line sees all the bytes. It opens
// through a symbolic link, which is why the link tests remove a path before writing it again.
void write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The logo's source: colour (x + y) % 4 at every pixel.
std::string logo_pgm() {
  // The comment line makes the reader skip one inside the header; the picture size and the highest
  // colour value follow it.
  std::string pgm = "P2\n# test pattern\n320 200\n3\n";
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) pgm += std::to_string((x + y) % 4) + (x == 319 ? "\n" : " ");
  }
  return pgm;
}

// Writes 27 source lines: 5 up to the question's text, 8 for the choices, 12 for the explanations
// with a blank line after each, and 2 for the hint. The line numbers expected by the
// source-problem cases rest on this layout, so a line added here moves them.
std::string question_source(int k, int best, int topic) {
  std::string q = "=question " + std::to_string(k) + "\n=topic " + std::to_string(topic) +
                  "\n=best " + std::to_string(best) + "\n=text\nWhich choice is best?\n";
  for (int c = 1; c <= 4; ++c) q += "=choice\nchoice " + std::to_string(c) + "\n";
  for (int c = 1; c <= 4; ++c) q += "=explain\nWhy choice " + std::to_string(c) + ".\n\n";
  return q + "=hint\nLook again.\n";
}

// A small course source: five passages of 15 questions, the help texts and the logo.
void write_source(const fs::path& dir) {
  for (int p = 1; p <= 5; ++p) {
    std::string text =
        "# passage " + std::to_string(p) + "\n=title Passage " + std::to_string(p) + "\n=passage\n";
    // Marks @1} to @15}, one a line; the last five lines are unmarked.
    for (int i = 1; i <= 20; ++i)
      text += "Line " + std::to_string(i) + " of the " +
              (i <= 15 ? "@" + std::to_string(i) + "}{passage}.\n" : "passage.\n");
    text += "\n\n";  // trailing blank lines are dropped
    // Best answers and topics vary with both question and passage, so a value taken from the wrong
    // record tends to show. Question 1 of passage 4 gets best answer 5 % 4 + 1 = 2 and topic 5 % 6
    // + 1 = 6.
    for (int k = 1; k <= 15; ++k) text += question_source(k, (k + p) % 4 + 1, (k + p) % 6 + 1);
    write(dir / ("passage" + std::to_string(p) + ".txt"), text);
  }
  for (const char* name : {"menu1", "orq_e", "orq_ex", "orq_et", "orq_es"})
    write(dir / "help" / (std::string(name) + ".txt"),
          "=section 0\nAbout " + std::string(name) + "\n\n=section 1\nThe keys\n@F1} help\n");
  write(dir / "help" / "intro.txt",
        "=section 0\nPage one\n=section 1\nPage two\n=section 2\nPage three\n");
  write(dir / "logo.pgm", logo_pgm());
}

// Gives each test its own scratch folder holding a source and the course built from it, so a test
// can edit either one freely. The folder member must stay first: the two paths are initialised
// from it, in declaration order.
struct Course : ::testing::Test {
  ScratchFolder folder;
  fs::path source = folder.path() / "src";
  fs::path built = folder.path() / "course";
  void SetUp() override {
    write_source(source);
    // A problem in the unedited source is a failure of its own here, before any test draws
    // conclusions from an edited copy.
    const Problems problems = course_tool::build_course(source, built);
    for (const auto& p : problems) ADD_FAILURE() << course_tool::format_problem(p);
  }
};

TEST_F(Course, BuildsTheCourseFilesTheProgramsRead) {
  // The passage file's first line starts with its line count, 20, without the two blank lines that
  // end the passage in the source.
  EXPECT_EQ(read(built / "orqv01.p1").substr(0, 3), "20 ");
  // The offset counts from the start of the file, so the three characters of the count are among
  // the 30 in front of the title.
  EXPECT_EQ(read(built / "orqv01.p1").find("Passage 1\nLine 1 of the @1}{passage}.\n"),
            30u);  // centred
  // A mark carries the test's question number: record 7 of passage 3 is question 37.
  EXPECT_NE(read(built / "orqv03.p1").find("\nLine 1 of the @31}{passage}.\nLine 2 of the @32}"),
            std::string::npos);
  // Mark 15 of passage 3 becomes 30 + 15 = 45. The next line has no mark and must come through
  // unchanged.
  EXPECT_NE(
      read(built / "orqv03.p1").find("\nLine 15 of the @45}{passage}.\nLine 16 of the passage.\n"),
      std::string::npos);
  // Section 0 is line 2 (its trailing blank line dropped), section 1 lines 3-4.
  EXPECT_EQ(
      read(built / "orq_e.hlp"),
      "  2  3  0  0  0  0  0  0  0  2  4  0  0  0  0  0  0  0\nAbout orq_e\nThe keys\n@F1} help\n");
  // An empty name line, two equal time lines, the status line and one more number line come before
  // 75 answer codes, one for each of the 5 x 15 questions. No line end follows the codes; the
  // checker reports one as a fault.
  EXPECT_EQ(read(built / "se_orq.dat"), "\n2700\n2700\n0\n99\n" + std::string(75, '0'));

  test_support::Screen screen;  // the loaders read the clock
  // Every bank loads with question starts that reach each record's header in turn.
  fs::current_path(built);
  // One bank object serves all five reads, so data left over from the passage before would show up
  // in the header checks below.
  course::QuestionBank bank;
  std::string keys, topics, letter_sets;
  std::vector<int> numbers, expected_numbers;
  for (int p = 1; p <= 5; ++p) {
    course::read_question_bank(bank, course::bank_file_names[p]);
    for (int k = 0; k < 15; ++k) {
      const course::QuestionHeader h = course::read_header(bank, course::question_start[k]);
      numbers.push_back(h.question_number);
      // Question numbers run through the whole course instead of restarting: passage 2 begins at
      // 16 and passage 5 ends at 75.
      expected_numbers.push_back(static_cast<int>(expected_numbers.size()) + 1);
      EXPECT_EQ(h.passage_number, p);
      letter_sets += static_cast<char>('0' + h.letter_set);
      // One line of question text plus four choices. Rows count from 0 within that text, so the
      // question itself is row 0 and the choices are rows 1 to 4.
      EXPECT_EQ(h.text_lines, 5);
      EXPECT_EQ(h.choice_row, (std::array<int, 4>{1, 2, 3, 4}));
      EXPECT_EQ(h.choice_expl_lines,
                (std::array<int, 4>{1, 1, 1, 1}));  // the blank line is dropped
      // Skips the record's header line and the one line of question text to reach the first
      // choice.
      const char* first_choice = course::line_at(bank, course::question_start[k] + 2);
      EXPECT_STREQ(first_choice, h.letter_set == 0 ? "A. choice 1\n" : "F. choice 1\n");
      // Gathers answers and topics from the loaded banks in question order, so that the item table
      // can be compared with what the programs would read, not with the source.
      keys += static_cast<char>('0' + h.best_answer);
      topics += static_cast<char>('0' + h.topic_code);
    }
  }
  EXPECT_EQ(numbers, expected_numbers);
  // Odd question numbers A B C D, even ones F G H J.
  EXPECT_EQ(letter_sets,
            "010101010101010"
            "101010101010101"
            "010101010101010"
            "101010101010101"
            "010101010101010");
  // After the title line come 75 answers and then 75 topics in one run of digits, so the topic of
  // a question stands 75 characters after its answer.
  EXPECT_EQ(read(built / "oe_orq.dat"), "ORQ ENGLISH ITEMS\n" + keys + topics + "\n");

  // The picture: pixel (x, y) has colour (x + y) % 4; even rows from offset 0, odd ones from 8192.
  const std::string pic = read(built / "orqlogo.pic");
  // Two halves of 8192 bytes. A row takes 320 / 4 = 80 bytes at two bits a pixel, leftmost pixel
  // in the highest bits, so 100 rows fill 8000 bytes of each half.
  ASSERT_EQ(pic.size(), 16384u);
  EXPECT_EQ(static_cast<unsigned char>(pic[0]), 0b00011011);     // row 0: colours 0 1 2 3
  EXPECT_EQ(static_cast<unsigned char>(pic[8192]), 0b01101100);  // row 1: 1 2 3 0
  EXPECT_EQ(static_cast<unsigned char>(pic[80]), 0b10110001);    // row 2: 2 3 0 1
  // Row 199 is the hundredth odd row, index 99 of the second half, and byte 79 is its last. Its
  // first pixel has colour (316 + 199) % 4 = 3.
  EXPECT_EQ(static_cast<unsigned char>(pic[8192 + 99 * 80 + 79]),
            0b11000110);  // row 199, x 316: 3 0 1 2
  // The bytes between the last even row, ending at 8000, and the odd rows at 8192 belong to no
  // pixel and must be zero.
  EXPECT_EQ(pic.substr(8000, 192), std::string(192, '\0'));
}

TEST_F(Course, SameSourceSameBytes) {
  // A second output folder makes sure that neither the folder's name nor files already present
  // affect the bytes.
  const fs::path again = folder.path() / "again";
  EXPECT_TRUE(course_tool::build_course(source, again).empty());
  // A file that the second build left out reads as empty and so fails the comparison.
  for (const auto& entry : fs::directory_iterator(built))
    EXPECT_EQ(read(entry.path()), read(again / entry.path().filename())) << entry.path().filename();
}

TEST_F(Course, ReportsSourceProblemsWhereTheAuthorWroteThem) {
  struct Case {
    const char* what;
    const char* file;
    // Takes the file's text and returns the broken version; the copy on disk is written by the
    // loop below.
    std::function<std::string(std::string)> edit;
    std::string expected;  // "file:line: message" begins with this, after the source folder
  };
  // Changes the first match only, which for a question's text means question 1. The text must be
  // present: otherwise find gives npos and replace throws, so a case that no longer matches the
  // source fails instead of passing unedited. The inner lambda copies both strings, as it outlives
  // this call.
  auto replace = [](std::string from, std::string to) {
    return [=](std::string s) { return s.replace(s.find(from), from.size(), to); };
  };
  const std::vector<Case> cases = {
      {"unknown directive", "passage1.txt", replace("=best", "=bestt"),
       "passage1.txt:28: unknown directive =bestt"},
      {"question out of order", "passage2.txt", replace("=question 2\n", "=question 3\n"),
       "passage2.txt:53: expected =question 2"},
      {"43 columns, not the last line", "passage1.txt",
       replace("Why choice 2.\n\n", std::string(43, 'w') + "\nmore\n"),
       "passage1.txt:43: line fills the 43 columns of the explanation window"},
      {"wide explanation", "passage1.txt", replace("Why choice 2.", std::string(44, 'w')),
       "passage1.txt:43: line is 44 columns wide"},
      {"too many text lines", "passage3.txt", replace("=text\n", "=text\n1\n2\n3\n4\n5\n6\n7\n"),
       "passage3.txt:26: question 1 takes 12 lines"},
      {"missing best", "passage4.txt", replace("=best 2\n", ""),
       "passage4.txt:26: question 1 has no =best"},
      {"topic out of range", "passage4.txt", replace("=topic 6", "=topic 7"),
       "passage4.txt:27: =topic takes"},
      {"a mark past the passage's questions", "passage2.txt", replace("@9}", "@16}"),
       "passage2.txt:12: the mark @16} names no question"},
      {"a line that the mark's number widens", "passage2.txt",
       replace("Line 9 of the @9}{passage}.", "Line 9 of the @9}{passage}" + std::string(44, '.')),
       "passage2.txt:12: line is 71 characters, markup and question numbers included"},
      {"a tab", "passage5.txt", replace("Look again.", "Look\tagain."),
       "passage5.txt:52: not plain ASCII"},
      {"passage 1 stops early", "passage1.txt",
       [](std::string s) { return s.substr(0, s.find("=question 15")); },
       "passage1.txt: has 14 questions"},
      {"wide help line", "help/orq_e.txt", replace("The keys", std::string(73, 'k')),
       "help/orq_e.txt:5: line is 73 characters; at most 72"},
      {"missing logo", "logo.pgm", [](std::string) { return std::string("P2\n10 10\n3\n"); },
       "logo.pgm:1: the picture is 10 x 10"},
  };
  for (const Case& c : cases) {
    // Starts from a new copy for each case, so that faults don't add up.
    const fs::path broken = folder.path() / "broken";
    fs::remove_all(broken);
    // The copy must be recursive because the help texts sit in a subfolder.
    fs::copy(source, broken, fs::copy_options::recursive);
    write(broken / c.file, c.edit(read(broken / c.file)));
    const Problems problems = course_tool::build_course(broken, folder.path() / "out");
    // One edit may cause further problems, so the expected one need only be among them; the full
    // list is kept for the failure message.
    bool found = false;
    std::string all;
    for (const auto& p : problems) {
      const std::string line = course_tool::format_problem(p);
      all += line + "\n";
      // Tests for a prefix: the position argument 0 allows a match only at the start. The expected
      // text may therefore stop before the end of the message.
      if (line.rfind((broken / c.expected).string(), 0) == 0) found = true;
    }
    EXPECT_TRUE(found) << c.what << ": expected " << c.expected << "\n got:\n" << all;
  }
  // All the cases share this output path, so a single check after the loop covers each of them.
  EXPECT_FALSE(fs::exists(folder.path() / "out"));  // nothing is written from a broken source
}

TEST_F(Course, BuildsTheLongestBlocksThatTheProgramsShowWhole) {
  // Question 1 of passage 1: best answer 3. A 20-line hint fills Tutorial Mode's hint window; a
  // wrong choice's 18 lines, the best answer's one and two headings fill Explanation Mode's 21
  // rows.
  const auto lines = [](int n, const std::string& what) {
    std::string b;
    for (int i = 1; i <= n; ++i) b += what + " " + std::to_string(i) + "\n";
    return b;
  };
  // Replaces two one-line blocks of question 1. The lengths 14 and 12 are those of the searched
  // texts with their line ends, and each generated line brings its own.
  const auto with_blocks = [&](int explanation_lines) {
    std::string text = read(source / "passage1.txt");
    text.replace(text.find("Why choice 2.\n"), 14, lines(explanation_lines, "why"));
    text.replace(text.find("Look again.\n"), 12, lines(20, "hint"));
    write(source / "passage1.txt", text);
  };
  // 18 lines for the wrong choice, 1 for the best answer and 2 headings make exactly 21 rows, so
  // the build must report nothing.
  with_blocks(18);
  for (const auto& p : course_tool::build_course(source, folder.path() / "long"))
    ADD_FAILURE() << course_tool::format_problem(p);

  // Restores the short blocks first. Without this the searched texts would be gone from question
  // 1, and the second edit would land in question 2.
  write_source(source);
  with_blocks(19);
  const Problems problems = course_tool::build_course(source, folder.path() / "longer");
  // Stops the test here on an empty list, because the next check indexes the first problem.
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].message.find("take more than 21 rows"), std::string::npos)
      << problems[0].message;
}

// Edits of a built course, each breaking one thing the programs rely on.
struct Fault {
  const char* what;
  const char* file;
  std::function<std::string(std::string)> edit;  // the file's new bytes; "\x01" removes it
  // Counted from 1; 0 stands for a problem of the file as a whole, such as a missing file or a
  // wrong size.
  int line;
  std::string message;  // a part of the problem's message
};

std::string set_field(std::string text, int line, int column, int value) {
  std::size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  char field[8];
  std::snprintf(field, sizeof field, "%3d", value);
  return text.replace(at + column, 3, field);
}
// Replaces the text between two line ends and keeps the line end itself, so later lines keep their
// numbers. On a last line without an end, it replaces everything up to the end of the file.
std::string replace_line(std::string text, int line, const std::string& with) {
  std::size_t at = 0;
  for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
  return text.replace(at, text.find('\n', at) - at, with);
}

TEST_F(Course, CheckFindsEachFault) {
  // The unedited course must pass first, so that a problem found below can be put down to the
  // edit.
  EXPECT_TRUE(course_tool::check_course(built).empty());
  // Bank lines: 1 length line, 2 spare, record 1 from 3 (header), 4-8 text, 9-12 explanations,
  // 13 hint; record 2 from 14.
  auto field = [](int line, int column, int value) {
    return [=](std::string s) { return set_field(s, line, column, value); };
  };
  auto line = [](int n, std::string with) {
    return [=](std::string s) { return replace_line(s, n, with); };
  };
  // Changes both time lines alike; otherwise the difference between them would be a fault too and
  // blur what the case is about.
  auto both_times = [](std::string t) {
    return [=](std::string s) { return replace_line(replace_line(s, 2, t), 3, t); };
  };
  // Help index lines hold nine first lines and then nine last lines, so column 27 is the last line
  // of section 0. Setting it to 21 makes the section 20 lines tall, one more than menu1.hlp's
  // window shows, and the 17 added line ends bring the file to 21 lines so that the index stays
  // within it. In the item table, offset 18 is the first answer and 18 + 75 + 5 = 98 the topic of
  // question 6.
  const std::vector<Fault> faults = {
      {"missing file", "orqv03.p1", [](std::string) { return std::string("\x01"); }, 0, "missing"},
      {"bank line too long", "orqv01.dat", line(5, "A. " + std::string(71, 'x')), 5, "holds 73"},
      {"length line against records", "orqv01.dat", field(1, 3, 12), 1, "gives record 1 12 lines"},
      {"passage 1 ends early", "orqv01.dat", field(1, 42, 0), 1, "only passage 5 may end early"},
      {"a left-aligned length", "orqv01.dat",
       [](std::string s) {
         // Keeps the number but moves it to the left of its field: the conversion drops the
         // leading blanks, and a blank is added behind.
         return s.replace(3, 3, std::to_string(std::stoi(s.substr(3, 3))) + " ");
       },
       1, "not 15 right-aligned three-column number fields"},
      {"question number", "orqv02.dat", field(3, 18, 15), 3,
       "question_number is 15; record 1 of passage 2"},
      {"best answer", "orqv01.dat", field(3, 21, 5), 3, "best_answer is 5"},
      {"topic", "orqv01.dat", field(3, 42, 7), 3, "topic_code is 7"},
      {"letter set", "orqv01.dat", field(3, 39, 2), 3, "letter_set is 2"},
      {"passage number", "orqv01.dat", field(3, 36, 2), 3, "passage_number is 2"},
      {"choice rows out of order", "orqv01.dat", field(3, 30, 1), 3,
       "choice_row of choice 3 is not below"},
      {"choice row outside the text", "orqv01.dat", field(3, 33, 5), 3,
       "not a line of the question text"},
      {"text lines", "orqv01.dat", field(3, 0, 12), 3, "text_lines is 12"},
      {"tutorial block", "orqv01.dat", field(3, 15, 21), 3, "hint_lines is 21"},
      {"explanation window height", "orqv01.dat",
       [](std::string s) { return set_field(set_field(s, 3, 3, 11), 3, 9, 10); }, 3,
       "Explanation Mode's window shows 21"},
      {"explanation with a skipped choice too tall", "orqv01.dat", field(3, 9, 20), 3,
       "a skipped choice take 23 rows"},
      {"a choice block of 0 lines", "orqv01.dat", field(3, 6, 0), 3,
       "choice_expl_lines of choice 2 is 0"},
      {"explanation too wide", "orqv01.dat", line(9, std::string(44, 'w')), 9, "44 columns wide"},
      {"explanation line end lost", "orqv01.dat", line(9, std::string(43, 'w')), 9,
       "line end is lost"},
      {"markup left open", "orqv01.dat", line(10, "{open"), 10, "markup is left open"},
      {"control character", "orqv04.p1", line(3, std::string("a\x02z")), 3,
       "control character 0x02"},
      {"passage count past the kept lines", "orqv01.p1", line(1, "79 Title"), 1,
       "only 79 are kept"},
      {"passage count of 20 digits", "orqv01.p1", line(1, "99999999999999999999 Title"), 1,
       "only 79 are kept"},
      {"passage count against the lines", "orqv01.p1", line(1, "25 Title"), 1, "the file has 20"},
      {"passage line too long", "orqv02.p1", line(2, std::string(71, 'p')), 2, "holds 70"},
      {"help index past the loaded lines", "orq_ex.hlp", field(1, 30, 50), 1, "4 lines are loaded"},
      {"help section too tall", "menu1.hlp",
       [](std::string s) { return set_field(s, 1, 27, 21) + std::string(17, '\n'); }, 2,
       "shows 19"},
      {"help line too wide", "orq_es.hlp", line(2, std::string(76, 'h')), 2, "76 columns wide"},
      {"help line of window width", "menu1.hlp", line(3, std::string(65, 'h')), 3,
       "line end is lost"},
      {"help section missing", "orq_et.hlp",
       [](std::string s) { return set_field(set_field(s, 1, 3, 0), 1, 30, 0); }, 1, "no section 1"},
      {"item table key", "oe_orq.dat",
       [](std::string s) { return s.replace(18, 1, s[18] == '1' ? "2" : "1"); }, 2,
       "the best answer of question 1"},
      {"item table topic", "oe_orq.dat", [](std::string s) { return s.replace(18 + 80, 1, "0"); },
       2, "the topic of question 6"},
      {"item table stray line end", "oe_orq.dat",
       [](std::string s) { return s.insert(18 + 10, "\n"); }, 2, "a line end stands as entry 11"},
      {"item table short", "oe_orq.dat", [](std::string s) { return s.substr(0, 100); }, 2,
       "the table is 150 digits"},
      {"picture size", "orqlogo.pic", [](std::string s) { return s.substr(1); }, 0,
       "exactly 16384"},
      {"score status", "se_orq.dat", line(4, "3"), 4, "mode_status is \"3\""},
      {"score time lines", "se_orq.dat", line(3, "2699"), 3, "line 3 differs"},
      {"score time above the clock", "se_orq.dat", both_times("6000"), 2,
       "programs read it as 5999"},
      {"score time of 20 digits", "se_orq.dat", both_times("99999999999999999999"), 3,
       "programs read it as 5999"},
      {"score time below 0", "se_orq.dat", both_times("-001"), 2, "below 0"},
      {"score answers", "se_orq.dat", [](std::string s) { return s.substr(0, s.size() - 1); }, 6,
       "74 answer codes"},
      {"score file cut short", "se_orq.dat", [](std::string s) { return s.substr(0, 12); }, 0,
       "a name line, four number lines"},
      {"score final line end", "se_orq.dat", [](std::string s) { return s + "\n"; }, 6,
       "a line end after the answers"},
      {"score code 5", "se_orq.dat", [](std::string s) { return s.replace(s.size() - 1, 1, "5"); },
       6, "answer 75 is not a code 0-4 or 9"},
      {"score name", "se_orq.dat", [](std::string s) { return std::string(23, 'n') + s; }, 1,
       "at most 22"},
  };
  // Each fault is applied to a new copy of the built course, and the checker runs over the whole
  // folder as it would for a user.
  for (const Fault& f : faults) {
    const fs::path broken = folder.path() / "broken";
    fs::remove_all(broken);
    fs::copy(built, broken);
    const std::string edited = f.edit(read(broken / f.file));
    // The marker must be tested before writing, or it would become the file's contents and the
    // missing-file case would test something else.
    if (edited == "\x01")
      fs::remove(broken / f.file);
    else
      write(broken / f.file, edited);
    const Problems problems = course_tool::check_course(broken);
    bool found = false;
    std::string all;
    for (const auto& p : problems) {
      all += course_tool::format_problem(p) + "\n";
      // File, line and message part must all match in the same problem; a right message at the
      // wrong line doesn't count.
      if (p.file == (broken / f.file).string() && p.line == f.line &&
          p.message.find(f.message) != std::string::npos)
        found = true;
    }
    EXPECT_TRUE(found) << f.what << ": expected " << f.file << ":" << f.line << ": ..." << f.message
                       << "\n got:\n"
                       << all;
  }
}

TEST_F(Course, CheckReadsThePictureAsBytesAndABankTooShortAlone) {
  // Bytes that a text-mode read would change: a CR LF pair and the DOS end-of-file mark.
  std::string pic = read(built / "orqlogo.pic");
  // Puts three bytes in place of three, so the picture keeps its size of 16384 and only a reader
  // that alters bytes could complain.
  pic.replace(100, 3, "\r\n\x1a");
  write(built / "orqlogo.pic", pic);
  for (const auto& p : course_tool::check_course(built))
    ADD_FAILURE() << course_tool::format_problem(p);

  // Without the bank's questions the item table cannot be compared: only the bank is named.
  write(built / "orqv02.dat", " 11\nspare\n");
  // The folder still holds the edited picture, which passes, so the shortened bank is the one
  // fault present.
  const Problems problems = course_tool::check_course(built);
  // Exactly one problem: mismatches in the item table that merely follow from the unreadable bank
  // must not be listed as well.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, (built / "orqv02.dat").string());
  EXPECT_NE(problems[0].message.find("a bank holds a length line"), std::string::npos);
}

TEST_F(Course, CheckTakesDosLineEndsAndAScoreFileFromEveryWriter) {
  for (const char* name : {"orqv01.dat", "orqv01.p1", "orq_e.hlp", "oe_orq.dat"}) {
    std::string text = read(built / name), dos;
    // Writes CR LF for each LF, in one file of each line-based kind: bank, passage, help and item
    // table. They stay converted for the checks in the loop below.
    for (char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write(built / name, dos);
  }
  // The name has 22 letters, the longest the checker accepts; the score name fault uses 23.
  course::ScoreRecord r = course::cleared_record("abcdefghijklmnopqrstuv");
  // 9 is the one accepted code outside 0 to 4, so filling all the answers with it tests that
  // exception.
  r.answers.fill(9);
  // The two formats written by the programs are checked here. The kClear format is what a fresh
  // build writes, so the check of an unedited course covers it.
  for (course::ScoreWriter w : {course::ScoreWriter::kTestMode, course::ScoreWriter::kTutorial}) {
    write(built / "se_orq.dat", course::format_scores(r, w));
    const Problems problems = course_tool::check_course(built);
    for (const auto& p : problems) ADD_FAILURE() << course_tool::format_problem(p);
  }
}

TEST(CourseTool, TakesEachHelpFilesLimitsFromItsProgramsTableAndWindow) {
  // Lines loaded, rows and columns inside the window: a program whose window changes changes these.
  std::string rules;
  // Puts the table into one string, so a failure shows it whole and a changed order of the files
  // is noticed too.
  for (const course_tool::HelpFileRule& r : course_tool::help_file_rules)
    rules += std::string(r.name) + " " + std::to_string(r.capacity) + " " + std::to_string(r.rows) +
             "x" + std::to_string(r.columns) + (r.pages ? " pages" : "") + "\n";
  EXPECT_EQ(rules,
            "menu1.hlp 74 19x65\n"
            "orq_e.hlp 49 20x72\n"
            "orq_ex.hlp 49 20x72\n"
            "orq_et.hlp 49 20x72\n"
            "orq_es.hlp 49 21x75\n"
            "intro.hlp 74 19x65 pages\n");
  // These limits stand as plain numbers in the cases above, such as 44 columns, 12 text lines or a
  // 21-line hint. A change here means changing those cases as well.
  EXPECT_EQ(course_tool::kBlockColumns, 43);
  EXPECT_EQ(course_tool::kTutorialBlockLines, 20);
  EXPECT_EQ(course_tool::kExplanationRows, 21);
  EXPECT_EQ(course_tool::kTextLines, 11);
}

TEST(CourseTool, PrintsOneLinePerProblemAndExitsByTheResult) {
  ScratchFolder folder;
  std::ostringstream out, err;
  // Status 2 means a wrong command line and 1 a course with problems. Both calls share the output
  // streams, so the check of the first output line below also fails if the usage message goes to
  // the normal output.
  EXPECT_EQ(course_tool::run_tool({"check"}, out, err), 2);
  EXPECT_NE(err.str().find("usage: orq_course check DIR"), std::string::npos);
  EXPECT_EQ(course_tool::run_tool({"check", "nowhere"}, out, err), 1);
  std::istringstream lines(out.str());
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, "nowhere/orqv01.dat: missing");
  // Starts at 1 because the first line has already been taken from the stream.
  int count = 1;
  for (std::string l; std::getline(lines, l);) ++count;
  // Five banks, five passages, six help files, and the item table, picture and score file make 19
  // lines.
  EXPECT_EQ(count, 5 + 5 + 6 + 3);  // every course file is missing
}

}  // namespace

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};
// Uses new streams for each run, so the output of one run can't satisfy a check on another.
ToolRun run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = course_tool::run_tool(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(CourseTool, AnswersHelpAndVersionAndRefusesAWrongCommandLine) {
  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("orq_course build [--fresh-score] SRC OUT"), std::string::npos);
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  std::istringstream help_lines(help.out);
  for (std::string line; std::getline(help_lines, line);)
    EXPECT_LE(line.size(), 80u) << "wider than a terminal: " << line;
  const ToolRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("orq_course ", 0), 0u) << version.out;
  // Asks only for some digit, so the test needn't change with each new version.
  EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;

  // The less obvious ones: --fresh-score is an option of build and is refused for check, and
  // --help takes no further argument.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"frob"},
      {"check"},
      {"check", "a", "b"},
      {"check", "--fresh-score", "a"},
      {"build", "a"},
      {"build", "--bogus", "a", "b"},
      {"--help", "check"},
  };
  for (const auto& args : wrong) {
    const ToolRun r = run(args);
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.err.find("usage: orq_course check DIR"), std::string::npos) << line;
    // The usage text must go to the error stream alone, so that a script reading the normal output
    // gets nothing from a refused call.
    EXPECT_EQ(r.out, "") << line;
  }
}

TEST_F(Course, BuildKeepsTheStudentsScoreFileUnlessAskedForAFreshOne) {
  course::ScoreRecord r = course::cleared_record("Robin Marsh");
  // Answers and time differ from those of a cleared record, so a file that was reset can't be
  // mistaken for one that was kept.
  r.answers.fill(3);
  r.time_left = 1234;
  const std::string answered = course::format_scores(r, course::ScoreWriter::kTestMode);
  write(built / "se_orq.dat", answered);

  const ToolRun kept = run({"build", source.string(), built.string()});
  EXPECT_EQ(kept.status, 0) << kept.out;
  EXPECT_EQ(read(built / "se_orq.dat"), answered);
  EXPECT_NE(kept.out.find("se_orq.dat: kept"), std::string::npos) << kept.out;

  // Runs on the same folder, with the answered file still in place, so the option has to replace
  // an existing file.
  const ToolRun fresh = run({"build", "--fresh-score", source.string(), built.string()});
  EXPECT_EQ(fresh.status, 0) << fresh.out;
  EXPECT_EQ(read(built / "se_orq.dat"),
            course::format_scores(course::cleared_record(""), course::ScoreWriter::kClear));
}

TEST_F(Course, BuildWritesNothingThroughALink) {
  const fs::path outside = folder.path() / "outside.txt";
  write(outside, "not course data");
  // Text that no build would produce, so any write to this second passage file would show at the
  // end of the test.
  write(built / "orqv02.p1", "the old passage\n");
  // The link can be created only once the built file is out of its way.
  fs::remove(built / "orqv01.p1");
  fs::create_symlink(outside, built / "orqv01.p1");

  const ToolRun r = run({"build", "--fresh-score", source.string(), built.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find((built / "orqv01.p1").string() + ": is a link"), std::string::npos) << r.out;
  EXPECT_EQ(read(outside), "not course data");
  // The refused build must leave the link as it found it, neither removing nor replacing it.
  EXPECT_TRUE(fs::is_symlink(built / "orqv01.p1"));
  EXPECT_EQ(read(built / "orqv02.p1"), "the old passage\n");  // a refused build writes no file
}

// A link planted in the output folder while the build runs: the open of each temporary file is
// the moment, as a program of another user could pick it.
std::string planted_link, planted_at;
// Set once the link has been created, so later opens leave it alone and the test can tell that the
// moment was reached. These variables are at namespace scope because the replacement open function
// captures nothing.
bool planted = false;

TEST_F(Course, ALinkThatTurnsUpDuringTheBuildIsNeverWrittenThrough) {
  const fs::path outside = folder.path() / "outside.txt";
  struct Case {
    const char* what;
    std::string when;  // the temporary file whose creation plants the link
    bool written;      // whether the file is still built (the rename replaces the link itself)
  };
  // The paths end in a dot, so they match a temporary file, whose name continues after it, and not
  // the course file itself. In the first case the link appears while an earlier file is being
  // saved, in the second when the passage's own temporary file is created.
  const std::vector<Case> cases = {
      {"before the file's turn", (built / "oe_orq.dat.").string(), false},
      {"while the file itself is saved", (built / "orqv05.p1.").string(), true},
  };
  // Must be read before the loop replaces the file; it is what a completed build should put back.
  const std::string passage = read(built / "orqv05.p1");
  for (const Case& c : cases) {
    write(outside, "not course data");
    // The first case leaves a link at this path. Writing without removing it would go through the
    // link and change the outside file in the test's own setup.
    fs::remove(built / "orqv05.p1");
    write(built / "orqv05.p1", "the old passage\n");
    planted_link = (built / "orqv05.p1").string();
    planted_at = c.when;
    planted = false;
    platform::file_calls.open = [](const char* path, int flags, mode_t mode) {
      // Acts only on an open that may create a file, and only on the first one whose path has the
      // wanted start.
      if ((flags & O_CREAT) != 0 && !planted && std::string(path).starts_with(planted_at)) {
        planted = true;
        fs::remove(planted_link);
        // A relative target is resolved from the link's own folder, so this leads from the output
        // folder up to the outside file.
        fs::create_symlink("../outside.txt", planted_link);
      }
      // Passes the call on unchanged, so the build itself works on real files.
      return ::open(path, flags, mode);
    };
    const ToolRun r = run({"build", source.string(), built.string()});
    platform::reset_file_calls();
    // If the open never came, the link was never there and the checks below would prove nothing.
    EXPECT_TRUE(planted) << c.what;
    EXPECT_EQ(read(outside), "not course data") << c.what;
    if (c.written) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.out;
      // The rename puts a regular file where the link stood, so the new passage is in the output
      // folder and the outside file is untouched.
      EXPECT_FALSE(fs::is_symlink(built / "orqv05.p1")) << c.what;
      EXPECT_EQ(read(built / "orqv05.p1"), passage) << c.what;
    } else {
      // A link found at the file's turn makes the build fail, and the message must name that file.
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_NE(r.out.find((built / "orqv05.p1").string() + ": cannot be written"),
                std::string::npos)
          << c.what << ": " << r.out;
      EXPECT_TRUE(fs::is_symlink(built / "orqv05.p1")) << c.what;
    }
  }
}

// The build as run by the course's author: an unprivileged user (nobody, when the tests run as
// root) who owns the output folder. Returns the tool's exit status.
int as_author(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: groups first, then the group id, then the user id, because a process that
    // has given up root may no longer change its groups. Status 120 tells a failed change of user
    // from the tool's own results.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
         ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(120);
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes output buffers copied from the parent. The tool's messages stay in the child; only
    // the status comes back.
    std::ostringstream out, err;
    ::_exit(course_tool::run_tool(args, out, err));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and gives -1, which no expected result equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Course, ARebuildReplacesTheAuthorsReadOnlyFiles) {
  const std::string answered = [] {
    course::ScoreRecord r = course::cleared_record("Robin Marsh");
    r.answers.fill(3);
    return course::format_scores(r, course::ScoreWriter::kTestMode);
  }();
  write(built / "se_orq.dat", answered);
  // The author's folder, every course file in it made read-only; the source readable to all.
  for (const auto& e : fs::recursive_directory_iterator(folder.path()))
    ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
  ::chmod(folder.path().c_str(), 0755);
  // Under root the files go to user 65534, the one as_author switches to, so the tool meets them
  // as their owner. Mode 0444 then denies that owner an open for writing.
  for (const auto& e : fs::directory_iterator(built)) {
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(e.path().c_str(), 65534, 65534), 0);
    }
    ::chmod(e.path().c_str(), 0444);
  }
  // The folder needs the same owner: replacing a file by rename takes write permission on the
  // folder, not on the old file.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(built.c_str(), 65534, 65534), 0);
  }
  const std::string passage = read(built / "orqv01.p1");
  write(source / "passage1.txt",
        replace_line(read(source / "passage1.txt"), 2, "=title A New Title"));
  ::chmod((source / "passage1.txt").c_str(), 0644);

  EXPECT_EQ(as_author({"build", source.string(), built.string()}), 0);
  // The new title must have reached the file, which shows that the read-only passage was replaced
  // and not silently kept.
  EXPECT_NE(read(built / "orqv01.p1"), passage);
  EXPECT_NE(read(built / "orqv01.p1").find("A New Title"), std::string::npos);
  EXPECT_EQ(read(built / "se_orq.dat"), answered) << "the student's score file is kept";
  // Rebuilt files must be as read-only as the ones they replaced, and the kept score file must
  // keep its mode.
  for (const auto& e : fs::directory_iterator(built))
    EXPECT_EQ(fs::status(e.path()).permissions(), static_cast<fs::perms>(0444)) << e.path();
}

TEST_F(Course, MessagesShowAFilesControlCharactersEscaped) {
  // A line that would retitle and clear the author's terminal if it were echoed.
  write(built / "se_orq.dat",
        replace_line(read(built / "se_orq.dat"), 4, "\x1b]2;owned\x07\x1b[2J"));
  // The status is quoted in the checker's message, so this is a path by which bytes of a file
  // reach the terminal.
  const ToolRun r = run({"check", built.string()});
  EXPECT_EQ(r.status, 1);
  // The backslashes are doubled in this literal: the output has to hold the four visible
  // characters \x1b in place of the one control byte.
  EXPECT_NE(r.out.find("mode_status is \"\\x1b]2;owned\\x07\\x1b[2J\""), std::string::npos)
      << r.out;
  // Looks for the raw bytes as well, since an escaped copy in one place wouldn't rule out a plain
  // one elsewhere in the output.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\x07'), std::string::npos);
}

}  // namespace

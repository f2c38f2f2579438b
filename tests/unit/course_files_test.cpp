// The question bank and passage loaders: number fields, the question start table, line splitting
// and line ends, and what the loaders do with files that break the format.
#include "course/course_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "course/format/course_format.h"
#include "course/format/text_file.h"
#include "course_support.h"
#include "support.h"

namespace {

using course_test::fatal_message;
using test_support::ScratchFolder;
using test_support::Screen;

struct CourseFiles : ::testing::Test {
  ScratchFolder folder;
  Screen screen;
  course::QuestionBank bank;
  course::PassageText passage;
  void SetUp() override { course::reset_course_files(); }
};

TEST(ReadField, ReadsThreeColumnsFromItsColumn) {
  struct Case {
    const char* line;
    int column;
    int value;
  };
  const std::vector<Case> cases = {
      {"  5", 0, 5},      {" 12 34", 3, 34},  {"   ", 0, 0},  {"      12", 3, 0},  // a blank field
      {"123456", 0, 123}, {"123456", 3, 456}, {" 7\n", 0, 7}, {"1 2", 0, 1},
      {" x1", 0, 0},      {"  9", 10, 0},     {"", 0, 0},     {" \t4", 0, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(course::read_field(c.line, c.column), c.value)
        << '"' << c.line << "\" at " << c.column;
}

TEST_F(CourseFiles, BuildsQuestionStartFromTheLengthLine) {
  struct Case {
    std::string length_line;
    std::array<int, 15> start;
  };
  const std::vector<Case> cases = {
      // The first field is not used; records 1 and 2 have 12 and 10 lines.
      {" 15 12 10\n", {3, 15, 25}},
      {"  0  5  5  5  5  5  5  5  5  5  5  5  5  5  5\n",
       {3, 8, 13, 18, 23, 28, 33, 38, 43, 48, 53, 58, 63, 68, 73}},
      // A blank fifth length ends the bank; a later length restarts the sum from 0.
      {" 15 10 10 10 10    10 10\n", {3, 13, 23, 33, 43, 0, 10, 20}},
      {"garbage\n", {3}},
  };
  for (const Case& c : cases) {
    folder.write("orqv01.dat", c.length_line + "spare\n");
    course::read_question_bank(bank, "orqv01.dat");
    EXPECT_EQ(course::question_start, c.start) << c.length_line;
    EXPECT_STREQ(course::length_line.data(), c.length_line.c_str());
  }
}

TEST_F(CourseFiles, ReadsTheHeaderFields) {
  folder.write("orqv02.dat", " 15\n\n  6  2  3  4  5  1 17  3  0  2  3  5  2  1  4\n");
  course::read_question_bank(bank, "orqv02.dat");
  const course::QuestionHeader h = course::read_header(bank, 3);
  EXPECT_EQ(h.text_lines, 6);
  EXPECT_EQ(h.choice_expl_lines, (std::array<int, 4>{2, 3, 4, 5}));
  EXPECT_EQ(h.hint_lines, 1);
  EXPECT_EQ(h.question_number, 17);
  EXPECT_EQ(h.best_answer, 3);
  EXPECT_EQ(h.choice_row, (std::array<int, 4>{0, 2, 3, 5}));
  EXPECT_EQ(h.passage_number, 2);
  EXPECT_EQ(h.letter_set, 1);  // lettered F G H J
  EXPECT_EQ(h.topic_code, 4);
  // A header line outside the table reads as all zeros.
  EXPECT_EQ(course::read_header(bank, 0).text_lines, 0);
  EXPECT_EQ(course::read_header(bank, 5000).question_number, 0);
}

// The builder writes a header and the loaders read it through the same fields; the blocks follow
// the text in choice order, the hint last.
// Each field is three columns, right-aligned, as "%3d" writes it; a value past them takes more.
TEST(CourseFormat, WritesEachFieldInThreeColumns) {
  const std::vector<int> values = {0, 7, 10, 99, 100, 105, 999, 1000, -1, -12};
  EXPECT_EQ(course::format_fields(values), "  0  7 10 991001059991000 -1-12");
}

TEST(CourseFormat, WritesTheHeaderItReadsAndPlacesTheBlocks) {
  const std::string line = "  6  2  3  4  5  1 17  3  0  2  3  5  2  1  4";
  const course::QuestionHeader h = course::parse_header(line);
  EXPECT_EQ(course::format_header(h), line);
  const course::RecordBlocks b = course::record_blocks(h, 20);
  EXPECT_EQ(b.text.first, 21);
  EXPECT_EQ(b.text.count, 6);
  const std::array<int, 4> firsts = {b.choices[0].first, b.choices[1].first, b.choices[2].first,
                                     b.choices[3].first};
  EXPECT_EQ(firsts, (std::array<int, 4>{27, 29, 32, 36}));
  EXPECT_EQ(b.choices[3].count, 5);
  EXPECT_EQ(b.hint.first, 41);
  EXPECT_EQ(b.hint.count, 1);
  EXPECT_EQ(b.length, 22);  // header, 6 text lines, 14 explanation lines, 1 hint line
}

TEST_F(CourseFiles, StoresLinesAsTheTextModeReadGivesThem) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> slots;  // slots 1, 2, ...
  };
  const std::string long_line(80, 'x');
  const std::vector<Case> cases = {
      {"CR LF is one line end", "one\r\ntwo\r\n", {"one\n", "two\n"}},
      {"a lone CR stays", "a\rb\n", {"a\rb\n"}},
      {"a missing final line end is supplied", "one\ntwo", {"one\n", "two\n"}},
      {"Ctrl-Z ends the file", "one\n\x1Atwo\n", {"one\n"}},
      {"74 characters fill a slot, the rest is the next line",
       long_line + "\n",
       {std::string(74, 'x'), std::string(6, 'x') + "\n"}},
      {"binary bytes are kept", std::string("a\0\xFF\x01\n", 5), {std::string("a")}},
  };
  for (const Case& c : cases) {
    bank = {};
    folder.write("orqv01.dat", c.file);
    course::read_question_bank(bank, "orqv01.dat");
    for (std::size_t i = 0; i < c.slots.size(); ++i)
      EXPECT_STREQ(bank.line[i + 1].data(), c.slots[i].c_str()) << c.what << ", slot " << i + 1;
    EXPECT_STREQ(bank.line[c.slots.size() + 1].data(), "") << c.what;
  }
}

// A whole file read at once (the score file, the item table, the course tool's checks) is what
// the character read gives, up to the limit, across the reader's 8192-byte blocks too.
TEST_F(CourseFiles, ReadsAWholeFileAsTheCharacterReadDoes) {
  struct Case {
    const char* what;
    std::string file;
    std::size_t limit;
    std::string text;
  };
  const std::size_t all = 1 << 20;
  const std::string block(8191, 'x');  // one byte short of a block
  const std::vector<Case> cases = {
      {"CR LF is one line end", "a\r\nb\r\n", all, "a\nb\n"},
      {"a lone CR stays", "a\rb\r", all, "a\rb\r"},
      {"CR CR LF", "\r\r\n", all, "\r\n"},
      {"Ctrl-Z ends the file",
       "ab\x1A"
       "cd",
       all, "ab"},
      {"a CR before Ctrl-Z stays",
       "a\r\x1A"
       "b",
       all, "a\r"},
      {"the limit counts CR LF once", "a\r\nbc", 2, "a\n"},
      {"the limit falls on a lone CR", "a\rb", 2, "a\r"},
      {"the limit before a lone CR", "a\rb", 1, "a"},
      {"CR LF across two blocks", block + "\r\ny", all, block + "\ny"},
      {"a lone CR at a block's end", block + "\rz", all, block + "\rz"},
      {"a CR ends the file at a block's end", block + "\r", all, block + "\r"},
      {"a CR LF first in the second block", block + "x\r\n", all, block + "x\n"},
      {"the limit inside the second block", block + block, 10000, std::string(10000, 'x')},
  };
  for (const Case& c : cases) {
    folder.write("text", c.file);
    const course::FileText read = course::read_file("text", c.limit);
    EXPECT_EQ(read.result, course::TextRead::kRead) << c.what;
    EXPECT_EQ(read.text, c.text) << c.what;
    course::TextFile by_character("text");
    std::string expected;
    for (int ch; expected.size() < c.limit && (ch = by_character.get()) >= 0;)
      expected.push_back(static_cast<char>(ch));
    EXPECT_EQ(read.text, expected) << c.what;
  }
  EXPECT_EQ(course::read_file("no such file", all).result, course::TextRead::kCannotOpen);
}

TEST_F(CourseFiles, KeepsTheSpareLineOrPutsSkippedThereForExplanationMode) {
  folder.write("orqv01.dat", " 15\nspare text\r\nheader\n");
  course::read_question_bank(bank, "orqv01.dat");
  EXPECT_STREQ(bank.line[2].data(), "spare text\n");
  EXPECT_STREQ(course::spare_line.data(), "spare text\n");
  course::read_question_bank(bank, "orqv01.dat", course::BankLoader::kExplanation);
  EXPECT_STREQ(bank.line[2].data(), "skipped\n");
  EXPECT_STREQ(course::spare_line.data(), "spare text\n");
}

TEST_F(CourseFiles, LeavesTheTailOfALongerBankAndKeeps398Lines) {
  folder.write("long.dat", course_test::numbered_lines(500));
  course::read_question_bank(bank, "long.dat");
  EXPECT_STREQ(bank.line[398].data(), "line 398\n");
  folder.write("short.dat", course_test::numbered_lines(3, "short "));
  course::read_question_bank(bank, "short.dat");
  EXPECT_STREQ(bank.line[3].data(), "short 3\n");
  EXPECT_STREQ(bank.line[4].data(), "line 4\n");  // not cleared: no count reaches it
}

TEST_F(CourseFiles, CountsTheQuestionsOfABankAsideAndCallsAnUnreadableBankWhole) {
  folder.write("orqv01.dat", "  0  8  8\nspare\n");
  folder.write("orqv02.dat", "  0\r\n");
  folder.write("orqv01.p1", "not a bank\n");
  course::read_question_bank(bank, "orqv01.p1");
  const auto loaded = course::question_start;
  EXPECT_EQ(course::questions_in_bank(1), 3);
  EXPECT_EQ(course::questions_in_bank(2), 1);  // the first record is always there
  EXPECT_EQ(course::questions_in_bank(3), 15);
  EXPECT_EQ(course::question_start, loaded);
}

// A console whose clock moves on by three seconds every time it is read.
struct SlowDisk : platform::HeadlessConsole {
  std::int32_t system_time() override { return now += 3; }
  std::int32_t now = 1000;
};

TEST_F(CourseFiles, ReturnsTheSecondsTheLoadTook) {
  folder.write("orqv01.dat", " 15\n");
  EXPECT_EQ(course::read_question_bank(bank, "orqv01.dat"), 0);
  SlowDisk slow;
  EXPECT_EQ(course::read_question_bank(bank, "orqv01.dat"), 3);
}

TEST_F(CourseFiles, ReadsThePassageLinesAndItsCount) {
  folder.write("orqv01.p1", course_test::passage_file(45));
  course::read_passage(passage, "orqv01.p1");
  EXPECT_EQ(course::passage_line_count(passage), 45);
  EXPECT_STREQ(passage.line[1].data(), "45 Title\n");
  EXPECT_STREQ(passage.line[46].data(), "line 46\n");
  EXPECT_STREQ(passage.line[47].data(), "");

  // 100 lines: 1 .. 79 are kept. A 75-character line is split after 71.
  folder.write("orqv02.p1",
               "  99 x\n" + std::string(75, 'y') + "\n" + course_test::numbered_lines(100));
  course::read_passage(passage, "orqv02.p1");
  EXPECT_EQ(course::passage_line_count(passage), 99);
  EXPECT_STREQ(passage.line[2].data(), std::string(71, 'y').c_str());
  EXPECT_STREQ(passage.line[3].data(), "yyyy\n");
  EXPECT_STREQ(passage.line[79].data(), "line 76\n");

  struct Count {
    const char* line1;
    int n;
  };
  for (const Count& c : std::vector<Count>{
           {"  7 The Title\n", 7}, {"Title\n", 0}, {"\n", 0}, {"99999999999\n", 99999}}) {
    std::strcpy(passage.line[1].data(), c.line1);
    EXPECT_EQ(course::passage_line_count(passage), c.n) << c.line1;
  }
}

TEST_F(CourseFiles, StopsWithTheLoadersErrors) {
  struct Case {
    std::function<void()> call;
    const char* message;
    const char* handed;  // what the menu is given: the line and the file's name
  };
  const std::vector<Case> cases = {
      {[&] { course::read_question_bank(bank, "orqv03.dat"); }, "ERROR : can't open file READ_FILE",
       "ERROR : can't open file READ_FILE\nfile: orqv03.dat"},
      {[&] { course::read_passage(passage, "orqv03.p1"); }, "ERROR : can't open file PAR_FILE",
       "ERROR : can't open file PAR_FILE\nfile: orqv03.p1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fatal_message(screen.console, c.call), c.message);
    EXPECT_EQ(screen.console.error_message(), c.handed);
  }

  // Anything but a regular file is refused at the open, so that nothing blocks there; a file that
  // opens but cannot be read is an I/O error.
  using course_test::Planted;
  for (const Planted what :
       {Planted::kFolder, Planted::kFifo, Planted::kDevice, Planted::kUnreadable}) {
    const bool opens = what == Planted::kUnreadable;
    course_test::plant(folder.path() / "orqv03.dat", what);
    course_test::plant(folder.path() / "orqv03.p1", what);
    EXPECT_EQ(
        fatal_message(screen.console, [&] { course::read_question_bank(bank, "orqv03.dat"); }),
        opens ? "ERROR : I/O error READ_FILE" : "ERROR : can't open file READ_FILE")
        << course_test::planted_name(what);
    EXPECT_EQ(fatal_message(screen.console, [&] { course::read_passage(passage, "orqv03.p1"); }),
              opens ? "ERROR : I/O error PAR_FILE" : "ERROR : can't open file PAR_FILE")
        << course_test::planted_name(what);  // The one reader under every loader tells the two
                                             // apart for callers of its own.
    EXPECT_EQ(course::read_file("orqv03.dat", 100).result,
              opens ? course::TextRead::kReadFailed : course::TextRead::kCannotOpen)
        << course_test::planted_name(what);
  }
  EXPECT_EQ(course::read_file("nowhere.dat", 100).result, course::TextRead::kCannotOpen);
}

}  // namespace

// Score & Analysis in-process: the counts, summary and tables of a table of answer sets, the help
// page, the printed report's bytes, and what the printing window says when the printer cannot
// print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/format/item_table.h"
#include "platform/cp437.h"
#include "platform/headless_console.h"
#include "platform/keys.h"
#include "score/analysis/analysis.h"
#include "score/score.h"
#include "tests/fixtures/analysis_items.h"
#include "tests/fixtures/small_course.h"
#include "tests/unit/course_support.h"
#include "tests/unit/support.h"

namespace {

using platform::HeadlessConsole;
using test_support::ScratchFolder;
using test_support::trimmed;

using analysis_items::item_file;
using analysis_items::keys;
using analysis_items::topics;

// The answers that are right for questions first..last and `other` elsewhere.
std::string right_for(int first, int last, char other = '0') {
  // Questions count from 1 and string positions from 0, hence the q - 1 below. The range must lie
  // within 1 to 75. With '0' the remaining questions are unanswered; the cases pass '9' for an
  // answer that matches no key.
  const std::string k = keys();
  std::string a(75, other);
  for (int q = first; q <= last; ++q) a[q - 1] = k[q - 1];
  return a;
}

// One run of Score & Analysis with its own folder and console. The constructor writes the files,
// the test adds keys and printer settings, and only then is the program started. Like the menu's,
// its main function takes no arguments and uses the console installed last.
struct Program {
  ScratchFolder folder;
  HeadlessConsole console;
  int exit_code = 0;

  Program(const std::string& items, const std::string& answers, const std::string& name = "Robin") {
    folder.write("orq_es.hlp", small_course::help_file());
    folder.write("oe_orq.dat", items);
    folder.write("se_orq.dat", small_course::score_file(name, 1234, 4, answers));
  }
  // Space leaves the first help page; the script then runs to its Esc.
  void run() {
    // Fits scripts that end with Esc. One that runs out of keys needs run_until_keys_end, as
    // ScriptExhausted is not turned into an exit code here.
    exit_code = platform::run_to_exit([] { score::orq_es_main(); });
  }
  // Window 0's interior row r is screen row r + 1.
  std::string at(int row, int col, int length) const {
    // The added 1 steps over the window's frame, so tests can count rows and columns from the
    // first cell inside it.
    return console.text(row + 1, col + 1, length);
  }
};

// Runs the program until it waits for a key that the script does not give: 1 then.
int run_until_keys_end() {
  // The exception is caught inside the program's run and turned into exit code 1. That tells a
  // program still waiting for a key from one that ended by itself, which gives -99, and the screen
  // stays as last drawn for the checks.
  return platform::run_to_exit([] {
    try {
      score::orq_es_main();
    } catch (const platform::ScriptExhausted&) {
      platform::exit_program(1);
    }
  });
}

// The screen as UTF-8 text, one line per row.
std::string utf8_dump(const HeadlessConsole& console) {
  std::string out;
  for (int r = 0; r < platform::kRows; ++r) {
    std::string line;
    // Frame characters have codes above 127 and would be negative where char is signed, so each
    // byte is made unsigned before it is looked up. Trailing blanks are cut from the row first.
    for (const char byte : trimmed(console.row_text(r)))
      platform::append_utf8(line, platform::cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    out += line + "\n";
  }
  return out;
}

// Questions, correct and percent of a table row as the screen shows them.
std::string row_figures(const Program& p, int row) {
  // Cuts the three figures out by column and joins them with single spaces. Right-aligned numbers
  // keep their padding, so 12 of 37 reads "37 12  32.4".
  return p.at(row, 38, 2) + " " + p.at(row, 48, 2) + " " + p.at(row, 56, 5);
}

// Each case gives an item file and a string of answers. The rows expected are the two groups and
// then the six topics: group 1 adds up topics 1 to 3 and group 2 topics 4 to 6, as 13 + 15 + 10 =
// 38 and 16 + 10 + 11 = 37 show.
TEST(ScoreAnalysis, CountsSummaryAndTablesForEachAnswerSet) {
  struct Case {
    const char* what;
    std::string items;
    std::string answers;
    const char* correct;
    const char* incorrect;
    const char* percent;
    std::vector<std::string> rows;  // groups 1, 2, then topics 1..6
  };
  const std::string all_right = right_for(1, 75);
  // The runs add up to 75 questions. The 21 that follow Strategy all have topic 6, so topic 5 gets
  // no question and its percentage is a dash.
  const std::string no_strategy_gap = std::string(13, '1') + std::string(15, '2') +
                                      std::string(10, '3') + std::string(16, '4') +
                                      std::string(21, '6');  // no Organization question
  // With 50 right, questions 1 to 38 fill group 1 and the other 12 fall among the 16 of Strategy:
  // 12 of 16 is 75.0 and 12 of 37 is 32.4. The summary does not depend on topics, so the short
  // table still counts 75 correct while its rows hold 25. A key of 0 is not matched by an answer
  // of 0, hence 62 correct and 13 incorrect with the short fifth passage. Answer digits after the
  // 75th are ignored.
  const std::vector<Case> cases = {
      {"all right",
       item_file(keys() + topics() + "\n"),
       all_right,
       "75",
       " 0",
       "100.0",
       {"38 38 100.0", "37 37 100.0", "13 13 100.0", "15 15 100.0", "10 10 100.0", "16 16 100.0",
        "10 10 100.0", "11 11 100.0"}},
      {"none answered",
       item_file(keys() + topics() + "\n"),
       std::string(75, '0'),
       " 0",
       "75",
       " 0.0",
       {"38  0   0.0", "37  0   0.0", "13  0   0.0", "15  0   0.0", "10  0   0.0", "16  0   0.0",
        "10  0   0.0", "11  0   0.0"}},
      {"50 right",
       item_file(keys() + topics() + "\n"),
       right_for(1, 50),
       "50",
       "25",
       "66.7",
       {"38 38 100.0", "37 12  32.4", "13 13 100.0", "15 15 100.0", "10 10 100.0", "16 12  75.0",
        "10  0   0.0", "11  0   0.0"}},
      {"Punctuation skipped, the rest right",
       item_file(keys() + topics() + "\n"),
       std::string(13, '9') + all_right.substr(13),
       "62",
       "13",
       "82.7",
       {"38 25  65.8", "37 37 100.0", "13  0   0.0", "15 15 100.0", "10 10 100.0", "16 16 100.0",
        "10 10 100.0", "11 11 100.0"}},
      {"one of the 16 Strategy questions right",
       item_file(keys() + topics() + "\n"),
       right_for(39, 39, '9'),
       " 1",
       "74",
       " 1.3",
       {"38  0   0.0", "37  1   2.7", "13  0   0.0", "15  0   0.0", "10  0   0.0", "16  1   6.3",
        "10  0   0.0", "11  0   0.0"}},
      {"a topic without questions",
       item_file(keys() + no_strategy_gap + "\n"),
       all_right,
       "75",
       " 0",
       "100.0",
       {"38 38 100.0", "37 37 100.0", "13 13 100.0", "15 15 100.0", "10 10 100.0", "16 16 100.0",
        " 0  0     -", "21 21 100.0"}},
      // A line end after ten keys is entry 11: question 11's key becomes 0 and every later entry
      // moves one on, so the last key is question 1's topic and the last topic digit is lost.
      {"a stray line end in the item table",
       item_file(std::string(10, '1') + "\n" + std::string(65, '1') + std::string(38, '1') +
                 std::string(37, '4') + "\n"),
       std::string(75, '1'),
       "74",
       " 1",
       "98.7",
       {"39 38  97.4", "36 36 100.0", "39 38  97.4", " 0  0     -", " 0  0     -", "36 36 100.0",
        " 0  0     -", " 0  0     -"}},
      // 100 entries: 75 keys of 2, then topic 3 for questions 1..25; the rest have topic 0.
      {"a short item table",
       item_file(std::string(75, '2') + std::string(25, '3')),
       std::string(75, '2'),
       "75",
       " 0",
       "100.0",
       {"25 25 100.0", " 0  0     -", " 0  0     -", " 0  0     -", "25 25 100.0", " 0  0     -",
        " 0  0     -", " 0  0     -"}},
      // A fifth passage of two questions: the course tool writes keys and topics of 0 for questions
      // 63..75, which no program asks, so their answers stay 0.
      {"a short fifth passage, every question it holds right",
       item_file(keys().substr(0, 62) + std::string(13, '0') + topics().substr(0, 62) +
                 std::string(13, '0') + "\n"),
       right_for(1, 62),
       "62",
       "13",
       "82.7",
       {"38 38 100.0", "24 24 100.0", "13 13 100.0", "15 15 100.0", "10 10 100.0", "16 16 100.0",
        " 8  8 100.0", " 0  0     -"}},
      {"a tutorial file of 85 digits",
       item_file(keys() + topics() + "\n"),
       all_right + "1111111111",
       "75",
       " 0",
       "100.0",
       {"38 38 100.0", "37 37 100.0", "13 13 100.0", "15 15 100.0", "10 10 100.0", "16 16 100.0",
        "10 10 100.0", "11 11 100.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p(c.items, c.answers);
    // Space leaves the first help page for the analysis, and Esc ends the program. The analysis
    // stays on the screen after the exit, which is what the checks below read.
    p.console.type(" ").key(platform::kKeyEsc);
    p.run();
    EXPECT_EQ(p.exit_code, -99);
    EXPECT_EQ(p.at(0, 1, 15), "STUDENT:  Robin");
    // The total is 75 in each case, even where the item table gives some questions no key or
    // topic.
    EXPECT_EQ(trimmed(p.at(2, 11, 30)), "Total Questions     =   75");
    EXPECT_EQ(p.at(3, 35, 2), c.correct);
    EXPECT_EQ(p.at(4, 35, 2), c.incorrect);
    EXPECT_EQ(trimmed(p.at(5, 35, 5)), c.percent);
    for (int i = 0; i < 8; ++i) {
      // Groups stand on interior rows 8 and 9. The blank row and the second heading take 10 and
      // 11, so the topics begin at 12 and end at 17.
      const int row = i < 2 ? 8 + i : 10 + i;
      EXPECT_EQ(row_figures(p, row), c.rows[i]) << "row " << row;
    }
  }
}

TEST(ScoreAnalysis, TheAnalysisScreenAsTheStudentSeesIt) {
  Program p(item_file(keys() + topics() + "\n"), right_for(1, 50), "Robin Marsh");
  p.console.type(" ").key(platform::kKeyEsc);
  p.run();
  const std::string expected =
      "┌───────────────────── ORQ ENGLISH - [Score & Analysis] ──────────────────────┐\n"
      "│ STUDENT:  Robin Marsh                                                       │\n"
      "│                                                                             │\n"
      "│           Total Questions     =   75                                        │\n"
      "│           Questions Correct   =   50                                        │\n"
      "│           Questions Incorrect =   25                                        │\n"
      "│           Percent Correct     =   66.7                                      │\n"
      "│                                                                             │\n"
      "│     TOPIC                        QUESTIONS   CORRECT   PERCENT              │\n"
      "│  Usage / Mechanics                   38        38      100.0                │\n"
      "│  Rhetorical Skills                   37        12       32.4                │\n"
      "│                                                                             │\n"
      "│     ITEM                        QUESTIONS   CORRECT   PERCENT               │\n"
      "│  Punctuation                         13        13      100.0                │\n"
      "│  Grammar / Usage                     15        15      100.0                │\n"
      "│  Sentence Structure                  10        10      100.0                │\n"
      "│  Strategy                            16        12       75.0                │\n"
      "│  Organization                        10         0        0.0                │\n"
      "│  Style                               11         0        0.0                │\n"
      "│                                                                             │\n"
      "│                                                                             │\n"
      "│                                                                             │\n"
      "│                                                                             │\n"
      "│<ESC> EXIT :  <F9> PRINT                                                     │\n"
      "└─────────────────────────────────────────────────────────────────────────────┘\n";
  // The whole screen is compared as UTF-8, so the frame and the columns can be read in the
  // expected text and a difference shows where it lies.
  EXPECT_EQ(utf8_dump(p.console), expected);
  // The label starts at screen column 2 and takes ten characters with its blanks, so the name
  // begins at column 12.
  EXPECT_EQ(p.console.attr_at(1, 12), 3) << "the name is cyan";
  EXPECT_EQ(p.console.attr_at(1, 2), 7);
  // This cell is the second digit of the 37 questions of Rhetorical Skills: the table's figures
  // are cyan like the name.
  EXPECT_EQ(p.console.attr_at(10, 40), 3);
}

// A brace in a name is a character of the name: it neither vanishes nor turns what follows into
// reverse video.
TEST(ScoreAnalysis, ANameIsShownAsItWasTyped) {
  Program p(item_file(keys() + topics() + "\n"), right_for(1, 50), "Ann {B@");
  p.console.type(" ").key(platform::kKeyEsc);
  p.run();
  EXPECT_EQ(trimmed(p.at(0, 11, 20)), "Ann {B@");
  // The name starts at column 12, which puts the brace at column 16. It must be an ordinary cyan
  // cell.
  EXPECT_EQ(p.console.attr_at(1, 16), 3);
  // Markup left open by the name would run on into the text drawn after it, so cells further down
  // are checked too.
  EXPECT_EQ(p.console.attr_at(3, 36), 3) << "the totals keep their colour";
  EXPECT_EQ(p.console.attr_at(9, 40), 3) << "the table rows keep their colour";
}

TEST(ScoreAnalysis, F9OnTheFirstHelpPageShowsTheKeysUntilSpace) {
  Program keys_page(item_file(keys() + topics() + "\n"), right_for(1, 75));
  // F9 comes in place of the Space that would leave the first page. The script ends here, so the
  // page with the keys stays up.
  keys_page.console.key(platform::kKeyF9);
  EXPECT_EQ(run_until_keys_end(), 1);
  // Window 4's interior row r is screen row r + 2, as window 0's row r + 1.
  EXPECT_EQ(keys_page.at(1, 1, 17), "Key help line one");
  EXPECT_EQ(trimmed(keys_page.at(2, 1, 40)), "Key help line two");

  Program back(item_file(keys() + topics() + "\n"), right_for(1, 75));
  back.console.key(platform::kKeyF9).key(platform::kKeyEsc).type("x ");  // Esc and x are ignored
  EXPECT_EQ(run_until_keys_end(), 1);
  EXPECT_EQ(back.at(1, 1, 19), "Welcome to the test") << "section 0 is back after Space";
  EXPECT_EQ(trimmed(back.at(3, 1, 40)), "") << "section 1 has been cleared away";
}

// The report of the 50-right answer set, byte for byte.
TEST(ScoreAnalysis, F9PrintsTheReportAsOneJobEachTimeAndTheScreenComesBack) {
  // The longest name used here, to check that the report's layout and the job's title take it
  // whole.
  const std::string name = "Abcdefghij Klmnopqrstu";  // 22 characters
  Program p(item_file(keys() + topics() + "\n"), right_for(1, 50), name);
  // Both bits have to be set for a printer that can print; the test of the printer messages below
  // leaves out one or both.
  p.console.set_printer(platform::kPrinterNotBusy | platform::kPrinterSelected);
  // Two F9 in a row must give two complete jobs. The second can work only if the first has handed
  // the analysis screen and its keys back.
  p.console.type(" ").key(platform::kKeyF9).key(platform::kKeyF9).key(platform::kKeyEsc);
  p.run();
  // An assertion that stops the test: with no jobs the loop below would check nothing and still
  // pass.
  ASSERT_EQ(p.console.print_jobs().size(), 2u);
  for (const auto& job : p.console.print_jobs()) {
    // While the job goes out, window 9 (screen rows 19..23, columns 25..55) says so in green.
    const auto cell = [&](int row, int col, int byte) {
      // Each job keeps a copy of the screen as it was when the job went out, 80 cells to a row and
      // two bytes to a cell, the character and then its attribute. Row 21, column 33 is at (21 *
      // 80 + 33) * 2 = 3426, and its attribute at 3427.
      return job.screen[(row * 80 + col) * 2 + byte];
    };
    std::string notice;
    // Columns 33 to 47 hold 15 characters: the eight letters and the seven blanks between them.
    for (int col = 33; col < 48; ++col) notice += static_cast<char>(cell(21, col, 0));
    EXPECT_EQ(notice, "P R I N T I N G");
    EXPECT_EQ(cell(21, 33, 1), 10);
    EXPECT_EQ(cell(21, 32, 0), ' ');
    EXPECT_EQ(cell(19, 25, 0), 0xDA) << "a single-line frame";
    EXPECT_EQ(cell(23, 55, 0), 0xD9);
    EXPECT_EQ(job.bytes, analysis_items::fifty_right_report(name));
    EXPECT_EQ(job.title, "orq_es - " + name);
    // Lines in the job end with a line feed alone, and no form feed is sent with them.
    EXPECT_EQ(job.bytes.find('\r'), std::string::npos);
    EXPECT_EQ(job.bytes.find('\f'), std::string::npos);
  }
  // Interior row 17 is the screen row just above window 9 and row 18 the window's top row, so the
  // two checks show the text next to it kept and the frame removed.
  EXPECT_EQ(trimmed(p.at(17, 0, 77)),
            "  Style                               11         0        0.0");
  EXPECT_EQ(trimmed(p.at(18, 0, 77)), "") << "window 9 is gone";
  // This row also held the window's bottom frame, from column 25 on. The whole row is compared, so
  // a piece left behind the key line would show.
  EXPECT_EQ(trimmed(p.at(22, 0, 77)), "<ESC> EXIT :  <F9> PRINT");
}

TEST(ScoreAnalysis, ATopicWithoutQuestionsPrintsADash) {
  const std::string items =
      item_file(keys() + std::string(38, '1') + std::string(37, '4') + "\n");  // topics 1 and 4
  Program p(items, right_for(1, 75));
  p.console.set_printer(platform::kPrinterNotBusy | platform::kPrinterSelected);
  p.console.type(" ").key(platform::kKeyF9).key(platform::kKeyEsc);
  p.run();
  // Stops the test if there is not exactly one job, since the next line takes the first element
  // without a check.
  ASSERT_EQ(p.console.print_jobs().size(), 1u);
  const std::string& report = p.console.print_jobs()[0].bytes;
  EXPECT_NE(report.find("  Grammar / Usage                       0         0         -\n"),
            std::string::npos)
      << report;
  // Zero questions would make the percentage zero divided by zero, which must not reach the paper
  // as a number.
  EXPECT_EQ(report.find("nan"), std::string::npos);
}

// Three cases fail on the printer's status before a job is sent. In the last the printer is ready
// and the job itself is refused, so the service's own reason is shown as well.
TEST(ScoreAnalysis, APrinterThatCannotPrintIsSaidInWindow9UntilSpace) {
  struct Case {
    const char* what;
    int status;
    std::string failure;
    const char* message;  // window 9, row 1 from column 2
  };
  // With neither bit set the message is the busy one, so being busy takes precedence over not
  // being selected.
  const std::vector<Case> cases = {
      {"not selected", platform::kPrinterNotBusy, "", " PRINTER NOT SELECTED"},
      {"busy", platform::kPrinterSelected, "", "     PRINTER BUSY"},
      {"busy and not selected", 0, "", "     PRINTER BUSY"},
      {"job refused", platform::kPrinterNotBusy | platform::kPrinterSelected,
       "Not allowed to print.", "   PRINTING FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p(item_file(keys() + topics() + "\n"), right_for(1, 50));
    p.console.set_printer(c.status);
    p.console.set_print_failure(c.failure);
    p.console.type(" ").key(platform::kKeyF9);
    // The result 1 shows that the program is still waiting with the message up: a printer fault
    // does not end it.
    EXPECT_EQ(run_until_keys_end(), 1);
    // Window 9: screen rows 19..23, columns 25..55; its interior row r is screen row 20 + r.
    EXPECT_EQ(p.console.text(21, 28, static_cast<int>(std::string(c.message).size())), c.message);
    EXPECT_EQ(p.console.text(22, 28, 23), "<Space Bar to Continue>");
    EXPECT_EQ(p.console.attr_at(22, 28), 4);
    // The reason stands on the window's first interior row, above the general message, and is
    // checked only where the service gave one.
    if (!c.failure.empty()) {
      EXPECT_EQ(trimmed(p.console.text(20, 27, 27)), c.failure) << "the service's reason";
    }
    // A refused job must not be counted as printed either.
    EXPECT_TRUE(p.console.print_jobs().empty());

    // Space takes the window away and the analysis screen is whole again; Esc ends.
    Program again(item_file(keys() + topics() + "\n"), right_for(1, 50));
    again.console.set_printer(c.status);
    again.console.set_print_failure(c.failure);
    // The 'x' must leave the window open, the Space closes it, and only then does Esc mean the end
    // of the program.
    again.console.type(" ").key(platform::kKeyF9).type("x ").key(platform::kKeyEsc);
    again.run();
    EXPECT_EQ(again.exit_code, -99);
    // Interior row 20 is screen row 21, where the message stood.
    EXPECT_EQ(trimmed(again.at(20, 0, 77)), "") << "window 9 is gone";
    EXPECT_EQ(trimmed(again.at(22, 0, 77)), "<ESC> EXIT :  <F9> PRINT");
  }
}

// The width is a minimum: numbers are padded on the left, and 75 of 75 takes five characters even
// where four are asked for. No questions at all gives a dash, padded in the same way.
TEST(ScoreAnalysis, PercentagesAreTheExactQuotientRoundedHalfUp) {
  struct Case {
    int correct, questions, width;
    const char* shown;
  };
  // 1 of 16 is exactly 6.25 and must become 6.3. Formatting the binary value with printf would
  // usually round that tie to the even digit and show 6.2.
  const std::vector<Case> cases = {
      {1, 16, 5, "  6.3"}, {50, 75, 4, "66.7"}, {0, 75, 4, " 0.0"}, {75, 75, 4, "100.0"},
      {1, 8, 5, " 12.5"},  {1, 3, 5, " 33.3"},  {2, 3, 5, " 66.7"}, {1, 40, 5, "  2.5"},
      {0, 0, 5, "    -"},  {0, 0, 4, "   -"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(score::format_percent(c.correct, c.questions, c.width), c.shown)
        << c.correct << " of " << c.questions;
}

// Entries count from 1, keys at 1 to 75 and topics at 76 to 150. A line end takes up an entry like
// any other character and has the value 0, so whatever follows it moves on by one.
TEST(ItemTable, ReadsEveryCharacterAfterTheHeadingAsAnEntry) {
  const std::string digits = keys() + topics();
  struct Case {
    const char* what;
    std::string text;
    // Stops at 150 however long the text is: the final line end of the first case would be entry
    // 151, so it is neither stored nor reported.
    int stored;
    // The entry taken by a line end and the file line that it ends; both are 0 when no stored
    // entry is a line end.
    int line_end_entry, line_end_line;
    int entry_1, entry_76, entry_150;
  };
  // In the second case entry 76 is the last key, 4, and no longer the first topic. In the fourth,
  // seven digits left over from the heading and its line end fill entries 1 to 8, so entry 76 is
  // the key of question 68. Entries that a short text does not reach are 0.
  const std::vector<Case> cases = {
      {"150 digits and a line end", "HEAD\n" + digits + "\n", 150, 0, 0, 2, 1, 6},
      {"a stray line end", "HEAD\n" + digits.substr(0, 10) + "\n" + digits.substr(10), 150, 11, 2,
       2, 4, 6},
      {"an empty line 2", "HEAD\n\n" + digits, 150, 1, 2, 0, 4, 6},
      // fgets into 24 bytes takes 23 characters; the rest of line 1 becomes entries.
      {"a heading of 30 characters", std::string(23, 'h') + "1234567\n" + digits, 150, 8, 1, 1, 1,
       6},
      {"short", "HEAD\n12", 2, 0, 0, 1, 0, 0},
      {"letters read as 0", "HEAD\nx2", 2, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const course::ItemTableRead r = course::parse_item_table(c.text);
    EXPECT_TRUE(r.heading);
    EXPECT_EQ(r.table.stored, c.stored);
    EXPECT_EQ(r.line_end_entry, c.line_end_entry);
    EXPECT_EQ(r.line_end_line, c.line_end_line);
    EXPECT_EQ(r.table.entry[1], c.entry_1);
    EXPECT_EQ(r.table.entry[76], c.entry_76);
    EXPECT_EQ(r.table.entry[150], c.entry_150);
  }
  // Empty text has no heading line, and the flag is how the parser tells that from a table that is
  // merely short.
  EXPECT_FALSE(course::parse_item_table("").heading);
}

TEST(ItemTable, TheFileIsReadInTextModeAndItsFaultsAreFatal) {
  ScratchFolder folder;
  HeadlessConsole console;
  // The reader is called directly here, without the program's main function, so the test itself
  // sets up the window library and the screen before a fatal message can come.
  winlib::reset_library();
  winlib::start_screen();
  // The folder is still empty at this point, so this is the missing file. The empty file written
  // next gives the other message.
  EXPECT_EQ(course_test::fatal_message(console,
                                       [] {
                                         course::ItemTable t;
                                         course::read_item_table(t);
                                       }),
            "ERROR : can't open file READ_SCORES");
  folder.write("oe_orq.dat", "");
  EXPECT_EQ(course_test::fatal_message(console,
                                       [] {
                                         course::ItemTable t;
                                         course::read_item_table(t);
                                       }),
            "ERROR : I/O error READ_SCORES");
  // Mixes CR LF line ends into the heading and the table. Read as text, the entries are 1, 2, 0, 3
  // and 4: five in all, with the line end as the third.
  folder.write("oe_orq.dat", "HEAD\r\n12\r\n34");
  course::ItemTable t;
  course::read_item_table(t);
  EXPECT_EQ(t.stored, 5);
  EXPECT_EQ(t.entry[2], 2);
  EXPECT_EQ(t.entry[3], 0) << "the CR LF pair is one entry";
  EXPECT_EQ(t.entry[4], 3);
}

}  // namespace

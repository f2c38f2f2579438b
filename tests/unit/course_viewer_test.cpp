// The passage viewer and the help viewer against the headless console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/course_files.h"
#include "course/help_viewer.h"
#include "course/passage_viewer.h"
#include "course_support.h"
#include "platform/keys.h"
#include "support.h"

namespace {

using namespace platform;
using course_test::fatal_message;
using test_support::ScratchFolder;
using test_support::Screen;

// The screen as a question program lays it out for the passage: window 7 open, the scroll region
// on its interior, window 4 defined; window 0 open for key reads.
struct PassageScreen : Screen {
  course::PassageText passage;
  ScratchFolder folder;
  explicit PassageScreen(int n) {
    winlib::make_window(0, "", 0, 0, 24, 78, 0);
    winlib::window_open(0, 1);
    winlib::make_window(7, "", 2, 3, 9, 75, 1);
    winlib::window_open(7, 1);
    winlib::make_window(4, "", 3, 4, 24, 77, 1);
    // One cell inside window 7's frame: rows 3 to 8 and columns 4 to 74, which gives the six rows
    // and 71 columns that window_row reads.
    winlib::scroll_top = 3;
    winlib::scroll_left = 4;
    winlib::scroll_bottom = 8;
    winlib::scroll_right = 74;
    // The viewer keeps its position in passage_top and passage_bottom, which belong to the course
    // namespace and not to the passage. They outlive a fixture, so they are reset here before the
    // next case shows its own passage.
    course::reset_passage_viewer();
    folder.write("orqv01.p1", course_test::passage_file(n));
    course::read_passage(passage, "orqv01.p1");
    course::show_passage_window(passage);
  }
  // The text of the passage window's row r (0..5), trailing blanks dropped.
  std::string window_row(int r) const { return test_support::trimmed(console.text(3 + r, 4, 71)); }
  // Row r (0..19) inside window 4, whose frame starts at row 3, column 4. Rows 0 to 18 hold
  // passage lines and row 19 holds the key hints.
  std::string full_row(int r) const { return test_support::trimmed(console.text(4 + r, 5, 72)); }
};

std::string line_text(int i) { return i == 1 ? "" : "line " + std::to_string(i); }

// Line 1 as shown: its line count blanked, the title in its column.
std::string title_line(int n) { return std::string(std::to_string(n).size(), ' ') + " Title"; }

TEST(PassageWindow, MovesALineAtATimeWithinTheDisplayableLines) {
  struct Case {
    int n;
    int ups, downs;  // Up arrows first, then Down arrows
    int top;         // the first line shown; 0: the window shows lines 2 .. n only
  };
  const std::vector<Case> cases = {
      {45, 0, 0, 2},   {45, 39, 0, 41}, {45, 45, 0, 41},  // further Up arrows do nothing
      {45, 0, 1, 1},   {45, 0, 2, 1},                     // a second Down arrow does nothing
      {45, 39, 3, 38}, {5, 0, 0, 0},    {5, 3, 0, 0},     // N = 5: lines 2-5, Up does nothing
  };
  for (const Case& c : cases) {
    PassageScreen s(c.n);
    for (int i = 0; i < c.ups; ++i) course::passage_line_forward(s.passage);
    for (int i = 0; i < c.downs; ++i) course::passage_line_back(s.passage);
    const std::string what = "N " + std::to_string(c.n) + ", " + std::to_string(c.ups) + " up, " +
                             std::to_string(c.downs) + " down";
    if (c.top == 0) {
      for (int r = 0; r < 6; ++r)
        EXPECT_EQ(s.window_row(r), r + 2 <= c.n ? line_text(r + 2) : "") << what;
      continue;
    }
    EXPECT_EQ(course::passage_top, c.top) << what;
    EXPECT_EQ(course::passage_bottom, c.top + 5) << what;
    for (int r = 0; r < 6; ++r) {
      const int line = c.top + r;
      if (line == 1) {
        EXPECT_EQ(s.window_row(r), title_line(c.n)) << what;
      } else {
        EXPECT_EQ(s.window_row(r), line_text(line)) << what << ", row " << r;
      }
      EXPECT_EQ(s.console.attr_at(3 + r, 4), line % 2 == 1 ? 14 : 3) << what << ", row " << r;
    }
  }
}

// A 45-line passage whose line i holds the mark of the question given for it, and line i as the
// window shows it.
using Marks = std::vector<std::pair<int, int>>;  // line, number written in the mark
std::string marked_line(const Marks& marks, int i, bool shown) {
  std::string text = i == 1 ? (shown ? "   Title" : "45 Title") : line_text(i);
  for (const auto& [line, number] : marks)
    if (line == i)
      text += " " + std::string(shown ? "" : "@") + std::to_string(number) +
              (shown ? "marked" : "}{marked}");
  return text;
}
// Writes 46 lines for a count of 45, the same n + 1 extent that the other passages in these tests
// have.
std::string marked_passage(const Marks& marks) {
  std::string text;
  for (int i = 1; i <= 46; ++i) text += marked_line(marks, i, false) + "\n";
  return text;
}

TEST(PassageWindow, FollowsTheMarkOfTheQuestionShown) {
  struct Case {
    std::string what;
    int question;
    Marks marks;
    int ups;  // where the student left the window
    int top;  // the window's first line afterwards
  };
  const std::vector<Case> cases = {
      {"below the window", 6, {{17, 6}}, 0, 16},
      {"above the window", 3, {{5, 3}}, 28, 4},
      {"in view, first row", 3, {{12, 3}}, 10, 12},
      {"in view, last row", 3, {{17, 3}}, 10, 12},
      {"on line 1", 1, {{1, 1}}, 5, 1},
      {"near the end", 14, {{45, 14}}, 0, 41},
      {"the test's number", 22, {{30, 22}, {10, 7}}, 0, 29},
      {"the number within the passage", 22, {{30, 7}}, 0, 29},
      {"another question's mark only", 22, {{30, 2}, {20, 12}}, 0, 2},
      {"no question", 0, {{30, 0}}, 0, 2},
  };
  for (const Case& c : cases) {
    PassageScreen s(45);
    // Replaces the plain passage that the fixture wrote and showed, so it has to be read and shown
    // again before any key is pressed.
    s.folder.write("orqv01.p1", marked_passage(c.marks));
    course::read_passage(s.passage, "orqv01.p1");
    course::show_passage_window(s.passage);
    for (int i = 0; i < c.ups; ++i) course::passage_line_forward(s.passage);
    course::follow_mark(c.question, s.passage);
    EXPECT_EQ(course::passage_top, c.top) << c.what;
    EXPECT_EQ(course::passage_bottom, c.top + 5) << c.what;
    // The rows are compared as well as the two position variables, so a move that changed the
    // numbers without repainting would fail.
    for (int r = 0; r < 6; ++r) {
      EXPECT_EQ(s.window_row(r), marked_line(c.marks, c.top + r, true)) << c.what << ", row " << r;
    }
  }
}

// Runs the full view until the script runs out, leaving its page on the screen.
void page_with(PassageScreen& s, const std::vector<std::uint16_t>& keys) {
  // The keys are queued before the call because the viewer does not return until End. Once they
  // are used up, its next read throws ScriptExhausted, which leaves the last page on the screen to
  // be examined.
  for (std::uint16_t k : keys) s.console.key(k);
  EXPECT_THROW(course::show_passage_full(s.passage), ScriptExhausted);
}

TEST(PassageViewer, ShowsLineOneWithItsCountBlanked) {
  struct Case {
    std::string line1, shown;
  };
  const std::vector<Case> cases = {
      {"45 Title", "   Title"},
      {"  12          The Bell at 1999", "              The Bell at 1999"},  // only the count
      {"Untitled 45", "Untitled 45"},  // no count at the start: the line as it stands
  };
  for (const Case& c : cases) {
    PassageScreen s(45);
    s.folder.write("orqv01.p1", c.line1 + "\n" + course_test::passage_file(45).substr(9));
    course::read_passage(s.passage, "orqv01.p1");
    course::show_passage_window(s.passage);
    course::passage_line_back(s.passage);
    const std::string& shown = c.shown;
    EXPECT_EQ(s.window_row(0), shown) << c.line1;
    // Looks at the first visible character, since the blanked count can put the title well to the
    // right of column 4.
    EXPECT_EQ(s.console.attr_at(3, 4 + static_cast<int>(shown.find_first_not_of(' '))), 14)
        << c.line1;
    page_with(s, {});
    EXPECT_EQ(s.full_row(0), shown) << c.line1;
  }
}

TEST(PassageFull, PagesByNineteenLinesAndStopsAtTheLastLine) {
  struct Case {
    int n;
    std::vector<std::uint16_t> keys;
    int first, last;  // lines on the page; last < first: an empty page
  };
  // Pg Up goes forward and Pg Dn back. Pages start at 1, 20, 39, 58 and 77, each 19 lines after
  // the one before, and are cut at line n + 1. For N = 45 the third page is 39 to 46, and a
  // further Pg Up stays there because 58 is past the end. N = 78 reaches its fifth page, 77 to 79,
  // after four presses.
  const std::vector<Case> cases = {
      {45, {}, 1, 19},
      {45, {kKeyPgUp}, 20, 38},
      {45, {kKeyPgUp, kKeyPgUp}, 39, 46},
      {45, {kKeyPgUp, kKeyPgUp, kKeyPgUp}, 39, 46},
      {45, {kKeyPgUp, kKeyPgUp, kKeyPgDn}, 20, 38},
      {45, {kKeyPgDn}, 1, 19},
      {45,
       {kKeyPgUp, kKeyHome, kKeyEnter, kKeyF1, key_for_char('x')},
       20,
       38},             // other keys ignored
      {10, {}, 1, 11},  // a short passage's first page stops at its last line
      {78, {kKeyPgUp, kKeyPgUp, kKeyPgUp, kKeyPgUp}, 77, 79},
  };
  for (const Case& c : cases) {
    PassageScreen s(c.n);
    page_with(s, c.keys);
    const std::string what =
        "N " + std::to_string(c.n) + " after " + std::to_string(c.keys.size()) + " keys";
    for (int r = 0; r < 19; ++r) {
      const int line = c.first + r;
      const std::string expected = line > c.last ? ""
                                   : line == 1   ? title_line(c.n)
                                                 : line_text(line);
      EXPECT_EQ(s.full_row(r), expected) << what << ", row " << r;
    }
    EXPECT_EQ(s.full_row(19), " <Pg Up> :  <Pg Dn> :  <End>") << what;
    // Since 19 is odd, successive pages start on odd and even lines in turn, so the colour of the
    // top row changes from page to page.
    EXPECT_EQ(s.console.attr_at(4, 5), c.first % 2 == 1 ? 14 : 3) << what;
    EXPECT_EQ(s.console.char_at(3, 4), 0xDA) << what;  // single frame
  }
}

TEST(PassageFull, EndBringsBackTheScreenUnderIt) {
  PassageScreen s(45);
  const std::string before = s.console.screen_dump();
  // End makes the viewer return normally, so no ScriptExhausted is expected here, unlike in
  // page_with. The page is turned first to show that the restored screen does not depend on which
  // page was open.
  s.console.key(kKeyPgUp).key(kKeyEnd);
  course::show_passage_full(s.passage);
  EXPECT_EQ(s.console.screen_dump(), before);
  EXPECT_TRUE(winlib::window_table[4].save_buf.has_value());
}

TEST(PassageKeyLabel, StandsAtEachProgramsPlace) {
  struct Case {
    course::PassageLabel program;
    int row, col;
    std::string text;
  };
  // \x18 and \x19 are the up and down arrows of the PC character set. A hex escape takes in every
  // hex digit that follows it, so the > right after each one is what ends it.
  const std::vector<Case> cases = {
      {course::PassageLabel::kTestMode, 23, 34, "PASSAGE| Line <\x18> <\x19>, Full <Home>"},
      {course::PassageLabel::kExplanation, 24, 32, "PASSAGE| Line <\x18> <\x19>, Full <Home>"},
      {course::PassageLabel::kTutorial, 24, 41, ":  PASSAGE| Line <\x18> <\x19>, Full <Home>"},
  };
  for (const Case& c : cases) {
    Screen s;
    course::passage_key_label(c.program);
    EXPECT_EQ(s.console.text(c.row, c.col, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(s.console.attr_at(c.row, c.col), 7);
  }
}

// A help file whose section 0 is lines 2-12 and section 1 lines 13-30.
std::string help_file() {
  // The index is made of three-character fields: nine first lines, then nine last lines. Section s
  // has its first line at offset 3s and its last at 27 + 3s. The 21 blanks are the seven unused
  // first fields, which puts " 12" at offset 27 and " 30" at 30.
  std::string text = "  2 13" + std::string(21, ' ') + " 12 30\n";
  for (int i = 2; i <= 30; ++i) text += "help " + std::to_string(i) + "\n";
  return text;
}

struct HelpScreen : Screen {
  ScratchFolder folder;
  course::HelpText help;
  // Window 4 is defined but left closed; show_help opens it, while a test that calls write_section
  // directly must open it first.
  HelpScreen() {
    winlib::make_window(0, "", 0, 0, 24, 78, 0);
    winlib::window_open(0, 1);
    winlib::make_window(4, "", 3, 4, 24, 77, 1);
  }
  std::string row(int r) const { return test_support::trimmed(console.text(4 + r, 5, 72)); }
};

TEST(ShowHelp, ShowsTheSectionUntilTheSpaceBar) {
  for (int section : {0, 1}) {
    HelpScreen s;
    s.folder.write("orq_e.hlp", help_file());
    course::load_help(s.help, course::kTestHelpFile);
    const std::string before = s.console.screen_dump();
    s.console.key(kKeyEnter).key(kKeyEsc).key(kKeyF1);
    EXPECT_THROW(course::show_help(s.help, section), ScriptExhausted);  // still open after them
    // Section 0 fills 11 rows and section 1 fills 18, so the loop over all 20 also checks that the
    // rows below the text are blank.
    const int first = section == 0 ? 2 : 13, last = section == 0 ? 12 : 30;
    for (int r = 0; r < 20; ++r) {
      const int line = first + r;
      EXPECT_EQ(s.row(r), line <= last ? "help " + std::to_string(line) : "")
          << "section " << section;
    }
    EXPECT_EQ(s.console.attr_at(4, 5), 7);
    EXPECT_EQ(s.console.attr_at(3, 4), 112);  // frame style 3
    s.console.key(kKeySpace);
    // The first call ended by exception with its page still up. Closing after this second call
    // must bring back the screen from before the first one, not the help page left behind.
    course::show_help(s.help, section);
    EXPECT_EQ(s.console.screen_dump(), before);
    EXPECT_TRUE(winlib::window_table[4].save_buf.has_value());
  }
}

TEST(LoadHelp, FillsTheCapacityAndSplitsLongLines) {
  HelpScreen s;
  s.folder.write("menu1.hlp", course_test::numbered_lines(60));
  course::load_help(s.help, "menu1.hlp");
  EXPECT_STREQ(s.help.line[49].data(), "line 49\n");
  course::MenuHelpText menu;
  course::load_help(menu, "menu1.hlp");
  // The menu table is larger: it takes all 60 lines and leaves slot 61 as an empty string.
  EXPECT_STREQ(menu.line[60].data(), "line 60\n");
  EXPECT_STREQ(menu.line[61].data(), "");

  // A slot holds 74 characters and a terminator. The 80 w's are split into 74 and 6, so the rest
  // of the line takes slot 3 and "next" moves from slot 3 to slot 4. Line numbers in an index
  // therefore count slots, not file lines, after an overlong line.
  s.folder.write("orq_es.hlp", "index\n" + std::string(80, 'w') + "\nnext\n");
  course::load_help(s.help, "orq_es.hlp");
  EXPECT_STREQ(s.help.line[2].data(), std::string(74, 'w').c_str());
  EXPECT_STREQ(s.help.line[3].data(), "wwwwww\n");
  EXPECT_STREQ(s.help.line[4].data(), "next\n");
}

TEST(FindSection, ReadsTheHelpIndex) {
  struct Case {
    std::string index;
    int section;
    int first, last;
  };
  // Blank fields and fields beyond the end of a short index read as 0, so "  5" gives first 5 and
  // last 0. Section 8 is the last one, with its fields at offsets 24 and 51. Section 9 must give 0
  // and 0 and not read on into the last-line fields, which start at offset 27.
  const std::vector<Case> cases = {
      {"  2 13" + std::string(21, ' ') + " 12 30\n", 0, 2, 12},
      {"  2 13" + std::string(21, ' ') + " 12 30\n", 1, 13, 30},
      {"  2 13" + std::string(21, ' ') + " 12 30\n", 2, 0, 0},
      {"  5\n", 0, 5, 0},
      {std::string(24, ' ') + " 99" + std::string(24, ' ') + " 40\n", 8, 99, 40},
      {"  5", 9, 0, 0},  // no such section
  };
  for (const Case& c : cases) {
    course::HelpText help;
    // The index is put straight into slot 1, where load_help would place a file's first line, so
    // no file is needed.
    std::snprintf(help.line[1].data(), 75, "%s", c.index.c_str());
    const course::HelpSection s = course::find_section(course::help_lines(help), c.section);
    EXPECT_EQ(s.first, c.first) << c.index << " section " << c.section;
    EXPECT_EQ(s.last, c.last) << c.index << " section " << c.section;
  }
}

TEST(WriteSection, ShowsNothingForAnEmptySectionAndSkipsLinesOutsideTheTable) {
  HelpScreen s;
  winlib::window_open(4, 1);
  // The %21s with an empty string pads the seven unused first fields, giving section 0 the range 9
  // to 5 and section 1 the range 45 to 52.
  std::snprintf(s.help.line[1].data(), 75, "%3d%3d%21s%3d%3d\n", 9, 45, "", 5, 52);
  std::snprintf(s.help.line[45].data(), 75, "%s", "last\n");
  std::snprintf(s.help.line[49].data(), 75, "%s", "slot 49\n");
  course::write_section(course::help_lines(s.help), 0);  // last 5 < first 9
  for (int r = 0; r < 20; ++r) EXPECT_EQ(s.row(r), "");
  course::write_section(course::help_lines(s.help), 1);  // 45 .. 52: slots 50-52 do not exist
  EXPECT_EQ(s.row(0), "last");
  EXPECT_EQ(s.row(1), "slot 49");  // the unfilled slots 46-48 write nothing
  EXPECT_EQ(s.row(2), "");
}

TEST(LoadHelp, StopsWhenTheFileIsMissingOrUnreadable) {
  HelpScreen s;
  // The message carries the fixed word HELP_FILE, not the name of the file that was asked for.
  EXPECT_EQ(fatal_message(s.console, [&] { course::load_help(s.help, "orq_et.hlp"); }),
            "ERROR : can't open file HELP_FILE");
  using course_test::Planted;
  // A folder, a FIFO or a device must be refused as if it could not be opened. An ordinary open of
  // a FIFO for reading waits for a writer, so a loader that did that would hang here. The
  // kUnreadable case has its own message, an I/O error.
  for (const Planted what :
       {Planted::kFolder, Planted::kFifo, Planted::kDevice, Planted::kUnreadable}) {
    course_test::plant(s.folder.path() / "orq_et.hlp", what);
    EXPECT_EQ(fatal_message(s.console, [&] { course::load_help(s.help, "orq_et.hlp"); }),
              what == Planted::kUnreadable ? "ERROR : I/O error HELP_FILE"
                                           : "ERROR : can't open file HELP_FILE")
        << course_test::planted_name(what);
  }
}

}  // namespace

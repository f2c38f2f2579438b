// The menu end to end in a real terminal emulator: the student's road from the title screen
// through a new name and a few test answers back to the menu, a completed test on to its review,
// Tutorial Mode left and resumed through option D until it is completed, and a child program that
// is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/fixtures/small_course.h"
#include "tests/fixtures/tutorial_course.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The logo stays five to six seconds before the title screen.
constexpr milliseconds kPastLogo{12000};

// Section 0 of the menu's help is line 2.
const std::string kMenuHelp = "  2" + std::string(24, ' ') + "  2\nMenu help\n";

using test_support::trimmed;

// A logo whose upper half is colour 3 (white) and lower half colour 0 (the blue background):
// rows 0-99 of the 320 x 200 picture are the even rows from offset 0 and the odd ones from 8192.
std::string half_white_logo() {
  std::string picture(16384, '\0');
  for (int offset : {0, 8192}) picture.replace(offset, 4000, 4000, '\xFF');
  return picture;
}

// A student folder holding the small course, the menu's files and the score file of an earlier
// student who has completed the test.
void fill_course(const e2e::ScratchFolder& folder) {
  e2e::write_small_course(folder);
  folder.write("menu1.hlp", kMenuHelp);
  folder.write("orqlogo.pic", half_white_logo());
  folder.write("se_orq.dat", "Old Student\n1200\n1200\n4\n99\n" + std::string(75, '2'));
}

// The names in the folder, sorted.
std::vector<std::string> folder_listing(const e2e::ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each cell shows two blocks of 4 x 4 pixels as an upper half block: the upper in the foreground.
void expect_logo_cell(const e2e::Terminal& t, int row, int upper, int lower) {
  const e2e::Cell c = t.cell(row, 40);
  EXPECT_EQ(c.text, "\u2580") << "row " << row;
  EXPECT_EQ(e2e::pc_colour(c.fg), upper) << "row " << row;
  EXPECT_EQ(e2e::pc_colour(c.bg), lower) << "row " << row;
}

// The logo first, unless the terminal has no colours for it; then the title screen.
void pass_title_screen(e2e::Terminal& t, bool logo) {
  if (logo) {
    // 25 rows of 8 pixels: rows 0-11 white, row 12 white over blue, rows 13-24 blue.
    ASSERT_TRUE(t.wait_until([&] { return t.cell(0, 40).text == "\u2580"; })) << t.screen_dump();
    expect_logo_cell(t, 0, 15, 15);
    expect_logo_cell(t, 11, 15, 15);
    expect_logo_cell(t, 12, 15, 1);
    expect_logo_cell(t, 24, 1, 1);
  }
  ASSERT_TRUE(t.wait_for_text("<SPACE BAR> START", kPastLogo)) << t.screen_dump();
  ASSERT_TRUE(t.wait_for_text("CORVALE")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(0, 25, " ORQ ENGLISH MENU : TEST #1 ")) << t.screen_dump();
}

TEST(MenuRoad, NewNameThenAFewTestAnswersAndBackToTheMenu) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  e2e::Terminal t({.program = e2e::program("orq_menu"), .folder = folder.path().string()});
  pass_title_screen(t, true);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Test Mode completed")) << t.screen_dump();
  EXPECT_TRUE(t.wait_for_text_at(4, 10, "Old Student ")) << t.screen_dump();

  // F: a new student.
  t.send("f");
  ASSERT_TRUE(t.wait_for_text("Clear score file : No[X]  or  Yes[ ]")) << t.screen_dump();
  t.send("y");
  ASSERT_TRUE(t.wait_for_text("Enter Student Name: ")) << t.screen_dump();
  t.send("Robin Marsh");
  t.send(e2e::keys::kEnter);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "No options in progress")) << t.screen_dump();
  EXPECT_TRUE(t.wait_for_text_at(4, 10, "Robin Marsh ")) << t.screen_dump();
  EXPECT_EQ(folder.read("se_orq.dat"), "Robin Marsh\n2700\n2700\n0\n99\n" + std::string(75, '0'));

  // B: Test Mode, its introduction, three answers, Esc.
  const std::size_t before_child = t.output().size();
  t.send("b");
  ASSERT_TRUE(t.wait_for_text("Welcome to the test")) << t.screen_dump();
  t.send(e2e::keys::kSpace);  // leaves the introduction
  // Each answer brings the next question; the last one waited for is question 4.
  for (const auto& [number, answer] : {std::pair{1, "b"}, {2, "h"}, {3, "a"}}) {
    ASSERT_TRUE(t.wait_for_text("Question text of number " + std::to_string(number)))
        << t.screen_dump();
    t.send(answer);
  }
  ASSERT_TRUE(t.wait_for_text("Question text of number 4")) << t.screen_dump();
  t.send(e2e::keys::kEsc);

  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Test Mode in progress")) << t.screen_dump();
  EXPECT_TRUE(t.wait_for_text_at(4, 10, "Robin Marsh ")) << t.screen_dump();
  // The terminal went to Test Mode and back without leaving the alternate screen: the shell's
  // screen never showed between the two programs.
  EXPECT_EQ(t.output().find("\x1b[?1049l", before_child), std::string::npos);
  EXPECT_EQ(t.text(8, 24, 3), "[ ]");   // B open
  EXPECT_EQ(t.text(10, 24, 3), "** ");  // C closed
  const std::string scores = folder.read("se_orq.dat");
  EXPECT_EQ(scores.substr(0, 12), "Robin Marsh\n");
  EXPECT_EQ(scores.substr(scores.size() - 75, 3), "231") << scores;

  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);  // -99
}

// On a terminal without an alternate screen a child of the menu leaves its screen unmoved: no line
// feed scrolls it up (for a shell's prompt) before the menu draws over it.
TEST(MenuRoad, AChildOnATerminalWithoutAnAlternateScreenLeavesItsScreenUnmoved) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  e2e::Terminal t(
      {.program = e2e::program("orq_menu"), .folder = folder.path().string(), .term = "linux"});
  pass_title_screen(t, false);
  const std::size_t before_child = t.output().size();
  t.send("f");
  ASSERT_TRUE(t.wait_for_text("Clear score file : No[X]  or  Yes[ ]")) << t.screen_dump();
  t.send("n");
  ASSERT_TRUE(t.wait_for_text_at(0, 25, " ORQ ENGLISH MENU : TEST #1 ")) << t.screen_dump();
  t.settle();
  EXPECT_EQ(t.output().find('\n', before_child), std::string::npos);
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

// Keys typed ahead, before the menu has started the child they were meant for, reach that child:
// Space past the title screen, B for Test Mode and Space past its introduction, typed at once.
TEST(MenuRoad, KeysTypedAheadOfAChildReachIt) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  folder.write("se_orq.dat", "Kim\n2700\n2700\n0\n99\n" + std::string(75, '0'));
  e2e::Terminal t(
      {.program = e2e::program("orq_menu"), .folder = folder.path().string(), .term = "linux"});
  ASSERT_TRUE(t.wait_for_text("<SPACE BAR> START")) << t.screen_dump();
  t.send(" b ");
  ASSERT_TRUE(t.wait_for_text("Question text of number 1")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Test Mode in progress")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

TEST(MenuRoad, TutorialModeLeftAndResumedThroughOptionDUntilItIsCompleted) {
  // The tutorial course (its last passage holds three questions) with all but its last two
  // questions answered.
  e2e::ScratchFolder folder;
  tutorial_course::write_course(
      [&](const std::string& name, const std::string& bytes) { folder.write(name, bytes); });
  folder.write("menu1.hlp", kMenuHelp);
  const std::string before = std::string(61, '1');
  folder.write("se_orq.dat", tutorial_course::score_file("Robin Marsh", 5, before + "00"));
  e2e::Terminal t({.program = e2e::program("orq_menu"),
                   .folder = folder.path().string(),
                   .env = {"NO_COLOR=1"}});
  pass_title_screen(t, false);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Tutorial Mode in progress")) << t.screen_dump();
  EXPECT_EQ(t.text(8, 24, 3), "** ");   // B closed
  EXPECT_EQ(t.text(12, 24, 3), "[ ]");  // D open

  // D: the introduction, a wrong first try on question 62 (F G H J, best H), Esc.
  t.send("d");
  ASSERT_TRUE(t.wait_for_text("Tutorial introduction")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  62")) << t.screen_dump();
  t.send("f");
  ASSERT_TRUE(t.wait_for_text(" INCORRECT CHOICE F ")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Tutorial Mode in progress")) << t.screen_dump();
  EXPECT_EQ(folder.read("se_orq.dat"),
            tutorial_course::score_file("Robin Marsh", 5, before + "1" + std::string(23, '0')));

  // D again goes on from question 63, the last one (best D); its end comes back to the menu.
  t.send("D");
  ASSERT_TRUE(t.wait_for_text("Tutorial introduction")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  63")) << t.screen_dump();
  t.send("d");
  ASSERT_TRUE(t.wait_for_text(" BEST ANSWER D ")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text("-LAST QUESTION-")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Tutorial Mode completed")) << t.screen_dump();
  EXPECT_EQ(t.text(12, 24, 3), "** ");  // D closed
  EXPECT_EQ(t.text(14, 24, 3), "[ ]");  // E open
  EXPECT_EQ(folder.read("se_orq.dat"),
            tutorial_course::score_file("Robin Marsh", 8, before + "14" + std::string(22, '0')));
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

TEST(MenuRoad, TypingOnPastTheNamesEndNeverReachesTheMenu) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  e2e::Terminal t({.program = e2e::program("orq_menu"),
                   .folder = folder.path().string(),
                   .env = {"NO_COLOR=1"}});
  pass_title_screen(t, false);
  t.send("f");
  ASSERT_TRUE(t.wait_for_text("Clear score file : No[X]  or  Yes[ ]")) << t.screen_dump();
  t.send("y");
  ASSERT_TRUE(t.wait_for_text("Enter Student Name: ")) << t.screen_dump();
  EXPECT_EQ(t.text(23, 37, 24), " ...................... ");
  // At a person's speed, about eight keys a second: a full name refuses "-Dale" and waits for
  // Enter, so no key typed after the 22nd reaches the menu, however late it comes.
  for (const char ch : std::string_view("Christopher Montgomery-Dale")) {
    t.send(std::string(1, ch));
    t.settle(std::chrono::milliseconds(120));
  }
  EXPECT_EQ(t.text(22, 38, 22), "Christopher Montgomery");
  EXPECT_NE(t.text(2, 10, 22), "No options in progress") << t.screen_dump();
  t.send(e2e::keys::kEnter);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "No options in progress")) << t.screen_dump();
  EXPECT_EQ(trimmed(t.text(4, 10, 30)), "Christopher Montgomery");
  EXPECT_EQ(folder.read("se_orq.dat").substr(0, 23), "Christopher Montgomery\n");
  // Keys are read in order: had "D" reached the menu, Tutorial Mode would stand where Down moves
  // the mark from A to B.
  t.send(e2e::keys::kDown);
  ASSERT_TRUE(t.wait_for_text_at(8, 24, "[X]")) << t.screen_dump();
  EXPECT_EQ(t.text(6, 24, 3), "[ ]");
  EXPECT_EQ(trimmed(t.text(2, 10, 30)), "No options in progress");
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

TEST(MenuRoad, AChildsFatalErrorShowsUntilSpaceAndTheMenuComesBack) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  folder.write("se_orq.dat", "Pat Lee\n2700\n2700\n0\n99\n" + std::string(75, '0'));
  fs::remove(folder.path() / "orq_e.hlp");
  const std::vector<std::string> before = folder_listing(folder);
  e2e::Terminal t({.program = e2e::program("orq_menu"),
                   .folder = folder.path().string(),
                   .env = {"NO_COLOR=1"}});
  pass_title_screen(t, false);
  t.send("b");
  ASSERT_TRUE(t.wait_for_text("<SPACE BAR> CONTINUE")) << t.screen_dump();
  EXPECT_EQ(trimmed(t.text(10, 6, 60)), "orq_e stopped with an error:");
  EXPECT_EQ(trimmed(t.text(12, 6, 60)), "ERROR : can't open file HELP_FILE") << t.screen_dump();
  EXPECT_EQ(trimmed(t.text(13, 6, 60)), "file: orq_e.hlp");
  EXPECT_EQ(folder_listing(folder), before);  // the message came through no file
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "No options in progress")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

TEST(MenuRoad, AProgramRunAloneWritesNothingWhenItStopsOnAnError) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  fs::remove(folder.path() / "orq_e.hlp");
  const std::vector<std::string> before = folder_listing(folder);
  e2e::Terminal t(
      {.program = e2e::program("orq_e"), .folder = folder.path().string(), .env = {"NO_COLOR=1"}});
  EXPECT_EQ(t.wait_exit(), 99);
  EXPECT_NE(t.screen_dump().find("ERROR : can't open file HELP_FILE"), std::string::npos)
      << t.screen_dump();
  EXPECT_EQ(folder_listing(folder), before);
}

TEST(MenuRoad, AMissingChildProgramEndsTheMenuWith99) {
  // The menu alone in a folder of its own: none of its children lie beside it.
  e2e::ScratchFolder programs;
  const fs::path menu = programs.path() / "orq_menu";
  fs::copy_file(e2e::program("orq_menu"), menu);
  fs::permissions(menu, fs::perms::owner_all);
  e2e::ScratchFolder folder;
  folder.write("menu1.hlp", kMenuHelp);
  folder.write("se_orq.dat", "Pat Lee\n2700\n2700\n0\n99\n" + std::string(75, '0'));
  // Children are never taken from the course folder.
  folder.write("orq_e", "#!/bin/sh\nexit 0\n");
  fs::permissions(folder.path() / "orq_e", fs::perms::owner_all);

  // Without colours the logo is skipped, so no picture file is needed.
  e2e::Terminal t(
      {.program = menu.string(), .folder = folder.path().string(), .env = {"NO_COLOR=1"}});
  pass_title_screen(t, false);
  t.send("b");
  EXPECT_EQ(t.wait_exit(), 99);
  EXPECT_NE(t.output().find("No such file or directory"), std::string::npos) << t.screen_dump();
  const std::string named = "orq_menu could not start orq_e from " + programs.path().string() + "/";
  EXPECT_NE(t.output().find(named), std::string::npos) << t.output();
}

TEST(MenuRoad, ACompletedTestGoesOnToTheExplanation) {
  e2e::ScratchFolder folder;
  fill_course(folder);
  // A full last passage, so that answering every question completes the test.
  folder.write("orqv05.dat", small_course::question_bank_file(5, 15));
  folder.write("orq_ex.hlp", small_course::help_file());
  folder.write("se_orq.dat",
               small_course::score_file("Robin Marsh", 2700, 0, std::string(75, '0')));
  // Without colours the logo is skipped.
  e2e::Terminal t({.program = e2e::program("orq_menu"),
                   .folder = folder.path().string(),
                   .env = {"NO_COLOR=1"}});
  pass_title_screen(t, false);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "No options in progress")) << t.screen_dump();

  // B: every question answered with its first choice (A, or F on the F-J questions).
  t.send("b");
  ASSERT_TRUE(t.wait_for_text("Welcome to the test")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  for (int n = 1; n <= 75; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "QUESTION: %2d", n);
    ASSERT_TRUE(t.wait_for_text_at(10, 3, number)) << t.screen_dump();
    t.send(n % 2 == 0 ? "f" : "a");
  }
  ASSERT_TRUE(t.wait_for_text("-LAST QUESTION-")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Test Mode completed")) << t.screen_dump();
  const std::string scores = folder.read("se_orq.dat");
  EXPECT_EQ(scores.substr(scores.size() - 75), std::string(75, '1'));

  // C: the review of the incorrect answers starts at question 1 (best answer B).
  t.send("c");
  ASSERT_TRUE(t.wait_for_text_at(0, 22, " ORQ ENGLISH - [Explanation Mode] ")) << t.screen_dump();
  ASSERT_TRUE(t.wait_for_text("Welcome to the test")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text("<F5> to Examine INCORRECT Answers")) << t.screen_dump();
  t.send(e2e::keys::kF5);
  ASSERT_TRUE(t.wait_for_text("Start from beginning")) << t.screen_dump();
  t.send(e2e::keys::kF1);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   1")) << t.screen_dump();
  EXPECT_EQ(t.text(20, 2, 28), "      A     |     B         ");
  // Question 4 (best A) was right: Space passes over it to question 5.
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   2")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   3")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   5")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  ASSERT_TRUE(t.wait_for_text("<F1> to Examine ALL Questions")) << t.screen_dump();
  t.send(e2e::keys::kEsc);

  ASSERT_TRUE(t.wait_for_text_at(2, 10, "Test Mode completed")) << t.screen_dump();
  EXPECT_EQ(folder.read("se_orq.dat"), scores) << "the review changed nothing";
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

}  // namespace

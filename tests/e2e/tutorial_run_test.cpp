// Tutorial Mode end to end in a real terminal emulator: a wrong first try, the hint, a right
// second try and the session status, with the colours the student sees.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/vterm_harness.h"
#include "tests/fixtures/tutorial_course.h"

namespace {

// Plays one question of the tutorial in the emulated terminal: a wrong choice, the hint, the best
// choice and the status box, then Esc. Each key follows a wait for the screen it acts on. The cell
// checks come after a wait because they see only output that a wait has already read.
TEST(TutorialRunE2e, AWrongFirstTryTheHintARightSecondTryAndTheStatus) {
  e2e::ScratchFolder folder;
  tutorial_course::write_course(
      [&](const std::string& name, const std::string& bytes) { folder.write(name, bytes); });
  folder.write("se_orq.dat", tutorial_course::score_file("Robin Marsh", 0, std::string(75, '0')));
  e2e::Terminal t({.program = e2e::program("orq_et"), .folder = folder.path().string()});
  ASSERT_TRUE(t.wait_for_text("Tutorial introduction")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   1")) << t.screen_dump();
  EXPECT_EQ(t.text(1, 3, 20), "STUDENT: Robin Marsh");

  // Question 1's best answer is B.
  t.send("a");
  ASSERT_TRUE(t.wait_for_text(" INCORRECT CHOICE A ")) << t.screen_dump();
  EXPECT_EQ(t.text(20, 33, 18), "Q1 choice 1 line 1");
  // Light red is ANSI 9, which pc_colour turns into 8 | 4 = 12.
  EXPECT_EQ(e2e::pc_colour(t.cell(20, 33).fg), 12) << "a wrong choice's explanation is light red";
  EXPECT_EQ(t.text(12, 3, 1), "*");
  EXPECT_EQ(e2e::pc_colour(t.cell(12, 3).fg), 12);
  EXPECT_EQ(t.text(23, 1, 53), " <SPACE BAR> CONTINUE : <F2> HINT :  <F5> EXPLANATION");

  t.send(e2e::keys::kF2);
  ASSERT_TRUE(t.wait_for_text(" HINT ")) << t.screen_dump();
  EXPECT_EQ(t.text(19, 32, 14), "Q1 hint line 1");
  EXPECT_EQ(e2e::pc_colour(t.cell(19, 32).fg), 13) << "the hint is light magenta";

  t.send(e2e::keys::kSpace);
  // The row now marks the failed first choice with * and puts the X on the second, so the next key
  // is sent only once the choices are back.
  ASSERT_TRUE(t.wait_for_text_at(23, 1, " [*]    [X]    [ ]    [ ] :")) << t.screen_dump();
  t.send("b");
  ASSERT_TRUE(t.wait_for_text(" BEST ANSWER B ")) << t.screen_dump();
  EXPECT_EQ(t.text(19, 33, 18), "Q1 choice 2 line 1");
  EXPECT_EQ(e2e::pc_colour(t.cell(19, 33).fg), 10)
      << "the best answer's explanation is light green";
  // One copy of the cell, so its letter and both colours come from the same moment.
  const e2e::Cell label = t.cell(13, 3);
  EXPECT_EQ(label.text, "B");
  EXPECT_EQ(e2e::pc_colour(label.bg), 7) << "the best label in reverse video: black on grey";
  EXPECT_EQ(e2e::pc_colour(label.fg), 0);

  t.send(e2e::keys::kF8);
  ASSERT_TRUE(t.wait_for_text(" SESSION STATUS ")) << t.screen_dump();
  EXPECT_EQ(t.text(15, 11, 44), "  PUNCTUATION            1         0       1");
  t.send(e2e::keys::kSpace);
  // Waits until the status row is gone, so that Esc is not sent while the box still shows.
  ASSERT_TRUE(t.wait_until([&] { return t.text(15, 11, 14) != "  PUNCTUATION "; }))
      << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
  // Read only after the exit, when the program can no longer write the file.
  EXPECT_EQ(folder.read("se_orq.dat"),
            tutorial_course::score_file("Robin Marsh", 5, "1" + std::string(84, '0')));
}

}  // namespace

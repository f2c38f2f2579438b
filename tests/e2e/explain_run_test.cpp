// Explanation Mode end to end in a real terminal emulator: a reviewed wrong answer and a right one
// with the colours of the choices box and of the explanation, and a score file left as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/fixtures/small_course.h"

namespace {

int fg(const e2e::Terminal& t, int row, int column) {
  return e2e::pc_colour(t.cell(row, column).fg);
}

TEST(ExplainRunE2e, AWrongAnswerInRedBesideTheBestAnswerAndItsExplanation) {
  e2e::ScratchFolder folder;
  e2e::write_small_course(folder);
  folder.write("orq_ex.hlp", small_course::help_file());
  // Question 1 (best B) answered C, question 2 (best H) answered H.
  const std::string scores =
      small_course::score_file("Robin Marsh", 1500, 4, "33" + std::string(73, '2'));
  folder.write("se_orq.dat", scores);
  e2e::Terminal t({.program = e2e::program("orq_ex"), .folder = folder.path().string()});
  ASSERT_TRUE(t.wait_for_text("Welcome to the test")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text("<F1> to Examine ALL Questions")) << t.screen_dump();
  t.send(e2e::keys::kF1);
  ASSERT_TRUE(t.wait_for_text("Start from beginning")) << t.screen_dump();
  t.send(e2e::keys::kF1);

  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   1")) << t.screen_dump();
  EXPECT_EQ(t.text(1, 3, 20), "STUDENT: Robin Marsh");
  EXPECT_EQ(t.text(20, 2, 28), "      C     |     B         ") << t.screen_dump();
  EXPECT_EQ(fg(t, 20, 8), 12) << "my choice in light red";
  EXPECT_EQ(fg(t, 20, 20), 12) << "the best answer in light red beside a wrong one";
  EXPECT_EQ(fg(t, 20, 14), 7);
  EXPECT_EQ(t.text(11, 3, 2), "B ");
  // The best answer's label in reverse video: black on light grey.
  EXPECT_EQ(e2e::pc_colour(t.cell(11, 3).bg), 7);
  EXPECT_EQ(e2e::pc_colour(t.cell(11, 3).fg), 0);

  t.send(e2e::keys::kF5);
  ASSERT_TRUE(t.wait_for_text_at(17, 47, " EXPLANATION ")) << t.screen_dump();
  EXPECT_EQ(t.text(18, 33, 16), " MY CHOICE:    C");
  EXPECT_EQ(t.text(19, 33, 13), "Explanation 3");
  EXPECT_EQ(fg(t, 19, 33), 12) << "my choice's explanation in light red";
  EXPECT_EQ(t.text(20, 33, 16), " BEST ANSWER:  B");
  EXPECT_EQ(t.text(21, 33, 13), "Explanation 2");
  EXPECT_EQ(fg(t, 21, 33), 10) << "the best answer's explanation in light green";

  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:   2")) << t.screen_dump();
  ASSERT_TRUE(t.wait_for_text_at(20, 2, "      H     |     H         ")) << t.screen_dump();
  EXPECT_EQ(fg(t, 20, 8), 10) << "a right answer in light green";
  EXPECT_EQ(fg(t, 20, 20), 10);
  EXPECT_EQ(t.text(18, 32, 45), std::string(45, ' ')) << "the explanation closed with its question";

  t.send(e2e::keys::kEsc);
  ASSERT_TRUE(t.wait_for_text("<F1> to Examine ALL Questions")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
  EXPECT_EQ(folder.read("se_orq.dat"), scores);
}

}  // namespace

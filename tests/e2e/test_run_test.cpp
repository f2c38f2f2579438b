// Test Mode end to end in a real terminal emulator: a student answers a few questions, goes back
// one, and leaves with Esc; and a hang-up while the test runs keeps the answers and the time.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"

namespace {

// The seconds left that the score file holds (its line 2).
int saved_time_left(const e2e::ScratchFolder& folder) {
  const std::string text = folder.read("se_orq.dat");
  const auto start = text.find('\n') + 1;
  return std::stoi(text.substr(start, 4));
}

int shown_seconds(const e2e::Terminal& t) {
  const std::string clock = t.text(1, 67, 5);  // "mm:ss"
  return std::stoi(clock.substr(0, 2)) * 60 + std::stoi(clock.substr(3, 2));
}

void start_test(e2e::Terminal& t) {
  ASSERT_TRUE(t.wait_for_text("Welcome to the test")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  1")) << t.screen_dump();
  ASSERT_TRUE(t.wait_for_text_at(1, 56, "TIME LEFT: ")) << t.screen_dump();
}

TEST(TestRunE2e, AStudentAnswersGoesBackAndLeavesWithEsc) {
  e2e::ScratchFolder folder;
  e2e::write_small_course(folder, "Robin Marsh");
  e2e::Terminal t({.program = e2e::program("orq_e"), .folder = folder.path().string()});
  start_test(t);
  EXPECT_EQ(t.text(1, 3, 20), "STUDENT: Robin Marsh");
  EXPECT_EQ(e2e::pc_colour(t.cell(1, 56).fg), 12) << "the clock is light red";
  EXPECT_EQ(e2e::pc_colour(t.cell(1, 12).fg), 3) << "the name is cyan";
  EXPECT_EQ(t.text(23, 1, 31), " [X]   [ ]   [ ]   [ ]   [ ]  :");

  t.send("b");
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  2")) << t.screen_dump();
  EXPECT_EQ(t.text(22, 1, 27), " SKIP   F     G     H     J");
  t.send("h");
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  3")) << t.screen_dump();
  t.send(e2e::keys::kF3);
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  2")) << t.screen_dump();
  ASSERT_TRUE(t.wait_for_text_at(23, 1, " [ ]   [ ]   [ ]   [X]   [ ]  :")) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);

  const std::string saved = folder.read("se_orq.dat");
  const int left = saved_time_left(folder);
  EXPECT_GE(left, 2690);
  EXPECT_LE(left, 2700);
  char head[64];
  std::snprintf(head, sizeof head, "Robin Marsh\n%04d\n%04d\n1\n99\n", left, left);
  EXPECT_EQ(saved, head + std::string("23") + std::string(73, '0'));
}

TEST(TestRunE2e, AHangUpSavesTheAnswersAndTheTimeLeft) {
  e2e::ScratchFolder folder;
  e2e::write_small_course(folder);
  e2e::Terminal t({.program = e2e::program("orq_e"), .folder = folder.path().string()});
  start_test(t);
  t.send("c");
  ASSERT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  2")) << t.screen_dump();
  const int at_answer = saved_time_left(folder);  // saved the moment the answer was given
  // Let the clock run on two seconds, then close the terminal.
  const int shown = shown_seconds(t);
  ASSERT_TRUE(t.wait_until([&] { return shown_seconds(t) <= shown - 2; }, std::chrono::seconds(5)))
      << t.screen_dump();
  t.signal(SIGHUP);
  EXPECT_EQ(t.wait_exit(), 128 + SIGHUP);
  const std::string saved = folder.read("se_orq.dat");
  EXPECT_EQ(saved.substr(saved.size() - 75), "3" + std::string(74, '0'));
  EXPECT_LT(saved_time_left(folder), at_answer) << saved;
  EXPECT_NE(saved.find("\n1\n99\n"), std::string::npos) << saved;
}

}  // namespace

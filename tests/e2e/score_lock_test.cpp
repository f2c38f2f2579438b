// Two programs of the course on one student's score file, end to end: while Test Mode runs, a
// second Test Mode and Clear Score File show the in-use notice, leave with Space and write nothing,
// and the first goes on saving; each program takes its lock file with it when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"

namespace {

TEST(ScoreLockE2e, ASecondWriterWaitsForSpaceAndWritesNothing) {
  e2e::ScratchFolder folder;
  e2e::write_small_course(folder, "Robin Marsh");
  e2e::Terminal first({.program = e2e::program("orq_e"), .folder = folder.path().string()});
  ASSERT_TRUE(first.wait_for_text("Welcome to the test")) << first.screen_dump();
  first.send(e2e::keys::kSpace);
  ASSERT_TRUE(first.wait_for_text_at(10, 3, "QUESTION:  1")) << first.screen_dump();
  first.send("b");
  ASSERT_TRUE(first.wait_for_text_at(10, 3, "QUESTION:  2")) << first.screen_dump();
  const std::string after_one_answer = folder.read("se_orq.dat");
  ASSERT_EQ(after_one_answer.substr(after_one_answer.size() - 75, 2), "20");

  for (const char* program : {"orq_e", "oe_set"}) {
    e2e::Terminal second({.program = e2e::program(program), .folder = folder.path().string()});
    ASSERT_TRUE(second.wait_for_text_at(
        11, 11, "The score file is in use by another program of the course."))
        << program << "\n"
        << second.screen_dump();
    EXPECT_EQ(second.text(13, 30, 20), "<SPACE BAR> CONTINUE");
    second.send("y");  // not a key of the notice
    second.send(e2e::keys::kEsc);
    second.settle();
    EXPECT_TRUE(second.running()) << program;
    second.send(e2e::keys::kSpace);
    EXPECT_EQ(second.wait_exit(), 157) << program;
    EXPECT_EQ(folder.read("se_orq.dat"), after_one_answer) << program;
  }

  // The first program still holds the record and saves into it.
  first.send("h");
  ASSERT_TRUE(first.wait_for_text_at(10, 3, "QUESTION:  3")) << first.screen_dump();
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "se_orq.dat.lock"));
  first.send(e2e::keys::kEsc);
  EXPECT_EQ(first.wait_exit(), 157);
  const std::string saved = folder.read("se_orq.dat");
  EXPECT_EQ(saved.substr(saved.size() - 75, 3), "230");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "se_orq.dat.lock"));

  // Once it has ended, the next writer gets the file.
  e2e::Terminal next({.program = e2e::program("oe_set"), .folder = folder.path().string()});
  ASSERT_TRUE(next.wait_for_text("Clear score file")) << next.screen_dump();
  next.send("n");
  EXPECT_EQ(next.wait_exit(), 157);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "se_orq.dat.lock"));
}

}  // namespace

// Test Mode's clock and keys in a real terminal emulator: the first question comes with its TIME
// LEFT, the display shows every second once and in order, modified keys and unknown sequences do
// nothing on a question, and the program idles without spinning, with the clock shown or hidden.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"

namespace {

using std::chrono::milliseconds;

struct QuestionOne {
  e2e::ScratchFolder course;
  std::unique_ptr<e2e::Terminal> t;
  QuestionOne() {
    e2e::write_small_course(course);
    t = std::make_unique<e2e::Terminal>(
        e2e::Launch{.program = e2e::program("orq_e"), .folder = course.path().string()});
  }
  bool reach() {
    if (!t->wait_for_text("Press the space bar")) return false;
    t->send(e2e::keys::kSpace);
    return t->wait_for_text("Question text of number 1");
  }
};

// Seconds shown by "TIME LEFT: mm:ss" on row 1; -1 when the clock is not shown whole.
int shown_seconds(const e2e::Terminal& t) {
  const std::string text = t.text(1, 56, 16);
  if (text.rfind("TIME LEFT: ", 0) != 0 || text[13] != ':') return -1;
  const std::string mm = text.substr(11, 2), ss = text.substr(14, 2);
  if (mm.find_first_not_of(" 0123456789") != std::string::npos ||
      ss.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stoi(mm) * 60 + std::stoi(ss);
}

long voluntary_switches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

TEST(TestModeClock, TheFirstQuestionComesWithItsTimeLeft) {
  QuestionOne run;
  // The question's text and the clock arrive in one presentation: by the time the text has shown
  // (and the update has settled for 30 ms) the clock stands beside it.
  ASSERT_TRUE(run.reach()) << run.t->screen_dump();
  EXPECT_EQ(run.t->text(1, 56, 11), "TIME LEFT: ") << run.t->screen_dump();
  // The clock counts whole seconds of the system time, so a question that appears just before a
  // second turns may already show the first tick.
  const int shown = shown_seconds(*run.t);
  EXPECT_TRUE(shown == 2700 || shown == 2699) << run.t->screen_dump();
}

TEST(TestModeClock, StandsStillWhileTheSizeNoticeHidesTheTest) {
  QuestionOne run;
  ASSERT_TRUE(run.reach()) << run.t->screen_dump();
  const int before = shown_seconds(*run.t);
  run.t->resize(20, 70);
  ASSERT_TRUE(run.t->wait_for_text("Needs 80 x 25")) << run.t->screen_dump();
  run.t->settle(milliseconds(3000));
  run.t->resize(25, 80);
  ASSERT_TRUE(run.t->wait_for_text("Question text of number 1")) << run.t->screen_dump();
  run.t->settle(milliseconds(100));
  // Three seconds behind the notice cost none of them; a second may turn on each side of it.
  EXPECT_GE(shown_seconds(*run.t), before - 2) << run.t->screen_dump();
}

TEST(TestModeClock, ShowsEverySecondOnceAndInOrder) {
  QuestionOne run;
  ASSERT_TRUE(run.reach()) << run.t->screen_dump();
  std::vector<int> seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    run.t->wait_until([&] { return seen.empty() || shown_seconds(*run.t) != seen.back(); },
                      milliseconds(50));
    const int now = shown_seconds(*run.t);
    if (now >= 0 && (seen.empty() || now != seen.back())) seen.push_back(now);
  }
  ASSERT_GE(seen.size(), 5u);
  std::string shown;
  for (const int s : seen) shown += std::to_string(s) + " ";
  for (std::size_t i = 1; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], seen[i - 1] - 1) << "seconds shown: " << shown;
}

// Sequences that begin as those of Esc, F1, F3, F7 or Enter do (or as Esc and a letter) are none
// of those keys: a modified key without a PC form, or a sequence the decoder does not know.
TEST(TestModeClock, ModifiedKeysAndUnknownSequencesDoNothingOnAQuestion) {
  QuestionOne run;
  e2e::Terminal& t = *run.t;
  ASSERT_TRUE(run.reach()) << t.screen_dump();
  const std::string before = run.course.read("se_orq.dat");
  auto rows_but_the_clock = [&] {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r)
      if (r != 1) rows.push_back(t.row_text(r));
    return rows;
  };
  const std::vector<std::string> screen = rows_but_the_clock();
  for (const char* bytes : {"\x1b"
                            "b",
                            "\x1b[1;5F", "\x1b[1;3D", "\x1b[1;3F", "\x1b[3;5~", "\x1b[6;4~",
                            "\x1b[1;9A", "\x1b[25~", "\x1b[E", "\x1b[200~"}) {
    t.send(bytes);
    t.settle(milliseconds(60));
    SCOPED_TRACE(std::string("ESC") + (bytes + 1));
    ASSERT_TRUE(t.running());
    EXPECT_EQ(t.text(10, 3, 12), "QUESTION:  1");
    EXPECT_EQ(t.text(23, 1, 31), " [X]   [ ]   [ ]   [ ]   [ ]  :");
    EXPECT_GE(shown_seconds(t), 0) << "the clock stays shown";
    EXPECT_EQ(t.row_text(16).find("SESSION STATUS"), std::string::npos) << t.screen_dump();
  }
  // Nothing was answered, saved or opened; the next plain key still answers.
  EXPECT_EQ(run.course.read("se_orq.dat"), before);
  EXPECT_EQ(rows_but_the_clock(), screen) << t.screen_dump();
  t.send("b");
  EXPECT_TRUE(t.wait_for_text_at(10, 3, "QUESTION:  2")) << t.screen_dump();
}

// The program waits on a question in the key test: at most a wake-up a second or so with the
// clock shown (a key test that did not wait until the next second would show here), and none
// each second with the clock hidden.
TEST(TestModeClock, IdlesWithoutSpinning) {
  QuestionOne run;
  e2e::Terminal& t = *run.t;
  ASSERT_TRUE(run.reach()) << t.screen_dump();
  t.settle(milliseconds(300));
  auto switches_over_3s = [&] {
    const long before = voluntary_switches(t.pid());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) t.settle(milliseconds(100));
    return voluntary_switches(t.pid()) - before;
  };
  const long shown = switches_over_3s();
  EXPECT_LE(shown, 9) << "wake-ups in 3 s with the clock shown";
  t.send(e2e::keys::kF7);
  ASSERT_TRUE(t.wait_until([&] { return t.text(1, 56, 16) == std::string(16, ' '); }))
      << t.screen_dump();
  t.settle(milliseconds(300));
  const long hidden = switches_over_3s();
  EXPECT_LE(hidden, 2) << "wake-ups in 3 s with the clock hidden";
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

}  // namespace

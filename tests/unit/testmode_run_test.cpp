// The timed test run in-process on the headless console with a fake clock over a small course:
// introduction, resume points, answering and skipping, F3, the review pass, the clock and its
// expiry, the status box, and the score file as saved.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support.h"
#include "testmode/test_mode.h"
#include "testmode_fixture.h"

namespace {

using platform::HeadlessConsole;
using namespace platform;  // key codes
using test_support::score_file;
using test_support::ScratchFolder;

std::string zeros(int n) { return std::string(n, '0'); }

using test_support::trimmed;

struct TestRun {
  ScratchFolder folder;
  HeadlessConsole console;

  explicit TestRun(const std::string& answers, int time_left = 2700) {
    test_support::write_test_course(folder);
    folder.write("se_orq.dat", score_file("Pat Lee", time_left, 1, answers));
  }
  // Runs orq_e to its exit and returns the code.
  int run() {
    return run_to_exit([] { testmode::orq_e_main(); });
  }
  // Runs orq_e until it waits for more than the script holds; the screen then shows that moment.
  void run_until_waiting() { EXPECT_THROW(testmode::orq_e_main(), ScriptExhausted); }
  std::string saved() const { return folder.read("se_orq.dat"); }
  std::string question_number() const { return console.text(10, 13, 2); }
};

TEST(TestRun, IntroductionFirstThenTheFirstQuestionWithItsScreen) {
  TestRun t(zeros(75));
  t.run_until_waiting();
  EXPECT_EQ(t.console.text(4, 5, 19), "Welcome to the test");  // section 0 in window 4
  EXPECT_EQ(t.console.char_at(3, 4), 0xDA);
  EXPECT_EQ(t.console.attr_at(3, 4), 112);  // frame style 3

  TestRun u(zeros(75));
  u.console.wait(100).type(" ").wait(10);  // the 100 s of reading the introduction are not charged
  u.run_until_waiting();
  const HeadlessConsole& c = u.console;
  EXPECT_EQ(c.text(10, 3, 12), "QUESTION:  1");
  EXPECT_EQ(c.attr_at(10, 14), 14);
  EXPECT_EQ(c.text(1, 3, 16), "STUDENT: Pat Lee");
  EXPECT_EQ(c.attr_at(1, 12), 3);
  EXPECT_EQ(c.text(1, 56, 16), "TIME LEFT: 44:50");
  EXPECT_EQ(c.attr_at(1, 56), 12);
  EXPECT_EQ(c.text(11, 3, 26), "Question text of number 1 ");
  EXPECT_EQ(c.attr_at(11, 3), 3);
  EXPECT_EQ(trimmed(c.row_text(22)), "  SKIP   A     B     C     D");
  EXPECT_EQ(c.text(23, 1, 31), " [X]   [ ]   [ ]   [ ]   [ ]  :");
  EXPECT_EQ(c.attr_at(23, 3), 3);
  EXPECT_EQ(c.text(3, 4, 16), "Passage 1 line 2");
  EXPECT_EQ(c.attr_at(3, 4), 3);   // even line
  EXPECT_EQ(c.attr_at(4, 4), 14);  // odd line
  EXPECT_EQ(c.text(23, 34, 13), "PASSAGE| Line");
}

TEST(TestRun, KeysOfTheAnswerLoopStoreTheirCodes) {
  struct Case {
    const char* what;
    int resume;  // entry of the first unanswered question
    std::vector<std::uint16_t> keys;
    char stored;
  };
  const std::uint16_t enter = kKeyEnter;
  const std::vector<Case> cases = {
      {"letter on A-D", 0, {key_for_char('c')}, '3'},
      {"upper case letter", 0, {key_for_char('D')}, '4'},
      {"F-G-H-J letter", 1, {key_for_char('g')}, '2'},
      {"upper case F-G-H-J", 1, {key_for_char('G')}, '2'},
      {"A-D letter on F-G-H-J does nothing", 1, {key_for_char('a'), enter}, '9'},
      {"s skips", 1, {key_for_char('s')}, '9'},
      {"S skips on A-D", 0, {key_for_char('S')}, '9'},
      {"Enter on a new question skips", 0, {enter}, '9'},
      {"Right twice", 0, {kKeyRight, kKeyRight, enter}, '2'},
      {"Left wraps from SKIP to the last box", 0, {kKeyLeft, enter}, '4'},
      {"Right wraps from the last box to SKIP", 0, {kKeyLeft, kKeyRight, enter}, '9'},
      {"Space moves right", 0, {kKeySpace, enter}, '1'},
      {"Space wraps", 0, {kKeySpace, kKeySpace, kKeySpace, kKeySpace, kKeySpace, enter}, '9'},
      {"other keys do nothing", 0, {key_for_char('x'), kKeyF10, kKeyTab, enter}, '9'},
  };
  for (const Case& c : cases) {
    const std::string before(c.resume, '1');
    TestRun t(before + zeros(75 - c.resume));
    t.console.type(" ");
    for (std::uint16_t k : c.keys) t.console.key(k);
    t.console.key(kKeyEsc);
    EXPECT_EQ(t.run(), -99) << c.what;
    const std::string file = t.saved();
    EXPECT_EQ(file.substr(file.size() - 75 + c.resume, 1), std::string(1, c.stored)) << c.what;
  }
}

TEST(TestRun, EachAnswerIsSavedTheMomentItIsGiven) {
  TestRun t(zeros(75));
  t.console.type(" ").wait(10).type("b").wait(3);
  t.run_until_waiting();
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 2690, 1, "2" + zeros(74)));
  EXPECT_EQ(t.question_number(), " 2");
}

TEST(TestRun, ResumesAtTheFirstUnansweredQuestion) {
  struct Case {
    int first_zero;
    const char* number;
    const char* passage_line;
  };
  const std::vector<Case> cases = {
      {0, " 1", "Passage 1 line 2"},
      {31, "32", "Passage 3 line 2"},
      {60, "61", "Passage 5 line 2"},
  };
  for (const Case& c : cases) {
    TestRun t(std::string(c.first_zero, '9') + zeros(75 - c.first_zero));
    t.console.type(" ");
    t.run_until_waiting();
    EXPECT_EQ(t.question_number(), c.number);
    EXPECT_EQ(t.console.text(3, 4, 16), c.passage_line);
  }
}

TEST(TestRun, ThePassageWindowFollowsTheMarkOfTheQuestion) {
  // Question 32's mark, written as the test's number, lies below the window; question 31's, as
  // its number within the passage, above the window that 32 left.
  for (const bool back : {false, true}) {
    TestRun t(std::string(31, '9') + zeros(44));
    t.folder.write("orqv03.p1", small_course::marked_passage_file(3, {{9, 32}, {5, 1}}));
    t.console.type(" ");
    if (back) t.console.key(kKeyF3);
    t.run_until_waiting();
    EXPECT_EQ(t.question_number(), back ? "31" : "32");
    EXPECT_EQ(t.console.text(3, 4, 16), back ? "Passage 3 line 4" : "Passage 3 line 8");
  }
}

TEST(TestRun, PreviousQuestionKeepsCodesAndCrossesPassages) {
  // F3 on question 1 stays there with the notice.
  TestRun first(zeros(75));
  first.console.type(" ").key(kKeyF3);
  first.run_until_waiting();
  EXPECT_EQ(first.console.text(18, 11, 34), "                 -FIRST QUESTION- ");
  EXPECT_EQ(first.console.text(23, 26, 20), "<SPACE BAR> CONTINUE");
  TestRun back(zeros(75));
  back.console.type(" ").key(kKeyF3).type(" ");
  back.run_until_waiting();
  EXPECT_EQ(back.question_number(), " 1");
  EXPECT_EQ(back.console.char_at(18, 28), ' ');  // the box has closed

  // F3 on the first question of passage 2 goes to question 15 with passage 1's bank; the stored
  // answer is preselected and F3 stores nothing.
  TestRun cross(std::string(14, '1') + "2" + zeros(60));
  cross.console.type(" ").key(kKeyF3);
  cross.run_until_waiting();
  EXPECT_EQ(cross.question_number(), "15");
  EXPECT_EQ(cross.console.text(11, 3, 27), "Question text of number 15 ");
  EXPECT_EQ(cross.console.text(23, 1, 31), " [ ]   [ ]   [X]   [ ]   [ ]  :");
  EXPECT_EQ(cross.console.text(3, 4, 16), "Passage 1 line 2");
  TestRun keep(std::string(14, '1') + "2" + zeros(60));
  keep.console.type(" ").key(kKeyF3).key(kKeyEnter).key(kKeyF3).key(kKeyEsc);
  EXPECT_EQ(keep.run(), -99);
  EXPECT_EQ(keep.saved(), score_file("Pat Lee", 2700, 1, std::string(14, '1') + "2" + zeros(60)));
}

TEST(TestRun, LastQuestionOffersTheReviewPassAndEscSaves) {
  // Passage 5 holds two questions: answering them reaches the end of the test.
  const std::string done = std::string(60, '3');
  TestRun t(done + zeros(15));
  t.console.type(" ").type("a").type("j");
  t.run_until_waiting();
  EXPECT_EQ(t.console.text(18, 11, 34), "                 -LAST QUESTION-  ");
  EXPECT_EQ(t.console.text(23, 18, 37), "<SPACE BAR> REVIEW TEST :  <ESC> EXIT");

  TestRun review(done + zeros(15));
  review.console.type(" ").type("a").type("j").type(" ");
  review.run_until_waiting();
  EXPECT_EQ(review.question_number(), " 1");
  EXPECT_EQ(review.console.text(23, 1, 31), " [ ]   [ ]   [ ]   [X]   [ ]  :");
  EXPECT_EQ(review.console.text(3, 4, 16), "Passage 1 line 2");

  TestRun esc(done + zeros(15));
  esc.console.type(" ").type("a").type("j").key(kKeyEsc);
  EXPECT_EQ(esc.run(), -99);
  // Question 62 is the last that the course holds: the test is completed by answering.
  EXPECT_EQ(esc.saved(), score_file("Pat Lee", 2700, 4, done + "14" + zeros(13)));
  TestRun open(done + zeros(15));
  open.console.type(" ").type("a").key(kKeyEsc);
  EXPECT_EQ(open.run(), -99);
  EXPECT_EQ(open.saved(), score_file("Pat Lee", 2700, 1, done + "1" + zeros(14)));
}

TEST(TestRun, ACompletedTestEndsAfterTheIntroductionWithoutSaving) {
  // Every question that the course holds has a code: all 75, or the 62 of its short last passage.
  for (const std::string& answers : {std::string(75, '2'), std::string(62, '2') + zeros(13)}) {
    const std::string odd = "Pat Lee\n2000\n1500\n1\n99\n" + answers;
    TestRun t(answers);
    t.folder.write("se_orq.dat", odd);
    t.console.type(" ");
    t.run_until_waiting();
    EXPECT_EQ(t.console.text(18, 11, 34), "                 -TEST COMPLETED- ") << answers;
    TestRun u(answers);
    u.folder.write("se_orq.dat", odd);
    u.console.type("  ");
    EXPECT_EQ(u.run(), -99);
    EXPECT_EQ(u.saved(), odd);
  }
}

TEST(TestRun, TheClockExpiresOneSecondAfterTheDeadline) {
  TestRun t(zeros(75), 3);
  t.console.type(" ").wait(3);
  t.run_until_waiting();
  EXPECT_EQ(t.console.text(1, 56, 16), "TIME LEFT:  0:00");  // at the deadline the test goes on
  EXPECT_EQ(t.console.text(18, 11, 34).find("EXPIRED"), std::string::npos);

  TestRun e(zeros(75), 3);
  e.console.type(" ").wait(4);
  e.run_until_waiting();
  EXPECT_EQ(e.console.text(18, 11, 34), "                 -TIME EXPIRED-   ");
  EXPECT_EQ(e.saved(), score_file("Pat Lee", 0, 4, zeros(75)));
  TestRun ends(zeros(75), 3);
  ends.console.type(" ").wait(4).type(" ");
  EXPECT_EQ(ends.run(), -99);

  TestRun zero(zeros(75), 0);
  zero.console.type(" ").wait(1).type(" ");
  EXPECT_EQ(zero.run(), -99);
  EXPECT_EQ(zero.saved(), score_file("Pat Lee", 0, 4, zeros(75)));
}

TEST(TestRun, TheClockStopsWhileTheTerminalHidesTheTest) {
  // 5 s shown, 100 s behind the too-small notice, 5 s shown: 10 s are charged.
  TestRun t(zeros(75));
  t.console.type(" ").wait(5).hidden_wait(100).wait(5);
  t.run_until_waiting();
  EXPECT_EQ(t.console.text(1, 56, 16), "TIME LEFT: 44:50");
  TestRun saved(zeros(75));
  saved.console.type(" ").wait(5).hidden_wait(100).wait(5).key(kKeyEsc);
  EXPECT_EQ(saved.run(), -99);
  EXPECT_EQ(saved.saved(), score_file("Pat Lee", 2690, 1, zeros(75)));

  // A test with 3 s left does not expire behind the notice; it does 4 s after it is gone.
  TestRun held(zeros(75), 3);
  held.console.type(" ").hidden_wait(60).wait(3);
  held.run_until_waiting();
  EXPECT_EQ(held.console.text(1, 56, 16), "TIME LEFT:  0:00");
  TestRun expires(zeros(75), 3);
  expires.console.type(" ").hidden_wait(60).wait(4);
  expires.run_until_waiting();
  EXPECT_EQ(expires.console.text(18, 11, 34), "                 -TIME EXPIRED-   ");
}

TEST(TestRun, LoadingAQuestionBankIsNotCharged) {
  // Every clock reading takes 10 s, so each bank load (read before and after) takes 10 s.
  TestRun t(std::string(14, '1') + zeros(61));
  t.console.set_seconds_per_reading(10);
  t.console.type(" ").type("a").wait(1).key(kKeyEsc);
  EXPECT_EQ(t.run(), -99);
  // Clock started at T+30 (deadline T+2730), the load of bank 2 gave back 10 s, and the one clock
  // step read T+61: 2740 - 61 = 2679 left.
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 2679, 1, std::string(14, '1') + "1" + zeros(60)));
}

TEST(TestRun, HiddenClockSavesTheTimeOfTheMomentItWasHidden) {
  TestRun t(zeros(75));
  t.console.type(" ").wait(5).key(kKeyF7).wait(20).key(kKeyEsc);
  EXPECT_EQ(t.run(), -99);
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 2695, 1, zeros(75)));

  TestRun shown(zeros(75));
  shown.console.type(" ").wait(5).key(kKeyF7).wait(20);
  shown.run_until_waiting();
  EXPECT_EQ(shown.console.text(1, 56, 16), std::string(16, ' '));
  TestRun again(zeros(75));
  again.console.type(" ").wait(5).key(kKeyF7).wait(20).key(kKeyF7).wait(1);
  again.run_until_waiting();
  EXPECT_EQ(again.console.text(1, 56, 16), "TIME LEFT: 44:34");  // the time kept running
}

TEST(TestRun, StatusBoxCountsViewedAnsweredAndSkipped) {
  TestRun t(std::string(10, '1') + std::string(3, '9') + zeros(62));
  t.console.type(" ").wait(60).key(kKeyF8);
  t.run_until_waiting();
  const HeadlessConsole& c = t.console;
  EXPECT_EQ(c.text(16, 10, 53).find(" SESSION STATUS "), 18u);
  EXPECT_EQ(c.char_at(16, 10), 0xC9);  // double frame
  EXPECT_EQ(c.text(18, 28, 16), "TIME LEFT: 44:00");
  EXPECT_EQ(c.text(19, 25, 26), " Questions viewed       13");
  EXPECT_EQ(c.text(20, 25, 26), " Questions answered     10");
  EXPECT_EQ(c.text(21, 25, 26), " Questions skipped       3");
  EXPECT_EQ(c.attr_at(19, 26), 13);
}

TEST(TestRun, AHangUpSavesTheAnswersAsEscDoes) {
  TestRun t(zeros(75));
  t.console.type(" ").wait(7).type("c").wait(2).stop(SIGHUP);
  EXPECT_EQ(t.run(), 128 + SIGHUP);
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 2691, 1, "3" + zeros(74)));
}

TEST(TestRun, TheQuestionScreenAsTheStudentSeesIt) {
  TestRun t(std::string(15, '1') + "3" + zeros(59));
  t.console.type(" ").wait(75).key(kKeyF3).wait(1);
  t.run_until_waiting();
  // Passage 2 on screen, question 16 lettered F-J with its stored H preselected, the clock running.
  EXPECT_EQ(test_support::screen_text(t.console),
            R"(                          ORQ ENGLISH - [Test Mode]
   STUDENT: Pat Lee                                     TIME LEFT: 43:44
   ┌───────────────────────────────────────────────────────────────────────┐
   │Passage 2 line 2                                                       │
   │Passage 2 line 3                                                       │
   │Passage 2 line 4                                                       │
   │Passage 2 line 5                                                       │
   │Passage 2 line 6                                                       │
   │Passage 2 line 7                                                       │
   └───────────────────────────────────────────────────────────────────────┘
   QUESTION: 16
   Question text of number 16
   F. one  G. two  H. three  J. four









  SKIP   F     G     H     J
  [ ]   [ ]   [ ]   [X]   [ ]  :  PASSAGE| Line <↑> <↓>, Full <Home>
 <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS
)");
  EXPECT_EQ(test_support::attribute_grid(t.console), R"(
............ccccccc.....................................rrrrrrrrrrrrrrrr

....cccccccccccccccc
....yyyyyyyyyyyyyyyy
....cccccccccccccccc
....yyyyyyyyyyyyyyyy
....cccccccccccccccc
....yyyyyyyyyyyyyyyy

.............yy
...cccccccccccccccccccccccccc
...ccccccccccccccccccccccccccccccccc










.....................c

)");
}

}  // namespace

// The tutorial run in-process on the headless console over the small tutorial course (its last
// passage holds three questions): the topic tally, resume points, the completed course, Esc in
// every state with what it stores, the saved file byte for byte, and hang-ups.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tutorial_fixture.h"

namespace {

using namespace platform;  // key codes
using namespace tutorial_test;
using tutorial_course::score_file;
using Rows = std::vector<std::string>;

const std::uint16_t space = kKeySpace;

// Rows 15-20 of the status window: one per topic.
Rows tally_rows(const HeadlessConsole& c) {
  Rows rows;
  for (int r = 15; r <= 20; ++r) rows.push_back(trimmed(c.text(r, 11, 51)));
  return rows;
}

TEST(TutorialRun, TheTallyCountsPerTopicAndTry) {
  // Question 1 (topic 1) right at once, 2 (topic 2) right on the second try, 3 (topic 3) wrong
  // twice; F8 on question 4 (topic 4) counts it before any answer.
  TutorialRun t(zeros(75));
  t.console.key(space).type("b ").type("f h ").type("a b  ").key(kKeyF8);
  t.run_until_waiting();
  EXPECT_EQ(t.question_number(), " 4");
  EXPECT_EQ(tally_rows(t.console), (Rows{
                                       "  PUNCTUATION            1         1       0",
                                       "  GRAMMAR / USAGE        1         0       1",
                                       "  SENTENCE STRUCTURE     1         0       0",
                                       "  STRATEGY               1         0       0",
                                       "  ORGANIZATION           0         0       0",
                                       "  STYLE                  0         0       0",
                                   }));
  EXPECT_EQ(t.console.text(12, 11, 43), "                                    CORRECT");
  EXPECT_EQ(t.console.text(13, 11, 46), "  TOPIC             QUESTIONS    try 1   try 2");
  EXPECT_EQ(t.console.text(23, 26, 20), "<SPACE BAR> CONTINUE");
  EXPECT_EQ(t.console.attr_at(15, 12), 13);
  EXPECT_EQ(t.console.char_at(11, 10), 0xC9) << "frame style 2";

  // A resumed run counts only its own questions.
  TutorialRun resumed(std::string(3, '2') + zeros(72));
  resumed.console.key(space).key(kKeyF8);
  resumed.run_until_waiting();
  EXPECT_EQ(resumed.question_number(), " 4");
  EXPECT_EQ(tally_rows(resumed.console)[3], "  STRATEGY               1         0       0");
  EXPECT_EQ(tally_rows(resumed.console)[0], "  PUNCTUATION            0         0       0");
  // Only Space closes it.
  TutorialRun closes(zeros(75));
  closes.console.key(space).key(kKeyF8).key(kKeyEsc).key(kKeyEnter).key(space);
  closes.run_until_waiting();
  EXPECT_EQ(closes.console.text(11, 3, 18), "Stem of question 1");
}

TEST(TutorialRun, ResumesAtTheFirstQuestionWithoutAnAnswer) {
  struct Case {
    int answered;
    const char* number;
    const char* passage_line;
  };
  const std::vector<Case> cases = {
      {0, " 1", "Passage 1 line 2"},
      {31, "32", "Passage 3 line 2"},
      {61, "62", "Passage 5 line 2"},
  };
  for (const Case& c : cases) {
    TutorialRun t(std::string(c.answered, '9') + zeros(75 - c.answered));
    t.run_until_waiting();
    EXPECT_EQ(t.console.text(4, 5, 21), "Tutorial introduction") << c.answered;
    t.console.key(space);
    t.run_until_waiting();
    EXPECT_EQ(t.question_number(), c.number);
    EXPECT_EQ(t.console.text(3, 4, 16), c.passage_line);
  }
}

TEST(TutorialRun, ThePassageWindowFollowsTheMarkOfTheQuestion) {
  TutorialRun t(std::string(31, '9') + zeros(44));
  t.folder.write("orqv03.p1", small_course::marked_passage_file(3, {{9, 32}}));
  t.console.key(space);
  t.run_until_waiting();
  EXPECT_EQ(t.question_number(), "32");
  EXPECT_EQ(t.console.text(3, 4, 16), "Passage 3 line 8");
}

// Bank 3 with question 32's header naming no passage (0) and topic 9, which no topic has.
std::string bank_3_with_a_bare_question() {
  std::string bank = tutorial_course::question_bank_file(3, 15);
  std::size_t line = 0;
  while (bank.compare(line + 18, 3, " 32") != 0) line = bank.find('\n', line) + 1;
  bank.replace(line + 36, 3, "  0");
  bank.replace(line + 42, 3, "  9");
  return bank;
}

TEST(TutorialRun, AQuestionNamingNoPassageOrTopicShowsItsBanksPassageAndNoTopic) {
  // Resumed at it, the window shows the passage of its bank.
  TutorialRun at(std::string(31, '9') + zeros(44));
  at.folder.write("orqv03.dat", bank_3_with_a_bare_question());
  at.console.key(space);
  at.run_until_waiting();
  EXPECT_EQ(at.question_number(), "32");
  EXPECT_EQ(at.console.text(3, 4, 16), "Passage 3 line 2");
  EXPECT_EQ(at.console.text(1, 52, 27), "TOPIC:                     ");
  // Reached from question 31, the passage stays and 31's topic goes.
  TutorialRun after(std::string(30, '9') + zeros(45));
  after.folder.write("orqv03.dat", bank_3_with_a_bare_question());
  after.console.key(space).key(kKeyUp).type("d ");
  after.run_until_waiting();
  EXPECT_EQ(after.question_number(), "32");
  EXPECT_EQ(after.console.text(3, 4, 16), "Passage 3 line 3");
  EXPECT_EQ(after.console.text(1, 52, 27), "TOPIC:                     ");
}

TEST(TutorialRun, AWorkedCourseShowsTestCompletedAndWritesNothing) {
  // Every question of the course answered: all 75, or the three that the last passage holds.
  for (const std::string& answers :
       {std::string(75, '3'), std::string(63, '3') + zeros(12), std::string(63, '3') + zeros(22)}) {
    const std::string file = "Pat Lee\n0100\n0200\n4\n07\n" + answers;
    TutorialRun t(zeros(75));
    t.folder.write("se_orq.dat", file);
    t.console.key(kKeyEsc).key(kKeyEnter);
    t.run_until_waiting();
    EXPECT_EQ(t.console.text(22, 28, 16), "-TEST COMPLETED-") << answers.size();
    EXPECT_EQ(t.console.attr_at(22, 28), 12);
    EXPECT_EQ(t.console.text(23, 26, 20), "<SPACE BAR> CONTINUE");
    for (const std::string& row : tally_rows(t.console))
      EXPECT_EQ(row.substr(20), "     0         0       0");
    TutorialRun u(zeros(75));
    u.folder.write("se_orq.dat", file);
    u.console.key(space);
    EXPECT_EQ(u.run(), -99);
    EXPECT_EQ(u.saved(), file);
  }
}

TEST(TutorialRun, TheLastQuestionOfAShortLastPassageCompletesTheCourse) {
  // Question 63 is the last the course holds (best D, topic 3).
  TutorialRun t(std::string(62, '1') + zeros(13));
  t.console.key(space).type("d ").key(space).key(kKeyEnter);
  t.run_until_waiting();
  EXPECT_EQ(t.console.text(22, 28, 16), "-LAST QUESTION- ");
  EXPECT_EQ(t.console.text(23, 31, 10), "<ESC> EXIT");
  EXPECT_EQ(tally_rows(t.console)[2], "  SENTENCE STRUCTURE     1         1       0");

  TutorialRun done(std::string(62, '1') + zeros(13));
  done.console.key(space).type("d ").key(kKeyEsc);
  EXPECT_EQ(done.run(), -99);
  const std::string completed = score_file("Pat Lee", 8, std::string(62, '1') + "4" + zeros(22));
  EXPECT_EQ(done.saved(), completed);

  // The next run finds nothing left.
  TutorialRun next(zeros(75));
  next.folder.write("se_orq.dat", completed);
  next.console.key(space);
  EXPECT_EQ(next.run(), -99);
  EXPECT_EQ(next.saved(), completed);
}

TEST(TutorialRun, EscInEveryStateSavesWhatTheFirstTryStored) {
  struct Case {
    const char* state;
    std::vector<std::uint16_t> keys;  // on question 1: best B
    char stored;
  };
  const std::uint16_t a = key_for_char('a');
  const std::uint16_t b = key_for_char('b');
  const std::uint16_t c = key_for_char('c');
  const std::vector<Case> cases = {
      {"first try", {}, '0'},
      {"first try, cursor moved", {kKeyRight}, '0'},
      {"wrong once", {a}, '1'},
      {"wrong once with the hint", {a, kKeyF2}, '1'},
      {"second try", {a, space}, '1'},
      {"best on the second try", {a, space, b}, '1'},
      {"wrong twice", {a, space, c}, '1'},
      {"shown best", {a, space, c, space}, '1'},
      {"best on the first try", {b}, '2'},
  };
  for (const Case& k : cases) {
    TutorialRun t(zeros(75), 0);
    t.console.key(space);
    for (std::uint16_t key : k.keys) t.console.key(key);
    t.console.key(kKeyEsc);
    EXPECT_EQ(t.run(), -99) << k.state;
    EXPECT_EQ(t.saved(), score_file("Pat Lee", 5, k.stored + zeros(84))) << k.state;
    EXPECT_EQ(trimmed(t.console.row_text(22)), "   A      B      C      D") << k.state;
    EXPECT_EQ(trimmed(t.console.row_text(23)), "  [ ]    [ ]    [ ]    [ ] :") << k.state;
  }
  // Esc after moving on keeps every first try; the next run starts after them.
  TutorialRun two(zeros(75), 0);
  two.console.key(space).type("b ").type("g").key(kKeyEsc);
  EXPECT_EQ(two.run(), -99);
  const std::string saved = score_file("Pat Lee", 5, "22" + zeros(83));
  EXPECT_EQ(two.saved(), saved);
  TutorialRun again(zeros(75));
  again.folder.write("se_orq.dat", saved);
  again.console.key(space);
  again.run_until_waiting();
  EXPECT_EQ(again.question_number(), " 3");
}

TEST(TutorialRun, EachFirstTryIsSavedTheMomentItIsMade) {
  // The second try is never stored; the entries past the course's 75 are carried as read.
  const std::string extra = "0123456789";
  TutorialRun t("4" + zeros(74) + extra);
  t.console.key(space).type("f");
  t.run_until_waiting();
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 5, "41" + zeros(73) + extra));
  TutorialRun u("4" + zeros(74) + extra);
  u.console.key(space).type("f ").type("h");
  u.run_until_waiting();
  EXPECT_EQ(u.saved(), score_file("Pat Lee", 5, "41" + zeros(73) + extra));
}

TEST(TutorialRun, CompletionLooksAtEveryQuestionTheCourseHolds) {
  // An open question in passage 2 while the last passage is already answered: answering it
  // completes the course, and learning the last passage's size leaves passage 2's bank and its
  // record starts as they were.
  const std::string answers = std::string(19, '1') + "0" + std::string(43, '1') + zeros(12);
  TutorialRun t(answers);
  t.console.key(space).type("f ");  // question 20: F G H J, best F
  t.run_until_waiting();
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 8, std::string(63, '1') + zeros(22)));
  EXPECT_EQ(t.question_number(), "21");
  EXPECT_EQ(t.console.text(11, 3, 19), "Stem of question 21");

  // A bank that cannot be read counts as whole: the save goes on, and the course is not called
  // completed on a guess.
  TutorialRun gone(answers);
  std::filesystem::remove(gone.folder.path() / "orqv05.dat");
  gone.console.key(space).type("f ");
  gone.run_until_waiting();
  EXPECT_EQ(gone.saved(), score_file("Pat Lee", 5, std::string(63, '1') + zeros(22)));
  EXPECT_EQ(gone.question_number(), "21");
}

TEST(TutorialRun, AHangUpOrTerminationSavesAsEscDoes) {
  struct Case {
    int signal;
    std::vector<std::uint16_t> keys;
    std::string answers;
  };
  const std::vector<Case> cases = {
      {SIGHUP, {}, zeros(85)},
      {SIGHUP, {key_for_char('a')}, "1" + zeros(84)},
      {SIGTERM, {key_for_char('a'), space}, "1" + zeros(84)},
  };
  for (const Case& c : cases) {
    TutorialRun t(zeros(75), 0);
    t.console.key(space);
    for (std::uint16_t key : c.keys) t.console.key(key);
    t.console.stop(c.signal);
    EXPECT_EQ(t.run(), 128 + c.signal);
    EXPECT_EQ(t.saved(), score_file("Pat Lee", 5, c.answers));
  }
  // On a worked course nothing is written, whatever ends the run.
  const std::string file = score_file("Pat Lee", 8, std::string(75, '2'));
  TutorialRun worked(zeros(75));
  worked.folder.write("se_orq.dat", file);
  worked.console.stop(SIGHUP);
  EXPECT_EQ(worked.run(), 128 + SIGHUP);
  EXPECT_EQ(worked.saved(), file);
}

}  // namespace

namespace {

// A damaged bank: question 1's choice A on row 999 with an explanation of 21 lines. A wrong first
// try puts its mark far below the screen and then asks for a window that starts above it.
TEST(TutorialRun, AChoiceRowPastTheScreenEndsInARangeErrorWithTheFirstTrySaved) {
  TutorialRun t(zeros(75));
  std::string bank = tutorial_course::question_bank_file(1, 15);
  const std::size_t header = bank.find("\nspare\n") + 7;
  bank.replace(header + 3, 3, " 21");   // choice A's explanation lines
  bank.replace(header + 24, 3, "999");  // choice A's row
  t.folder.write("orqv01.dat", bank);
  t.console.key(space).type("a");  // question 1's best answer is B
  EXPECT_EQ(t.run(), 99);
  EXPECT_EQ(trimmed(t.console.row_text(12)), "ERROR : range error MAKE_WINDOW");
  EXPECT_EQ(t.saved(), score_file("Pat Lee", 5, "1" + zeros(84)));
}

}  // namespace

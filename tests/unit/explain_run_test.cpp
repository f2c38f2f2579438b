// Explanation Mode in-process on the headless console over a course with known answers: the
// selection screens, the filters and their searches in both directions, the no-match notice, the
// question screen with its choices box, the explanation window and its keys, and a score file that
// no run changes.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "course/course_files.h"
#include "explain/explanation_mode.h"
#include "platform/file_store.h"
#include "platform/keys.h"
#include "support.h"
#include "tests/fixtures/small_course.h"

namespace {

using namespace platform;  // key codes, HeadlessConsole
using small_course::field3;
using test_support::ScratchFolder;
using test_support::trimmed;

// The best answer of every question of this course; even numbers are lettered F G H J.
int best_of(int number) { return 1 + number % 4; }
// An answer that is wrong for the question.
char wrong_of(int number) { return static_cast<char>('0' + 1 + best_of(number) % 4); }
// Gives the digit '1' to '4' that the score file holds for a right answer. For question 1, 1 + 1 %
// 4 = 2, so the code is '2', shown as B; wrong_of gives the next choice round, '3', and after
// choice 4 it wraps to '1', so it can't equal the best answer.
char right_of(int number) { return static_cast<char>('0' + best_of(number)); }

using Lines = std::array<int, 4>;  // explanation lines of choices 1..4

// One record: header, the text (a title line and one line per choice, choice k on row k), the four
// explanation blocks ("Q<n> choice <k> line <i>") and one hint line.
std::string record(int p, int k, const Lines& lines) {
  // Fifteen questions to a passage, so p = 2 and k = 5 give question 20. The answer string, the
  // best answer and the lettering all go by this course-wide number, not by k.
  const int number = 15 * (p - 1) + k;
  const bool fj = number % 2 == 0;
  // The leading 5 is the length of the question text: the title line and the four choice lines
  // written below. It must change together with them and with the 5 in record_length.
  std::string h = field3(5);
  // The four explanation lengths, in choice order. The blocks are written with nothing between
  // them, so these counts are what tells where one block ends and the next begins.
  for (int c = 0; c < 4; ++c) h += field3(lines[c]);
  // The fields go by position: the hint length, the question number, the best choice, the text row
  // of each of the four choices, the passage, the F-J flag and a value running through 1 to 6.
  // Moving one shifts the meaning of those after it.
  h += field3(1) + field3(number) + field3(best_of(number)) + field3(1) + field3(2) + field3(3) +
       field3(4) + field3(p) + field3(fj ? 1 : 0) + field3(1 + number % 6);
  std::string r = h + "\nQuestion text of number " + std::to_string(number) + "\n";
  const char* letters = fj ? "FGHJ" : "ABCD";
  for (int c = 0; c < 4; ++c)
    r += std::string(1, letters[c]) + ". choice " + std::to_string(c + 1) + "\n";
  for (int c = 0; c < 4; ++c)
    for (int i = 1; i <= lines[c]; ++i)
      r += "Q" + std::to_string(number) + " choice " + std::to_string(c + 1) + " line " +
           std::to_string(i) + "\n";
  // One line, matching the hint length in the header and the last 1 in record_length.
  return r + "Hint\n";
}

// Counts the lines record() writes: the header, five of text, the four explanation blocks and the
// hint. One line per choice gives 1 + 5 + 4 + 1 = 11, and {1, 2, 2, 3} gives 15. If this and
// record() disagree, the bank's length line points later questions at the wrong place.
int record_length(const Lines& lines) {
  return 1 + 5 + lines[0] + lines[1] + lines[2] + lines[3] + 1;
}

// The course a test runs over. A default one has 75 questions with one explanation line per
// choice; a test changes only the questions it cares about and hands the course to ExplainRun,
// which writes it out as files.
struct Course {
  // Only passage 5 heeds this; the other four have 15 questions whatever it says.
  int last_passage_questions = 15;
  std::map<int, Lines> lines;  // by question number; others have one line per choice

  // Looks up with find because the method is const, and so that a question not listed gets one
  // line per choice rather than the four zeros a new map entry would hold.
  Lines lines_of(int number) const {
    const auto it = lines.find(number);
    return it == lines.end() ? Lines{1, 1, 1, 1} : it->second;
  }
  // Builds the question bank of one passage: a line of fifteen lengths, one further line, then the
  // records in question order.
  std::string bank(int p) const {
    const int questions = p == 5 ? last_passage_questions : 15;
    // The first field is 0 because nothing comes before the first record. Field k after it holds
    // the length of record k, which is how far question k + 1 lies behind question k.
    std::string length = field3(0);
    // A length is given only when another question follows, so the last question has none and the
    // fields after it are 0. With two questions the line is 0, the length of the first record,
    // then thirteen zeros.
    for (int k = 1; k <= 14; ++k)
      length += field3(k < questions ? record_length(lines_of(15 * (p - 1) + k)) : 0);
    std::string text = length + "\nspare\n";
    // Takes the explanation lengths from the same lines_of() call as the length line, which keeps
    // the two in step.
    for (int k = 1; k <= questions; ++k) text += record(p, k, lines_of(15 * (p - 1) + k));
    return text;
  }
};

// Answers: every question right except those listed wrong, and the codes given outright.
std::string answers(const std::vector<int>& wrong, const std::map<int, char>& codes = {}) {
  std::string a;
  // One character per question with question n at index n - 1, so the string is 75 long. Questions
  // 1 to 4 come out as "2341".
  for (int n = 1; n <= 75; ++n) a += right_of(n);
  for (int n : wrong) a[n - 1] = wrong_of(n);
  // Applied last, so a code given outright wins over the wrong list. This is the way to get '9',
  // '0' or a code that no choice has.
  for (const auto& [n, code] : codes) a[n - 1] = code;
  return a;
}
// Leaves no right answer in the course, so a CORRECT search has nothing to find.
std::string all_wrong() {
  std::vector<int> every;
  for (int n = 1; n <= 75; ++n) every.push_back(n);
  return answers(every);
}

// One run of the program: a folder with its own course and score file, a console and a key script.
// Keys are queued first, then the run is started with run_until_waiting() or run(), and afterwards
// the screen is read. A test that wants to look at two moments of the same pass builds two of
// these with longer and shorter scripts.
struct ExplainRun {
  ScratchFolder folder;
  HeadlessConsole console;
  std::string scores;

  // Writes a bank and a passage file for each of the five passages, then the help file and the
  // score file. A test may overwrite one of them before it starts the run.
  explicit ExplainRun(const std::string& answer_codes, const Course& course = {}) {
    for (int p = 1; p <= 5; ++p) {
      folder.write("orqv0" + std::to_string(p) + ".dat", course.bank(p));
      folder.write("orqv0" + std::to_string(p) + ".p1", small_course::passage_file(p));
    }
    folder.write("orq_ex.hlp", small_course::help_file());
    // Kept as a member so that a test can compare the file with it after the run.
    scores = small_course::score_file("Pat Lee", 1200, 4, answer_codes);
    folder.write("se_orq.dat", scores);
  }
  // Scripts leaving the opening help, then the filter and start keys of the first pass.
  ExplainRun& pass(std::uint16_t filter, std::uint16_t start) {
    // Answers the option screen with the filter key and the start screen with the start key. The
    // start keys F1, F3, F5, F7 and F9 begin at questions 1, 16, 31, 46 and 61.
    console.key(filter).key(start);
    return *this;
  }
  ExplainRun& first_pass(std::uint16_t filter, std::uint16_t start) {
    // The space leaves the opening help, which comes up only once per run. A second pass in the
    // same script therefore uses pass() alone; with this space it would send one key too many.
    console.type(" ");
    return pass(filter, start);
  }
  // Returns the run itself, so that scripts can be chained in the order the keys are pressed.
  ExplainRun& keys(const std::vector<std::uint16_t>& ks) {
    for (std::uint16_t k : ks) console.key(k);
    return *this;
  }
  // Expects the script to run dry while the program asks for another key. The exception leaves the
  // screen as it stood at that wait, which is what the tests then read. A program that ended by
  // itself would fail here.
  void run_until_waiting() { EXPECT_THROW(explain::orq_ex_main(), ScriptExhausted); }
  // For scripts that lead to the program's own end; gives back its exit code.
  int run() {
    return run_to_exit([] { explain::orq_ex_main(); });
  }
  // The number on screen after "QUESTION: ".
  int number() const { return std::stoi(console.text(10, 13, 4)); }
  // The 28 cells between the side lines of the choices box: the student's answer, a bar and the
  // best answer. They are blank while the box is hidden.
  std::string box() const { return console.text(20, 2, 28); }
  // The middle part of row 18, where the first and last question messages appear. It keeps their
  // leading blanks, so the expected texts pin the column as well.
  std::string notice() const { return console.text(18, 11, 34); }
};

const std::uint16_t kSpace = kKeySpace;

// With no keys at all the run stops at the opening help; one space brings the option window, drawn
// over the question screen whose frame and key lines still show around it.
TEST(ExplainRun, OpeningHelpThenTheOptionScreen) {
  ExplainRun first(answers({}));
  first.run_until_waiting();
  EXPECT_EQ(first.console.text(4, 5, 19), "Welcome to the test");

  ExplainRun t(answers({}));
  t.console.type(" ");
  t.run_until_waiting();
  EXPECT_EQ(test_support::screen_text(t.console),
            R"(                       ORQ ENGLISH - [Explanation Mode]

   ┌───────────────────────────────────────────────────────────────────────┐
   │                                                                       │
   │                                                                       │
   │                                                                       │
   │                                                                       │
   │                                                                       │
   │                                                                       │
   └───────────────────────────────────────────────────────────────────────┘
                  ╔══════════ OPTION SELECTION ════════════╗
                  ║                                        ║
                  ║   <F1> to Examine ALL Questions        ║
                  ║                                        ║
                  ║                                        ║
                  ║   <F3> to Examine CORRECT Answers      ║
                  ║                                        ║
                  ║                                        ║
                  ║   <F5> to Examine INCORRECT Answers    ║
                  ║                                        ║
                  ║                                        ║
                  ║                                        ║
                  ║                                        ║
  <SPACE BAR> CONT║              <ESC> EXIT                ║:  <F6> CHOICES
  <ESC> OPTIONS : ╚════════════════════════════════════════╝<Home>
)");
  // Twenty-five empty rows: the grid marks no cell of this screen.
  EXPECT_EQ(test_support::attribute_grid(t.console), std::string(25, '\n'));

  // F1 ALL goes on to the start screen in the same window.
  ExplainRun s(answers({}));
  // The script ends after the filter key, so the run stops on the start screen before a question
  // is chosen.
  s.console.type(" ").key(kKeyF1);
  s.run_until_waiting();
  EXPECT_EQ(s.console.text(12, 19, 31), " <F1>   -  Start from beginning");
  EXPECT_EQ(s.console.text(20, 19, 31), " <F9>   -  Start at Question 61");
  EXPECT_EQ(s.console.text(23, 19, 24), "              <ESC> EXIT");
}

// Compares the whole screen, characters and attributes, for a wrong answer with the explanation
// open, so a shift of one part against another shows up here.
TEST(ExplainRun, AWrongAnswerWithItsExplanationAsTheStudentSeesIt) {
  // Question 2 is lettered F-J with best answer H; the student gave J.
  Course course;
  // The student's J is choice 4 with three lines and the best answer H is choice 3 with two. With
  // a heading over each block the window has 4 + 3 = 7 inner rows, 15 to 21, and its top line
  // falls on row 14.
  course.lines[2] = {1, 2, 2, 3};
  ExplainRun t(answers({2}), course);
  // Starts at question 1 with the ALL filter; Space goes on to question 2 and F5 opens its
  // explanation.
  t.first_pass(kKeyF1, kKeyF1).keys({kSpace, kKeyF5});
  t.run_until_waiting();
  EXPECT_EQ(test_support::screen_text(t.console),
            R"(                       ORQ ENGLISH - [Explanation Mode]
   STUDENT: Pat Lee                                 TOPIC: SENTENCE STRUCTURE
   ┌───────────────────────────────────────────────────────────────────────┐
   │Passage 1 line 2                                                       │
   │Passage 1 line 3                                                       │
   │Passage 1 line 4                                                       │
   │Passage 1 line 5                                                       │
   │Passage 1 line 6                                                       │
   │Passage 1 line 7                                                       │
   └───────────────────────────────────────────────────────────────────────┘
   QUESTION:   2
   Question text of number 2
   F. choice 1
   G. choice 2
   H  choice 3                  ╔══════════════ EXPLANATION ════════════════╗
   J. choice 4                  ║ MY CHOICE:    J                           ║
                                ║Q2 choice 4 line 1                         ║
                                ║Q2 choice 4 line 2                         ║
                                ║Q2 choice 4 line 3                         ║
 ╓─ MY CHOICE | BEST ANSWER ──╖ ║ BEST ANSWER:  H                           ║
 ║      J     |     H         ║ ║Q2 choice 3 line 1                         ║
 ╙────────────────────────────╜ ║Q2 choice 3 line 2                         ║
                                ╚═══════════════════════════════════════════╝
  <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES
  <ESC> OPTIONS :  <F1> HELP :  PASSAGE| Line <↑> <↓>, Full <Home>
)");
  // The passage rows alternate between c and y. The label of the best answer is marked # on row
  // 14, both letters in the choices box are r because the answer is wrong, and the explanation has
  // r for the student's choice and g for the best answer.
  EXPECT_EQ(test_support::attribute_grid(t.console), R"(
............ccccccc.......................................cccccccccccccccccccc

....cccccccccccccccc
....yyyyyyyyyyyyyyyy
....cccccccccccccccc
....yyyyyyyyyyyyyyyy
....cccccccccccccccc
....yyyyyyyyyyyyyyyy

.............yyyy
...ccccccccccccccccccccccccc
...ccccccccccc
...ccccccccccc
...##ccccccccc
...ccccccccccc
.................................rrrrrrrrrrrrrrrrrr
.................................rrrrrrrrrrrrrrrrrr
.................................rrrrrrrrrrrrrrrrrr

.......rrr.........rrr...........gggggggggggggggggg
.................................gggggggggggggggggg



)");
}

// Runs a single changed answer code per case and checks the box text, its attributes and the
// marked label of the best answer.
TEST(ExplainRun, TheChoicesBoxForEachKindOfAnswer) {
  struct Case {
    const char* what;
    int number;
    // The raw character in the score file, not a letter: '2' shows as B on question 1, while '4'
    // shows as J on question 4.
    char code;
    const char* box;
    int attribute;
  };
  // Question 1 is lettered A-D with best answer B; question 4 F-J with best answer F.
  const std::vector<Case> cases = {
      {"correct", 1, '2', "      B     |     B         ", 10},
      {"wrong", 1, '4', "      D     |     B         ", 12},
      {"skipped", 1, '9', "   skipped  |     B         ", 12},
      {"unanswered", 1, '0', "   skipped  |     B         ", 12},
      {"a code no choice has, from a damaged file", 4, '7', "   skipped  |     F         ", 12},
      {"F-J correct", 4, '1', "      F     |     F         ", 10},
      {"F-J wrong", 4, '4', "      J     |     F         ", 12},
  };
  for (const Case& c : cases) {
    ExplainRun t(answers({}, {{c.number, c.code}}));
    t.first_pass(kKeyF1, kKeyF1);
    // The pass starts at question 1, so number - 1 spaces lead to the question: none for question
    // 1, three for question 4.
    for (int n = 1; n < c.number; ++n) t.console.key(kSpace);
    t.run_until_waiting();
    EXPECT_EQ(t.box(), c.box) << c.what;
    // Column 19 is where the field of the best answer begins. It takes the same attribute as the
    // student's side: 10 when the answer is right, 12 otherwise.
    EXPECT_EQ(t.console.attr_at(20, 19), c.attribute) << c.what;
    // The word "skipped" begins at column 5, a letter's field at column 7. The fourth character of
    // the expected box tells which of the two this case has.
    EXPECT_EQ(t.console.attr_at(20, c.box[3] == 's' ? 5 : 7), c.attribute) << c.what;
    // The bar between the two halves keeps attribute 7 whatever the answer.
    EXPECT_EQ(t.console.attr_at(20, 14), 7) << c.what;
    // The best answer's label in reverse video at the start of its line.
    const int best_row = 11 + best_of(c.number);
    // The question's title is on row 11 and choice k on row 11 + k, so B of question 1 is on row
    // 13 and F of question 4 on row 12. The marked label has a blank where the period stood.
    EXPECT_EQ(t.console.text(best_row, 3, 2), c.number == 1 ? "B " : "F ") << c.what;
    EXPECT_EQ(t.console.attr_at(best_row, 3), 112) << c.what;
  }
}

// The window grows upwards from a fixed bottom line. Each case gives the explanation lengths of
// question 1 and the inner rows they must produce, including which blocks are left out.
TEST(ExplainRun, TheExplanationWindowHoldsItsBlocksAndSitsOnRow21) {
  struct Case {
    const char* what;
    char code;  // answer of question 1 (best answer B, choice 2)
    Lines lines;
    // Equals 21 less the number of inner rows: three rows give 18, five give 16.
    int top;                        // screen row of the window's top line
    std::vector<std::string> rows;  // the interior, top down
  };
  // A right answer shows one block, a skipped one has a line of its own in place of a block. In
  // the last case choice 4 comes after 3 + 2 + 4 = 9 lines of other blocks and choice 2 after 3,
  // so a wrong sum of the lengths would show another choice's line.
  const std::vector<Case> cases = {
      {"correct: the best block alone",
       '2',
       {1, 2, 1, 1},
       18,
       {" BEST ANSWER:  B", "Q1 choice 2 line 1", "Q1 choice 2 line 2"}},
      {"skipped: the line skipped",
       '9',
       {1, 1, 1, 1},
       17,
       {" MY CHOICE:   skipped", "skipped", " BEST ANSWER:  B", "Q1 choice 2 line 1"}},
      {"unanswered as skipped",
       '0',
       {1, 1, 1, 1},
       17,
       {" MY CHOICE:   skipped", "skipped", " BEST ANSWER:  B", "Q1 choice 2 line 1"}},
      {"a wrong choice of no lines keeps its heading",
       '3',
       {1, 1, 0, 1},
       18,
       {" MY CHOICE:    C", " BEST ANSWER:  B", "Q1 choice 2 line 1"}},
      {"blocks after longer ones",
       '4',
       {3, 2, 4, 1},
       16,
       {" MY CHOICE:    D", "Q1 choice 4 line 1", " BEST ANSWER:  B", "Q1 choice 2 line 1",
        "Q1 choice 2 line 2"}},
  };
  for (const Case& c : cases) {
    Course course;
    course.lines[1] = c.lines;
    ExplainRun t(answers({}, {{1, c.code}}), course);
    t.first_pass(kKeyF1, kKeyF1).keys({kKeyF5});
    t.run_until_waiting();
    const HeadlessConsole& s = t.console;
    // The two corners of the double frame, top left here and bottom left below, fix the height of
    // the window.
    EXPECT_EQ(s.char_at(c.top, 32), 0xC9) << c.what;
    EXPECT_EQ(s.text(c.top, 47, 13), " EXPLANATION ") << c.what;
    EXPECT_EQ(s.char_at(22, 32), 0xC8) << c.what;  // the bottom line is always on row 22
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(trimmed(s.text(c.top + 1 + static_cast<int>(i), 33, 43)), c.rows[i])
          << c.what << " row " << i;
    // Ties the table to itself: the listed rows must fill the space between the top line and row
    // 22 exactly, so a case can't leave a row unchecked.
    EXPECT_EQ(c.top + 1 + static_cast<int>(c.rows.size()), 22) << c.what;
  }
}

// Question 1 is answered C where B is best, with one line per choice. That gives four inner rows
// and a top line on row 17, which is why the closed window is looked for there.
TEST(ExplainRun, F5AndF6ToggleAndLeavingTheQuestionClosesBoth) {
  ExplainRun t(answers({1}));
  t.first_pass(kKeyF1, kKeyF1).keys({kKeyF5, kKeyF5});
  t.run_until_waiting();
  EXPECT_EQ(trimmed(t.console.text(17, 32, 45)), "") << "F5 twice closes the explanation";

  ExplainRun again(answers({1}));
  // A third press opens it again, so the key depends on the window's state and not on a first use.
  again.first_pass(kKeyF1, kKeyF1).keys({kKeyF5, kKeyF5, kKeyF5});
  again.run_until_waiting();
  EXPECT_EQ(trimmed(again.console.text(18, 33, 43)), " MY CHOICE:    C");

  ExplainRun hide(answers({1}));
  hide.first_pass(kKeyF1, kKeyF1).keys({kKeyF6});
  hide.run_until_waiting();
  // Rows 19 and 20 are the top line and the content of the box, both left of the explanation
  // window.
  EXPECT_EQ(trimmed(hide.console.text(19, 0, 40)), "") << "F6 hides the box";
  EXPECT_EQ(trimmed(hide.console.text(20, 0, 40)), "");

  ExplainRun show(answers({1}));
  show.first_pass(kKeyF1, kKeyF1).keys({kKeyF6, kKeyF6});
  show.run_until_waiting();
  EXPECT_EQ(show.box(), "      C     |     B         ");

  // Space with both open: the next question shows neither the old explanation nor a hidden box.
  ExplainRun next(answers({}));
  // F6 has hidden the box on question 1, yet question 2 comes up with its box: the toggle does not
  // carry over. The question shown is right, so both halves read H.
  next.first_pass(kKeyF1, kKeyF1).keys({kKeyF5, kKeyF6, kSpace});
  next.run_until_waiting();
  EXPECT_EQ(next.number(), 2);
  EXPECT_EQ(trimmed(next.console.text(19, 32, 45)), "");
  EXPECT_EQ(next.box(), "      H     |     H         ");
}

TEST(ExplainRun, AnArrowClosesAHighExplanationFirst) {
  Course course;
  // The top line on row 9 falls on the bottom line of the passage window. That overlap is what
  // makes an arrow close the explanation before the passage is redrawn.
  course.lines[1] = {1, 5, 5, 1};  // wrong C (5) and best B (5): 12 rows, top on row 9
  ExplainRun high(answers({1}), course);
  high.first_pass(kKeyF1, kKeyF1).keys({kKeyF5});
  high.run_until_waiting();
  EXPECT_EQ(high.console.text(9, 47, 13), " EXPLANATION ");

  ExplainRun up(answers({1}), course);
  up.first_pass(kKeyF1, kKeyF1).keys({kKeyF5, kKeyUp});
  up.run_until_waiting();
  EXPECT_EQ(trimmed(up.console.text(10, 32, 45)), "") << "the explanation is closed";
  EXPECT_EQ(up.console.text(3, 4, 16), "Passage 1 line 3") << "and the passage moved";

  // At the passage's first line Down cannot move it; the explanation still closes.
  ExplainRun down(answers({1}), course);
  // The first Down brings the title line to the top, which is as far back as the passage goes. F5
  // then opens the explanation and the second Down has nothing to scroll.
  down.first_pass(kKeyF1, kKeyF1).keys({kKeyDown, kKeyF5, kKeyDown});
  down.run_until_waiting();
  EXPECT_EQ(trimmed(down.console.text(10, 32, 45)), "");
  EXPECT_EQ(down.console.text(3, 4, 18), "   Passage 1 title");
  EXPECT_EQ(down.console.text(4, 4, 16), "Passage 1 line 2");

  // An explanation below the passage window, up to its top on row 10, stays open while the
  // passage moves.
  Course lower;
  // Four lines for C and five for B with two headings make 11 rows, so the top line is on row 10,
  // just clear of the passage window that ends on row 9. One line more would overlap it.
  lower.lines[1] = {1, 5, 4, 1};  // 11 rows
  ExplainRun low(answers({1}), lower);
  low.first_pass(kKeyF1, kKeyF1).keys({kKeyF5, kKeyUp});
  low.run_until_waiting();
  EXPECT_EQ(low.console.text(10, 47, 13), " EXPLANATION ");
  EXPECT_EQ(low.console.text(3, 4, 16), "Passage 1 line 3");
}

// One answer string serves all the cases; they differ in filter, start key and the keys pressed
// after the first question is shown.
TEST(ExplainRun, EachFilterFromSeveralStartPoints) {
  // Wrong 3, 20 and 47, 5 skipped, 50 unanswered; every other answer is right.
  const std::string a = answers({3, 20, 47}, {{5, '9'}, {50, '0'}});
  struct Case {
    const char* what;
    std::uint16_t filter, start;
    std::vector<std::uint16_t> keys;
    // The question on the screen when the script runs out.
    int shown;
  };
  // CORRECT from 1 shows 1, 2, 4 and 6, leaving out 3 and the skipped 5. INCORRECT shows 3, 5, 20,
  // 47 and 50, so skipped and unanswered questions count as incorrect. F3 searches backwards under
  // the same filter: from 20 it goes over 19 to 16 and on into passage 1, where it stops at 5.
  const std::vector<Case> cases = {
      {"ALL from 31", kKeyF1, kKeyF5, {}, 31},
      {"ALL from 31, Space", kKeyF1, kKeyF5, {kSpace}, 32},
      {"ALL from 61", kKeyF1, kKeyF9, {}, 61},
      {"ALL, F3 on 16 re-reads passage 1", kKeyF1, kKeyF3, {kKeyF3}, 15},
      {"CORRECT from 1", kKeyF3, kKeyF1, {}, 1},
      {"CORRECT passes over a wrong answer", kKeyF3, kKeyF1, {kSpace, kSpace}, 4},
      {"CORRECT passes over a skipped one", kKeyF3, kKeyF1, {kSpace, kSpace, kSpace}, 6},
      {"CORRECT from 46", kKeyF3, kKeyF7, {kSpace}, 48},
      {"CORRECT backwards over a wrong answer", kKeyF3, kKeyF1, {kSpace, kSpace, kKeyF3}, 2},
      {"INCORRECT from 1", kKeyF5, kKeyF1, {}, 3},
      {"INCORRECT shows a skipped one", kKeyF5, kKeyF1, {kSpace}, 5},
      {"INCORRECT on into passage 2", kKeyF5, kKeyF1, {kSpace, kSpace}, 20},
      {"INCORRECT from 16", kKeyF5, kKeyF3, {}, 20},
      {"INCORRECT back into passage 1", kKeyF5, kKeyF3, {kKeyF3}, 5},
      {"INCORRECT shows an unanswered one", kKeyF5, kKeyF7, {kSpace}, 50},
  };
  for (const Case& c : cases) {
    ExplainRun t(a);
    t.first_pass(c.filter, c.start).keys(c.keys);
    t.run_until_waiting();
    EXPECT_EQ(t.number(), c.shown) << c.what;
    // A search that passed over questions has put its notice on row 17; it must be gone once a
    // question is shown.
    EXPECT_EQ(trimmed(t.console.text(17, 31, 17)), "") << c.what << ": the search notice is down";
  }
}

// Calls explain_question() directly, because in a whole run the search goes on to the next match
// and the state between two questions can't be read afterwards.
TEST(ExplainRun, APassedOverQuestionLeavesTheSearchNoticeUpUntilOneIsShown) {
  // Visits one at a time, as the driver makes them: question 1 is right, question 3 wrong.
  ExplainRun t(answers({3}));
  // Does by hand what the question needs before it can be shown: fresh state, start-up, the screen
  // with its key line and the bank of passage 1. The buffers used below come from the state, so
  // start_up() has to come before them.
  explain::reset_explanation_mode();
  explain::start_up();
  course::open_question_screen(explain::kKeyLine);
  course::read_question_bank(*explain::state.buffers.bank, "orqv01.dat",
                             course::BankLoader::kExplanation);
  // Slots count from 0, so visit(2) is question 3. No keys are queued: a question that is passed
  // over returns, and one that is shown runs out of script.
  const auto visit = [](int slot) {
    return explain::explain_question(*explain::state.buffers.bank, course::question_start[slot],
                                     *explain::state.buffers.help, *explain::state.buffers.passage);
  };
  explain::state.review_filter = explain::INCORRECT;
  // Set to PREVIOUS so that the result of the passed-over question can be told from a fixed NEXT.
  explain::state.search_direction = explain::RESULT_PREVIOUS;
  EXPECT_EQ(visit(0), explain::RESULT_PREVIOUS) << "the direction of the last navigation";
  // The question has already returned, and its notice is still up.
  EXPECT_EQ(t.console.text(17, 31, 17), "S E A R C H I N G");
  EXPECT_EQ(t.console.attr_at(17, 31), 12);
  EXPECT_EQ(trimmed(t.console.text(3, 1, 77)), "") << "the passage window is blanked under it";

  // Question 3 is wrong and so matches the filter. Showing it takes the notice down and puts the
  // passage back.
  EXPECT_THROW(visit(2), ScriptExhausted);  // shown, waiting for its keys
  EXPECT_EQ(t.number(), 3);
  EXPECT_EQ(trimmed(t.console.text(17, 31, 17)), "");
  EXPECT_EQ(t.console.text(3, 4, 16), "Passage 1 line 2");
}

// What the terminal showed while the search opened the next passage's question bank.
const HeadlessConsole* searching_console = nullptr;
// Filled by the open hook of the next test. The hook captures nothing, so it reaches the console
// and leaves its finding through these two variables.
std::string shown_during_load;

// Checks that the notice reaches the terminal before the file is read, not merely that it was
// written to the screen buffer.
TEST(ExplainRun, TheSearchNoticeIsOnTheTerminalWhileTheSearchReads) {
  ExplainRun t(answers({3, 20}));
  searching_console = &t.console;
  // If the hook never sees the second bank, this text stays and the last check fails with a clear
  // reason.
  shown_during_load = "not opened";
  // Passes each call on to the real open, so the run reads its files as usual. When passage 2's
  // bank is asked for it first notes the presented text, which at that moment is what a student
  // would be looking at.
  platform::file_calls.open = [](const char* path, int flags, mode_t mode) {
    if (std::string_view(path).ends_with("orqv02.dat"))
      shown_during_load = searching_console->presented_text(17, 31, 17);
    return ::open(path, flags, mode);
  };
  // Shows question 3, then searches over 4 to 15, finds no match and has to open passage 2 to
  // reach question 20.
  t.first_pass(kKeyF5, kKeyF1).keys({kSpace});
  t.run_until_waiting();
  // Restored before the checks, since the hook points at a console that ends with this test.
  platform::reset_file_calls();
  EXPECT_EQ(t.number(), 20);
  EXPECT_EQ(shown_during_load, "S E A R C H I N G");
}

// Each case runs three times with the same keys: to the message itself, then Space on it, then Esc
// on it. Space reverses the search and shows the nearest match in the other direction; Esc leaves
// the pass.
TEST(ExplainRun, FirstAndLastQuestionMessagesTurnASearchRound) {
  struct Case {
    const char* what;
    std::string answers;
    std::uint16_t filter, start;
    std::vector<std::uint16_t> keys;  // up to the message
    const char* notice;
    int after_space;  // the question shown after Space on the message
  };
  // Starting at 61, fourteen spaces reach question 75 and the fifteenth goes past it.
  std::vector<std::uint16_t> to_75(15, kSpace);
  // With the ALL filter the turn comes straight back to the question at that end. With only 10
  // wrong, a start at 46 finds nothing up to 75 and turns back to 10. With 1 to 19 wrong, CORRECT
  // from 16 first shows 20, F3 then runs back past question 1, and the turn forward finds 20
  // again.
  const std::vector<Case> cases = {
      {"ALL past 75", answers({}), kKeyF1, kKeyF9, to_75, "                 -LAST QUESTION-  ", 75},
      {"ALL before 1",
       answers({}),
       kKeyF1,
       kKeyF1,
       {kKeyF3},
       "                 -FIRST QUESTION- ",
       1},
      {"INCORRECT from 46 finds 10 going back",
       answers({10}),
       kKeyF5,
       kKeyF7,
       {},
       "                 -LAST QUESTION-  ",
       10},
      {"INCORRECT from 1 past its only match",
       answers({10}),
       kKeyF5,
       kKeyF1,
       {kSpace},
       "                 -LAST QUESTION-  ",
       10},
      {"CORRECT back from 16 finds 20",
       answers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}),
       kKeyF3,
       kKeyF3,
       {kKeyF3},
       "                 -FIRST QUESTION- ",
       20},
  };
  for (const Case& c : cases) {
    ExplainRun t(c.answers);
    t.first_pass(c.filter, c.start).keys(c.keys);
    t.run_until_waiting();
    EXPECT_EQ(t.notice(), c.notice) << c.what;
    // The message offers its two keys, which the next two runs press in turn.
    EXPECT_EQ(t.console.text(22, 19, 37), "SPACE BAR to CONTINUE : <ESC> to EXIT") << c.what;

    ExplainRun after(c.answers);
    after.first_pass(c.filter, c.start).keys(c.keys).keys({kSpace});
    after.run_until_waiting();
    EXPECT_EQ(after.number(), c.after_space) << c.what;
    EXPECT_EQ(trimmed(after.console.text(18, 11, 34)), "") << c.what;

    // Esc on the message ends the pass: the option screen comes back, without the opening help.
    ExplainRun esc(c.answers);
    // The option screen is recognised by its F1 line on row 12; no Welcome line may stand on row
    // 4.
    esc.first_pass(c.filter, c.start).keys(c.keys).keys({kKeyEsc});
    esc.run_until_waiting();
    EXPECT_EQ(esc.console.text(12, 19, 36), "   <F1> to Examine ALL Questions    ") << c.what;
    EXPECT_EQ(esc.console.text(4, 5, 19).find("Welcome"), std::string::npos) << c.what;
  }
}

// A search from question 1 that finds nothing has covered the whole course, so it returns to the
// option screen with a notice. From another start the earlier questions are still unsearched, and
// the last question message appears instead.
TEST(ExplainRun, AFruitlessPassFromQuestion1ShowsNoMatchesFoundOnce) {
  const std::string right = answers({});
  struct Case {
    const char* what;
    std::string answers;
    std::uint16_t filter;
  };
  // The two filters with an answer set that leaves each of them empty.
  for (const Case& c : std::vector<Case>{{"CORRECT with none right", all_wrong(), kKeyF3},
                                         {"INCORRECT with none wrong", right, kKeyF5}}) {
    ExplainRun t(c.answers);
    t.first_pass(c.filter, kKeyF1);
    t.run_until_waiting();
    EXPECT_EQ(t.console.text(22, 19, 27), "           NO MATCHES FOUND") << c.what;
    // The expected text has eleven blanks from column 19, so column 30 is the first letter of the
    // notice.
    EXPECT_EQ(t.console.attr_at(22, 30), 13) << c.what;
    EXPECT_EQ(t.console.text(12, 19, 36), "   <F1> to Examine ALL Questions    ") << c.what;

    // Choosing again clears it: the next option screen has no notice.
    ExplainRun again(c.answers);
    // The second pass is ALL from question 1, which does show a question; Esc there returns to the
    // option screen, now with row 22 blank inside its frame.
    again.first_pass(c.filter, kKeyF1).pass(kKeyF1, kKeyF1).keys({kKeyEsc});
    again.run_until_waiting();
    EXPECT_EQ(trimmed(again.console.text(22, 19, 40)), "") << c.what;
    EXPECT_EQ(again.console.text(12, 19, 36), "   <F1> to Examine ALL Questions    ") << c.what;

    // The same filter from passage 2 searches on forward, without the no-match mark.
    ExplainRun on(c.answers);
    // Runs the fruitless pass first and then the same filter from question 16, so anything left
    // over from the first pass would show in the second.
    on.first_pass(c.filter, kKeyF1).pass(c.filter, kKeyF3);
    on.run_until_waiting();
    EXPECT_EQ(on.notice(), "                 -LAST QUESTION-  ") << c.what;
  }
  // A fruitless search from elsewhere meets the last question message instead.
  ExplainRun t(right);
  t.first_pass(kKeyF5, kKeyF3);
  t.run_until_waiting();
  EXPECT_EQ(t.notice(), "                 -LAST QUESTION-  ");
}

TEST(ExplainRun, AfterASearchThePassageWindowShowsTheQuestionsPassage) {
  // Forward from passage 1 into passage 2, and back again.
  ExplainRun on(answers({3, 20}));
  on.first_pass(kKeyF5, kKeyF1).keys({kSpace});
  on.run_until_waiting();
  EXPECT_EQ(on.number(), 20);
  EXPECT_EQ(on.console.text(3, 4, 16), "Passage 2 line 2");
  ExplainRun moved(answers({3, 20}));
  // Scrolling after the search shows that the window's position and text belong to passage 2, not
  // only the rows drawn first.
  moved.first_pass(kKeyF5, kKeyF1).keys({kSpace, kKeyUp});
  moved.run_until_waiting();
  EXPECT_EQ(moved.console.text(3, 4, 16), "Passage 2 line 3") << "the window follows its passage";
  ExplainRun back(answers({3, 20}));
  // F3 searches back from 20 over 16 to 19 and loads passage 1 again before it stops at 3.
  back.first_pass(kKeyF5, kKeyF1).keys({kSpace, kKeyF3});
  back.run_until_waiting();
  EXPECT_EQ(back.number(), 3);
  EXPECT_EQ(back.console.text(3, 4, 16), "Passage 1 line 2");

  // A search that ends on Esc at the last question: the next pass shows its question with the
  // passage, not the blank of the notice.
  ExplainRun next(answers({3}));
  // Only question 3 is wrong, so the search from 16 ends on the last question message with the
  // window blanked. Esc there, then ALL from 61, must draw passage 5 and the choices box anew.
  next.first_pass(kKeyF5, kKeyF3).keys({kKeyEsc}).pass(kKeyF1, kKeyF9);
  next.run_until_waiting();
  EXPECT_EQ(next.number(), 61);
  EXPECT_EQ(next.console.text(3, 4, 16), "Passage 5 line 2");
  EXPECT_EQ(next.box(), "      B     |     B         ");
}

TEST(ExplainRun, ThePassageWindowFollowsTheMarkOfTheQuestionShown) {
  // Question 20's mark lies below the window. Searching on to 32 passes over 31, whose mark would
  // pull the window away from 32's, which is in view.
  for (const bool next : {false, true}) {
    ExplainRun on(answers({20, 32}));
    // Replaces the plain passage files the constructor wrote; this has to happen before the run
    // starts.
    on.folder.write("orqv02.p1", small_course::marked_passage_file(2, {{8, 5}}));
    on.folder.write("orqv03.p1", small_course::marked_passage_file(3, {{12, 31}, {4, 32}}));
    on.first_pass(kKeyF5, kKeyF1);
    if (next) on.keys({kSpace});
    on.run_until_waiting();
    EXPECT_EQ(on.number(), next ? 32 : 20);
    EXPECT_EQ(on.console.text(3, 4, 16), next ? "Passage 3 line 2" : "Passage 2 line 7");
  }
}

TEST(ExplainRun, AShortLastPassageEndsAtItsLastQuestion) {
  Course course;
  // The course then ends at question 62, though the score file still holds 75 answers.
  course.last_passage_questions = 2;
  ExplainRun t(answers({}), course);
  // From 61 the first Space shows 62 and the second goes past the end. One more Space, on the
  // message, turns back to 62 in the run below.
  t.first_pass(kKeyF1, kKeyF9).keys({kSpace, kSpace});
  t.run_until_waiting();
  EXPECT_EQ(t.notice(), "                 -LAST QUESTION-  ");
  ExplainRun again(answers({}), course);
  again.first_pass(kKeyF1, kKeyF9).keys({kSpace, kSpace, kSpace});
  again.run_until_waiting();
  EXPECT_EQ(again.number(), 62);
}

TEST(ExplainRun, HelpAndTheFullPassageComeBackToTheSameQuestion) {
  ExplainRun help(answers({1}));
  // F1 is the filter key, the start key and, on the question screen, the help key; the third one
  // opens the key help.
  help.first_pass(kKeyF1, kKeyF1).keys({kKeyF1});
  help.run_until_waiting();
  EXPECT_EQ(help.console.text(4, 5, 17), "Key help line one");
  ExplainRun back(answers({1}));
  back.first_pass(kKeyF1, kKeyF1).keys({kKeyF1, kSpace, kKeyHome});
  back.run_until_waiting();
  EXPECT_EQ(back.console.text(4, 5, 18), "   Passage 1 title");
  ExplainRun end(answers({1}));
  // End leaves the full passage. The number, the choices box and the question text are all
  // checked, since both the help and the passage have covered the screen.
  end.first_pass(kKeyF1, kKeyF1).keys({kKeyF1, kSpace, kKeyHome, kKeyEnd});
  end.run_until_waiting();
  EXPECT_EQ(end.number(), 1);
  EXPECT_EQ(end.box(), "      C     |     B         ");
  EXPECT_EQ(end.console.text(11, 3, 25), "Question text of number 1");
}

TEST(ExplainRun, NoRunChangesAFile) {
  ExplainRun t(answers({3, 20}, {{5, '9'}}));
  // Walks through most of the screens: question 3 with both toggles, 5, 20 and back to 5, Esc to
  // the options, a second pass from 61, Esc again, CORRECT chosen, and a last Esc on the start
  // screen that ends the program.
  t.first_pass(kKeyF5, kKeyF1)
      .keys({kKeyF5, kKeyF6, kSpace, kSpace, kKeyF3, kKeyEsc})
      .pass(kKeyF1, kKeyF9)
      .keys({kKeyEsc, kKeyF3})
      .keys({kKeyEsc});
  EXPECT_EQ(t.run(), -99);
  // Compares the score file with the text that was written before the run.
  EXPECT_EQ(t.folder.read("se_orq.dat"), t.scores);
  // Counting the entries also catches a file the run might have added, which the comparison above
  // would not see.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(t.folder.path()))
    ++files;
  EXPECT_EQ(files, 12);  // ten course files, the help file and the score file

  ExplainRun start(answers({}));
  // The shortest way out: the filter is chosen and Esc pressed where a start key is expected,
  // giving the same exit code.
  start.first_pass(kKeyF1, kKeyEsc);
  EXPECT_EQ(start.run(), -99) << "Esc on the start screen";
}

TEST(ExplainRun, AnExplanationTallerThanTheScreenStopsWithARangeError) {
  Course course;
  // Eleven lines for C and ten for B with two headings. Above the fixed bottom line the top would
  // come at 21 - 23 = -2, off the screen.
  course.lines[1] = {1, 10, 11, 1};  // wrong C and best B: 23 rows
  ExplainRun t(answers({1}), course);
  t.first_pass(kKeyF1, kKeyF1).keys({kKeyF5});
  // The run ends with code 99 instead of waiting for a key, so run() is used and not
  // run_until_waiting().
  EXPECT_EQ(t.run(), 99);
  EXPECT_EQ(trimmed(t.console.row_text(12)), "ERROR : range error MAKE_WINDOW");
}

}  // namespace

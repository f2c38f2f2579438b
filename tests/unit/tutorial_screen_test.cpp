// The tutorial question screen in-process on the headless console over the small tutorial course:
// the first screen, every state of a question with its windows, titles and marks, the blocked box
// of the second try, the toggles of the hint and the explanation, and the answer keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "tutorial_fixture.h"

namespace {

using namespace platform;  // key codes
using namespace tutorial_test;
using Rows = std::vector<std::string>;

// Named by their letters so that the key lists below read as typed. These names span the whole
// namespace, so a loop over cases has to call its variable something else: with a variable `c`, a
// list such as `{c, space}` would take the case and not the key.
const std::uint16_t a = key_for_char('a');
const std::uint16_t b = key_for_char('b');
const std::uint16_t c = key_for_char('c');
const std::uint16_t d = key_for_char('d');
// What Space does depends on the moment: it closes the introduction, moves the cursor on while an
// answer is being chosen, and continues once a verdict is shown. A key list has to be read in
// order to know which one applies.
const std::uint16_t space = kKeySpace;

// A fresh course, the introduction closed, then these keys on question 1 (A B C D, best B,
// explanation blocks of 1, 2, 1 and 3 lines, a hint of 2 lines).
struct OnQuestion1 : TutorialRun {
  // All 75 answers are '0', so the run opens at question 1.
  explicit OnQuestion1(const std::vector<std::uint16_t>& keys) : TutorialRun(zeros(75)) {
    // This Space is used up by the introduction, so the first key of the list is the first that
    // the question sees.
    console.key(space);
    // The keys are queued before the run starts, and the run then takes them in this order.
    for (std::uint16_t k : keys) console.key(k);
    // The run has to stop for want of a key. If these keys made it exit instead, the expectation
    // inside would fail here, before the test looks at the screen.
    run_until_waiting();
  }
};

TEST(TutorialScreen, TheIntroductionThenTheFirstQuestion) {
  TutorialRun intro(zeros(75));
  // With no key queued the run stops at the introduction, which is still open on the screen.
  intro.run_until_waiting();
  // The first | of rows 4 to 6 is the left side of the passage window in column 3. The
  // introduction's frame starts one column further right and covers the rest of those rows.
  EXPECT_EQ(
      text_rows(intro.console, 3, 6),
      (Rows{"   |+------------------------------------------------------------------------+",
            "   ||Tutorial introduction                                                   |",
            "   ||Press the space bar                                                     |",
            "   ||                                                                        |"}));
  // Read at the introduction's top left corner. 112 is 0x70, black on light grey in the PC text
  // attribute.
  EXPECT_EQ(intro.console.attr_at(3, 4), 112) << "frame style 3";

  const OnQuestion1 t({});
  // The whole screen is compared, so a stray window or leftover text in any row fails here. The X
  // stands in box 1 before any key is pressed.
  EXPECT_EQ(test_support::screen_text(t.console),
            R"(                        ORQ ENGLISH - [Tutorial Mode]
   STUDENT: Pat Lee                                 TOPIC: PUNCTUATION
   ┌───────────────────────────────────────────────────────────────────────┐
   │Passage 1 line 2                                                       │
   │Passage 1 line 3                                                       │
   │Passage 1 line 4                                                       │
   │Passage 1 line 5                                                       │
   │Passage 1 line 6                                                       │
   │Passage 1 line 7                                                       │
   └───────────────────────────────────────────────────────────────────────┘
   QUESTION:   1
   Stem of question 1
   A. choice 1
   B. choice 2
   C. choice 3
   D. choice 4






   A      B      C      D
  [X]    [ ]    [ ]    [ ] :
  <ESC> EXIT :  <F1> HELP :  <F8> STATUS :  PASSAGE| Line <↑> <↓>, Full <Home>
)");
  EXPECT_EQ(test_support::attribute_grid(t.console), R"(
............ccccccc.......................................cccccccccccccccccccc

....cccccccccccccccc
....yyyyyyyyyyyyyyyy
....cccccccccccccccc
....yyyyyyyyyyyyyyyy
....cccccccccccccccc
....yyyyyyyyyyyyyyyy

.............yyyy
...cccccccccccccccccc
...ccccccccccc
...ccccccccccc
...ccccccccccc
...ccccccccccc







...c

)");
}

// Rows 12-15 (the four choices), 18-23 (the explanation and hint windows and the answer rows) and
// the attributes of rows 12-15 and 19-20 in each state.
struct State {
  const char* what;
  // Pressed on question 1 after the introduction has been closed.
  std::vector<std::uint16_t> keys;
  Rows choices;
  // Six rows, 18 to 23. While a verdict is shown row 22 is blank and row 23 holds the prompt;
  // while an answer is being chosen they hold the letters and the boxes.
  Rows lower;
  Rows choice_attributes;
  // Two rows only, 19 and 20, where the text of a one or two line window falls.
  Rows window_attributes;
};

const Rows kUnmarked = {"   A. choice 1", "   B. choice 2", "   C. choice 3", "   D. choice 4"};
const Rows kUnmarkedAttributes = {"...ccccccccccc", "...ccccccccccc", "...ccccccccccc",
                                  "...ccccccccccc"};
// The bottom frame of an explanation stays in row 21 and the window grows upwards, so its title is
// in row 20 minus the number of lines. B has two lines and its title is in row 18; A and C have
// one line and theirs is in row 19.
const Rows kBestBWindow = {
    "                                #============= BEST ANSWER B ===============#",
    "                                HQ1 choice 2 line 1                         H",
    "                                HQ1 choice 2 line 2                         H",
    "                                #===========================================#",
    "",
    "  <SPACE BAR> CONTINUE :  <F5> EXPLANATION",
};
const Rows kBestBAttributes = {".................................gggggggggggggggggg",
                               ".................................gggggggggggggggggg"};
const Rows kWrongAWindow = {
    "",
    "                                #=========== INCORRECT CHOICE A ============#",
    "                                HQ1 choice 1 line 1                         H",
    "                                #===========================================#",
    "",
    "  <SPACE BAR> CONTINUE : <F2> HINT :  <F5> EXPLANATION",
};
// The first row is empty because row 19 holds only this window's title and frame, which are plain.
// It serves choice C as well, whose text is one line of the same length.
const Rows kWrongAAttributes = {"", ".................................rrrrrrrrrrrrrrrrrr"};
// The mark replaces the letter and leaves the full stop after it.
const Rows kMarkedA = {"   *. choice 1", "   B. choice 2", "   C. choice 3", "   D. choice 4"};
// Only the cell of the * changes colour; the full stop keeps that of the choice.
const Rows kMarkedAAttributes = {"...rcccccccccc", "...ccccccccccc", "...ccccccccccc",
                                 "...ccccccccccc"};
// Closing the explanation does not end the verdict: the prompt stays in row 23 and the answer
// boxes do not come back.
const Rows kNoWindowHintPrompt = {"", "", "",
                                  "", "", "  <SPACE BAR> CONTINUE : <F2> HINT :  <F5> EXPLANATION"};
// The empty rows show that Space took the windows away, and the letters and boxes are back for the
// second choice.
const Rows kSecondTry = {
    "", "", "", "", "   A      B      C      D", "  [*]    [X]    [ ]    [ ] :"};

// Best B shown: its label in reverse video.
const Rows kLabelB = {"   A. choice 1", "   B  choice 2", "   C. choice 3", "   D. choice 4"};
// Here # is the letter for reverse video, while in the text rows above it is a corner of a double
// frame.
const Rows kLabelBAttributes = {"...ccccccccccc", "...##ccccccccc", "...ccccccccccc",
                                "...ccccccccccc"};
const Rows kMarkedAC = {"   *. choice 1", "   B. choice 2", "   *. choice 3", "   D. choice 4"};
const Rows kMarkedACAttributes = {"...rcccccccccc", "...ccccccccccc", "...rcccccccccc",
                                  "...ccccccccccc"};
// No F2 in the prompt: the hint is offered only after the first wrong try.
const Rows kWrongCWindow = {
    "",
    "                                #=========== INCORRECT CHOICE C ============#",
    "                                HQ1 choice 3 line 1                         H",
    "                                #===========================================#",
    "",
    "  <SPACE BAR> CONTINUE :  <F5> EXPLANATION"};

TEST(TutorialScreen, EveryStateOfAQuestionWithItsWindowsTitlesAndMarks) {
  // The hint spans columns 31 to 75 and the explanation 32 to 76. With both open, the
  // explanation's right side shows as one more character at the end of rows 19 to 21, as in "H#",
  // "HH" and "%#". When F5 has closed both and F2 opens the hint alone, that character is gone.
  const std::vector<State> states = {
      {"best on the first try: the label in reverse video, no hint offered",
       {b},
       kLabelB,
       kBestBWindow,
       kLabelBAttributes,
       kBestBAttributes},
      {"F2 after a right first try does nothing",
       {b, kKeyF2},
       kLabelB,
       kBestBWindow,
       kLabelBAttributes,
       kBestBAttributes},
      {"wrong once", {a}, kMarkedA, kWrongAWindow, kMarkedAAttributes, kWrongAAttributes},
      {"F2 opens the hint over the explanation",
       {a, kKeyF2},
       kMarkedA,
       {"                               %------------------ HINT -------------------%",
        "                               HQ1 hint line 1                             H#",
        "                               HQ1 hint line 2                             HH",
        "                               %-------------------------------------------%#", "",
        "  <SPACE BAR> CONTINUE : <F2> HINT :  <F5> EXPLANATION"},
       kMarkedAAttributes,
       {"................................mmmmmmmmmmmmmm",
        "................................mmmmmmmmmmmmmm"}},
      {"F2 twice closes the hint and the explanation is whole again",
       {a, kKeyF2, kKeyF2},
       kMarkedA,
       kWrongAWindow,
       kMarkedAAttributes,
       kWrongAAttributes},
      {"F5 closes the explanation",
       {a, kKeyF5},
       kMarkedA,
       kNoWindowHintPrompt,
       kMarkedAAttributes,
       {"", ""}},
      {"F5 twice shows it again",
       {a, kKeyF5, kKeyF5},
       kMarkedA,
       kWrongAWindow,
       kMarkedAAttributes,
       kWrongAAttributes},
      {"F5 over the hint closes both, hint first",
       {a, kKeyF2, kKeyF5},
       kMarkedA,
       kNoWindowHintPrompt,
       kMarkedAAttributes,
       {"", ""}},
      {"F2 after F5 closed the hint opens it at once",
       {a, kKeyF2, kKeyF5, kKeyF2},
       kMarkedA,
       {"                               %------------------ HINT -------------------%",
        "                               HQ1 hint line 1                             H",
        "                               HQ1 hint line 2                             H",
        "                               %-------------------------------------------%", "",
        "  <SPACE BAR> CONTINUE : <F2> HINT :  <F5> EXPLANATION"},
       kMarkedAAttributes,
       {"................................mmmmmmmmmmmmmm",
        "................................mmmmmmmmmmmmmm"}},
      {"second try: the first choice's box blocked, the cursor on the next",
       {a, space},
       kMarkedA,
       kSecondTry,
       kMarkedAAttributes,
       {"", ""}},
      {"second try from the hint: the hint closes",
       {a, kKeyF2, space},
       kMarkedA,
       kSecondTry,
       kMarkedAAttributes,
       {"", ""}},
      {"best on the second try keeps the first try's mark",
       {a, space, b},
       {"   *. choice 1", "   B  choice 2", "   C. choice 3", "   D. choice 4"},
       kBestBWindow,
       {"...rcccccccccc", "...##ccccccccc", "...ccccccccccc", "...ccccccccccc"},
       kBestBAttributes},
      {"wrong twice",
       {a, space, c},
       kMarkedAC,
       kWrongCWindow,
       kMarkedACAttributes,
       kWrongAAttributes},
      {"F2 after the verdict does nothing",
       {a, space, c, kKeyF2},
       kMarkedAC,
       kWrongCWindow,
       kMarkedACAttributes,
       kWrongAAttributes},
      {"shown best: both wrong marks stay and the best answer is explained",
       {a, space, c, space},
       {"   *. choice 1", "   B  choice 2", "   *. choice 3", "   D. choice 4"},
       kBestBWindow,
       {"...rcccccccccc", "...##ccccccccc", "...rcccccccccc", "...ccccccccccc"},
       kBestBAttributes},
      {"F5 on the verdict closes the explanation",
       {b, kKeyF5},
       kLabelB,
       {"", "", "", "", "", "  <SPACE BAR> CONTINUE :  <F5> EXPLANATION"},
       kLabelBAttributes,
       {"", ""}},
      {"and F5 again reopens the same one",
       {b, kKeyF5, kKeyF5},
       kLabelB,
       kBestBWindow,
       kLabelBAttributes,
       kBestBAttributes},
  };
  for (const State& s : states) {
    // Each state is played from the start in a run of its own, so none depends on the entry before
    // it. The run's folder and score lock are given back at the end of each pass.
    const OnQuestion1 t(s.keys);
    EXPECT_EQ(text_rows(t.console, 12, 15), s.choices) << s.what;
    EXPECT_EQ(text_rows(t.console, 18, 23), s.lower) << s.what;
    // The text alone can't tell a label in reverse video from one that has merely lost its full
    // stop, so the colours are compared too.
    EXPECT_EQ(attribute_rows(t.console, 12, 15), s.choice_attributes) << s.what;
    EXPECT_EQ(attribute_rows(t.console, 19, 20), s.window_attributes) << s.what;
  }
}

TEST(TutorialScreen, TheBlockedBoxOnTheSecondTry) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;  // after a wrong first try on C, then Space
    const char* boxes;
  };
  // Boxes are seven columns apart with their marks in columns 3, 10, 17 and 24. From box 1, Right
  // twice lands on the blocked box 3, and Left three times goes 4, 3, 2.
  const std::vector<Case> cases = {
      {"the cursor starts on box 1, the blocked box shows *", {}, "  [X]    [ ]    [*]    [ ] :"},
      {"on the blocked box the cursor is invisible",
       {kKeyRight, kKeyRight},
       "  [ ]    [ ]    [*]    [ ] :"},
      {"and the next key moves it on",
       {kKeyRight, kKeyRight, kKeyRight},
       "  [ ]    [ ]    [*]    [X] :"},
      {"Left passes over it too", {kKeyLeft, kKeyLeft, kKeyLeft}, "  [ ]    [X]    [*]    [ ] :"},
      {"Enter on it changes nothing but the X back on box 1",
       {kKeyRight, kKeyRight, kKeyEnter},
       "  [X]    [ ]    [*]    [ ] :"},
      {"its letter changes nothing but the X back on box 1",
       {kKeyRight, c},
       "  [X]    [ ]    [*]    [ ] :"},
  };
  for (const Case& k : cases) {
    std::vector<std::uint16_t> keys = {c, space};
    keys.insert(keys.end(), k.keys.begin(), k.keys.end());
    const OnQuestion1 t(keys);
    EXPECT_EQ(trimmed(t.console.row_text(23)), k.boxes) << k.what;
    // Column 17 is the mark of box 3. It has to keep its colour even when the cursor is on it.
    EXPECT_EQ(t.console.attr_at(23, 17), 12) << k.what;
    // A choice that was taken would open its explanation in these rows, so blank rows prove that
    // the blocked one was refused.
    EXPECT_EQ(text_rows(t.console, 18, 21), (Rows{"", "", "", ""})) << k.what << ": no verdict";
  }
  // Question 1 on box 1: the cursor starts on box 2, and a blocked Enter brings it back there.
  const OnQuestion1 first({a, space, kKeyLeft, kKeyEnter});
  // Left goes from box 2 to the blocked box 1. The cases above all return to box 1, so only this
  // one shows that the cursor goes back to the first box still open.
  EXPECT_EQ(trimmed(first.console.row_text(23)), "  [*]    [X]    [ ]    [ ] :");
}

TEST(TutorialScreen, AnswerKeysChooseWithWrapAroundAndTheirOwnLetterSet) {
  struct Case {
    const char* what;
    int resume;  // index of the question worked: 0 is A B C D (best B), 1 is F G H J (best H)
    std::vector<std::uint16_t> keys;
    const char* title;
  };
  // The title of the explanation names the choice that was taken, which makes it the evidence for
  // each key. In the last case A and D come first: had either been accepted, the title would not
  // name J.
  const std::vector<Case> cases = {
      {"a letter", 0, {d}, "INCORRECT CHOICE D"},
      {"an upper-case letter", 0, {key_for_char('B')}, "BEST ANSWER B"},
      {"Enter takes the cursor's box", 0, {kKeyEnter}, "INCORRECT CHOICE A"},
      {"Right and Space move on", 0, {kKeyRight, space, kKeyEnter}, "INCORRECT CHOICE C"},
      {"Left from box 1 wraps to box 4", 0, {kKeyLeft, kKeyEnter}, "INCORRECT CHOICE D"},
      {"Right from box 4 wraps to box 1",
       0,
       {kKeyLeft, kKeyRight, kKeyEnter},
       "INCORRECT CHOICE A"},
      {"other keys do nothing",
       0,
       {key_for_char('x'), kKeyF2, kKeyF5, kKeyTab, b},
       "BEST ANSWER B"},
      {"F G H J letters", 1, {key_for_char('h')}, "BEST ANSWER H"},
      {"upper case on F G H J", 1, {key_for_char('G')}, "INCORRECT CHOICE G"},
      {"letters of the other set are ignored", 1, {a, d, key_for_char('j')}, "INCORRECT CHOICE J"},
  };
  for (const Case& k : cases) {
    // An answered question is skipped, so `resume` 1 gives "1" and 74 zeros and the run opens at
    // question 2.
    TutorialRun t(std::string(k.resume, '1') + zeros(75 - k.resume));
    t.console.key(space);
    for (std::uint16_t key : k.keys) t.console.key(key);
    t.run_until_waiting();
    std::string top;
    // The title moves with the length of the explanation: three lines put it in row 17, two in row
    // 18 and one in row 19. Joining the three rows finds it in each case.
    for (const std::string& row : text_rows(t.console, 17, 19)) top += row;  // the title row
    EXPECT_NE(top.find(k.title), std::string::npos) << k.what << "\n" << top;
  }
}

TEST(TutorialScreen, HelpStatusAndPassageKeysAreServedInEveryState) {
  struct Served {
    const char* what;
    std::uint16_t key;
    int row, column;
    const char* shown;  // what the key brings there
    // False for the passage keys: they open nothing that Space would close, so Space would act on
    // the question itself.
    bool closes;        // Space then gives the state back whole
  };
  const std::vector<Served> served = {
      {"F1: the key help in window 4 over whatever is open", kKeyF1, 4, 5, "Tutorial key help",
       true},
      {"F8: the session status", kKeyF8, 11, 28, " SESSION STATUS ", true},
      {"Up: the passage a line on", kKeyUp, 3, 4, "Passage 1 line 3", false},
      {"Home: the full passage", kKeyHome, 4, 5, "   Passage 1 title", false},
  };
  // In order: nothing answered, wrong once, the same with the hint open, the second try, and the
  // best answer on the first try.
  const std::vector<std::vector<std::uint16_t>> states = {{}, {a}, {a, kKeyF2}, {a, space}, {b}};
  for (const std::vector<std::uint16_t>& state : states) {
    // The screen without the served key, kept for comparison with what is left after the key and
    // Space.
    const OnQuestion1 before(state);
    for (const Served& k : served) {
      SCOPED_TRACE(std::string(k.what) + ", after " + std::to_string(state.size()) + " keys");
      std::vector<std::uint16_t> keys = state;
      keys.push_back(k.key);
      const OnQuestion1 open(keys);
      EXPECT_EQ(open.console.text(k.row, k.column, static_cast<int>(std::string(k.shown).size())),
                k.shown);
      if (!k.closes) continue;
      keys.push_back(space);
      const OnQuestion1 closed(keys);
      // Compares the complete dump, so whatever lay under the closed window has to be back, open
      // explanation and hint included.
      EXPECT_EQ(closed.console.screen_dump(), before.console.screen_dump());
    }
  }
}

TEST(TutorialScreen, ThePassageWindowFollowsThePassageNumber) {
  // The next question of the same passage keeps the scroll position; a new passage starts at its
  // first lines.
  TutorialRun same(zeros(75));
  same.console.key(space).key(kKeyUp).key(kKeyUp).key(b).key(space);
  same.run_until_waiting();
  EXPECT_EQ(same.question_number(), " 2");
  EXPECT_EQ(same.console.text(3, 4, 16), "Passage 1 line 4");

  // With 14 answers the run opens at question 15, the last one on passage 1.
  TutorialRun next(std::string(14, '1') + zeros(61));
  next.console.key(space).key(kKeyUp).key(d).key(space);  // question 15: best D
  next.run_until_waiting();
  EXPECT_EQ(next.question_number(), "16");
  EXPECT_EQ(next.console.text(3, 4, 16), "Passage 2 line 2");
}

}  // namespace

// Clear Score File in-process on the headless console: the No/Yes prompt and its keys, the name
// entry (length limit, characters it refuses, Backspace, function keys, empty name, Esc), the file
// written byte for byte, and a file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "clear/clear_score.h"
#include "platform/file_store.h"
#include "platform/keys.h"
#include "support.h"

namespace {

using namespace platform;
using test_support::ScratchFolder;

// The time is 0123, the status 4 and every answer 1, so a file left alone can't be mistaken for
// one that cleared() describes; only the 99 is the same in both. There is no line end after the
// answers.
const std::string kOldFile = "Old Student\n0123\n0123\n4\n99\n" + std::string(75, '1');

// The exact bytes a finished clear must leave: 2700 is the 45 minutes in seconds, written twice,
// then status 0, 99 and 75 zero answers with no line end after them.
std::string cleared(const std::string& name) {
  return name + "\n2700\n2700\n0\n99\n" + std::string(75, '0');
}

using test_support::trimmed;

// Each run starts with kOldFile in place, so a test that expects no write compares with that text.
// Some tests build a second ClearRun while the first is alive and from then on drive only the
// newer one.
struct ClearRun {
  ScratchFolder folder;
  HeadlessConsole console;
  ClearRun() { folder.write("se_orq.dat", kOldFile); }
  // For scripts that take the dialog to its end, where it leaves through a program exit whose code
  // is returned here. A test that wants the screen half-way calls oe_set_main directly and lets
  // the script run dry.
  int run() {
    return run_to_exit([] { clear::oe_set_main(); });
  }
  std::string file() const { return folder.read("se_orq.dat"); }
  // The 22 cells are the longest name. Trimming makes an empty field read as "", which also means
  // that blanks after the name would not show here.
  std::string field() const { return trimmed(console.text(22, 38, 22)); }
};

TEST(ClearPrompt, ShowsTheExplanationAndThePromptWithTheMarkOnNo) {
  ClearRun c;
  // With no key scripted, the first wait for a key throws, which leaves the untouched prompt on
  // the console to be compared.
  EXPECT_THROW(clear::oe_set_main(), ScriptExhausted);
  // The explanation and the prompt with the mark on No.
  EXPECT_EQ(test_support::screen_text(c.console),
            R"(┌───────────────────── ORQ ENGLISH - [Clear Score File] ──────────────────────┐
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│        This function allows the user to clear the score file of any         │
│                                                                             │
│        previously entered data.                                             │
│                                                                             │
│        It will also reset the timer to 45 minutes.                          │
│                                                                             │
│                                                                             │
│        Enter 'Y' to clear score file and enter your name, or enter 'N'      │
│                                                                             │
│        to return to the Menu without changing the score file.               │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│ Clear score file : No[X]  or  Yes[ ]                                        │
│                                                                             │
└─────────────────────────────────────────────────────────────────────────────┘
)");
  // Row 0 is the empty piece right after the opening parenthesis, so the first marked line is row
  // 6. Its nine dots are columns 0 to 8, and the text starts in column 9. On row 22 the single c
  // is column 24, the X inside No[X]; the words of the prompt and the frame leave no mark.
  EXPECT_EQ(test_support::attribute_grid(c.console), R"(





.........cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc

.........cccccccccccccccccccccccc

.........ccccccccccccccccccccccccccccccccccccccccccc


.........ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc

.........cccccccccccccccccccccccccccccccccccccccccccccccccccccc






........................c


)");
}

TEST(ClearPrompt, NoLeavesTheFileAndYesGoesOnToTheName) {
  struct Case {
    std::vector<std::uint16_t> keys;
    bool yes;
  };
  // Right, Left and Space each flip the mark and Enter takes the marked answer: one flip from No
  // gives Yes, two give No again. The letters answer at once, without Enter.
  const std::vector<Case> cases = {
      {{key_for_char('n')}, false},
      {{key_for_char('N')}, false},
      {{kKeyEnter}, false},
      {{key_for_char('y')}, true},
      {{key_for_char('Y')}, true},
      {{kKeyRight, kKeyEnter}, true},
      {{kKeyLeft, kKeyEnter}, true},
      {{kKeySpace, kKeyEnter}, true},
      {{kKeyRight, kKeyRight, kKeyEnter}, false},
      {{kKeySpace, kKeySpace, kKeyEnter}, false},
      // Esc, other letters and other keys do nothing at the prompt.
      {{kKeyEsc, key_for_char('x'), kKeyF1, kKeyDown, kKeyRight, kKeyEnter}, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ClearRun c;
    for (const std::uint16_t k : cases[i].keys) c.console.key(k);
    // The name is scripted only where the prompt should lead to it. A No case that went on to the
    // name would run out of keys, and a Yes case that did not would leave "Ann" unread for the
    // script_empty check.
    if (cases[i].yes) c.console.type("Ann\r");
    EXPECT_EQ(c.run(), clear::RESULT_EXIT) << "case " << i;
    EXPECT_EQ(c.file(), cases[i].yes ? cleared("Ann") : kOldFile) << "case " << i;
    EXPECT_TRUE(c.console.script_empty()) << "case " << i;
  }
}

TEST(ClearPrompt, TheMarkFollowsTheArrows) {
  ClearRun c;
  c.console.key(kKeyRight);
  // No Enter follows the arrow, so the dialog stops with the mark moved and nothing answered yet.
  EXPECT_THROW(clear::oe_set_main(), ScriptExhausted);
  EXPECT_EQ(c.console.text(22, 1, 38), " Clear score file : No[ ]  or  Yes[X] ");
}

TEST(ClearName, WhatIsTypedIsWhatIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;  // after "y"; the entry must end by itself within them
    std::string name;
  };
  // The cast matters where char is signed: a byte above 127 would otherwise reach key_for_char as
  // a negative number. A "\r" in the string acts as Enter.
  const auto chars = [](const std::string& s) {
    std::vector<std::uint16_t> keys;
    for (const char ch : s) keys.push_back(key_for_char(static_cast<unsigned char>(ch)));
    return keys;
  };
  // The first list is taken by value so that it can be extended and returned, which lets calls be
  // nested.
  const auto join = [](std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // In "full" the letters a to v are the 22 that fit, and w to z, the brace and the at sign are
  // dropped. In "full, then Backspace" w is dropped, Backspace takes back v, X fills the free
  // place and Y is dropped. In "brace" the name is still ab after the refused key, so c makes it
  // abc.
  const std::vector<Case> cases = {
      {"plain", chars("Ann Lee\r"), "Ann Lee"},
      {"blank to z", chars(" !?Zz09\r"), " !?Zz09"},
      // "@" would turn every later display of the name into highlight: refused like "{".
      {"at sign", chars("ann@example\r"), "annexample"},
      // 22 characters fill the name, which then refuses characters and waits for Enter.
      {"full", chars("abcdefghijklmnopqrstuvwxyz{@\r"), "abcdefghijklmnopqrstuv"},
      {"full, then Backspace",
       join(chars("abcdefghijklmnopqrstuvw"), join({kKeyBackspace}, chars("XY\r"))),
       "abcdefghijklmnopqrstuX"},
      // A character the name cannot hold takes back the last one taken.
      {"brace", chars("ab{c\r"), "abc"},
      {"tilde", chars("ab~c\r"), "abc"},
      {"above 127", join(chars("ab"), {0x00E9, key_for_char('c'), kKeyEnter}), "abc"},
      {"function key", join(chars("abc"), {kKeyF1, key_for_char('d'), kKeyEnter}), "abcd"},
      {"tab", join(chars("abc"), {kKeyTab, key_for_char('d'), kKeyEnter}), "abcd"},
      // Backspace takes back one character; refused keys take back none.
      {"backspace", join(chars("abc"), {kKeyBackspace, key_for_char('d'), kKeyEnter}), "abd"},
      {"two backspaces",
       join(chars("abc"), {kKeyBackspace, kKeyBackspace, key_for_char('x'), kKeyEnter}), "ax"},
      {"backspace at start", join({kKeyBackspace}, chars("x\r")), "x"},
      {"backspace after one", join(chars("a"), {kKeyBackspace, key_for_char('x'), kKeyEnter}), "x"},
      {"refused at start", join({kKeyF5}, chars("{x\r")), "x"},
  };
  for (const Case& k : cases) {
    ClearRun c;
    c.console.type("y");
    for (const std::uint16_t key : k.keys) c.console.key(key);
    EXPECT_EQ(c.run(), clear::RESULT_EXIT) << k.what;
    EXPECT_EQ(c.file(), cleared(k.name)) << k.what;
    // An entry that ended by itself at the 22nd character would leave the later keys unread, and
    // this check would show it.
    EXPECT_TRUE(c.console.script_empty()) << k.what;
  }
}

TEST(ClearName, TheFieldShowsExactlyTheCharactersTaken) {
  struct Case {
    std::vector<std::uint16_t> keys;
    std::string field;
  };
  const std::vector<Case> cases = {
      {{key_for_char('a'), key_for_char('b'), key_for_char('{')}, "ab"},
      {{key_for_char('a'), key_for_char('b'), key_for_char('c'), kKeyBackspace}, "ab"},
      {{key_for_char('a'), key_for_char('b'), kKeyF1}, "ab"},
      {{key_for_char('a'), key_for_char('b'), key_for_char('~'), key_for_char('c')}, "abc"},
      {{key_for_char('a'), key_for_char('@')}, "a"},
  };
  for (const Case& k : cases) {
    ClearRun c;
    c.console.type("y");
    for (const std::uint16_t key : k.keys) c.console.key(key);
    // These scripts hold no Enter, so the entry is still open when the keys run out and the field
    // can be read as the user would see it.
    EXPECT_THROW(clear::oe_set_main(), ScriptExhausted);
    EXPECT_EQ(c.field(), k.field);
    EXPECT_EQ(c.console.text(22, 18, 20), "Enter Student Name: ");
    // The column counts from the start of the field, so after "ab" it must be 2. A refused key
    // that drew nothing but moved the cursor would show here and not in the text.
    EXPECT_EQ(winlib::window_table[1].cur_col, static_cast<int>(k.field.size()));
  }
}

TEST(ClearName, TheFieldShowsItsTwentyTwoPlacesUnderIt) {
  ClearRun c;
  c.console.type("yAnn");
  EXPECT_THROW(clear::oe_set_main(), ScriptExhausted);
  // The 24 cells are the 22 places with one blank on each side, so a row of dots that is too long
  // or shifted fails too.
  EXPECT_EQ(c.console.text(23, 37, 24), " ...................... ");
  EXPECT_EQ(c.console.text(22, 37, 24), " Ann                    ");

  // They go with the field when an empty name brings the prompt back.
  ClearRun again;
  again.console.type("y\r");
  EXPECT_THROW(clear::oe_set_main(), ScriptExhausted);
  EXPECT_EQ(again.console.text(23, 37, 24), std::string(24, ' '));
}

TEST(ClearName, AFullNameWaitsForEnterOrEsc) {
  ClearRun c;
  // "Christopher" (11), a blank and "Montgomery" (10) make exactly 22, so "-Dale" is refused.
  c.console.type("yChristopher Montgomery-Dale");
  EXPECT_THROW(clear::oe_set_main(), ScriptExhausted);
  EXPECT_EQ(c.field(), "Christopher Montgomery");
  EXPECT_EQ(winlib::window_table[1].cur_col, 22);
  EXPECT_EQ(c.file(), kOldFile);

  ClearRun esc;
  esc.console.type("yChristopher Montgomery-Dale").key(kKeyEsc);
  EXPECT_EQ(esc.run(), clear::RESULT_EXIT);
  EXPECT_EQ(esc.file(), kOldFile);
}

TEST(ClearName, EmptyNameAsksAgainAndEscLeavesTheFile) {
  ClearRun again;
  // An empty name returns to the prompt, so each "y\r" is one full turn through the name entry;
  // whatever a turn failed to give back would add up over fifty of them.
  for (int i = 0; i < 50; ++i) again.console.type("y\r");
  again.console.type("n");
  EXPECT_EQ(again.run(), clear::RESULT_EXIT);
  EXPECT_EQ(again.file(), kOldFile);
  // The letter n answers without putting the mark on No, so both boxes are empty on the last
  // screen.
  EXPECT_EQ(again.console.text(22, 1, 38), " Clear score file : No[ ]  or  Yes[ ] ");

  ClearRun esc;
  esc.console.type("yAnn").key(kKeyEsc);
  EXPECT_EQ(esc.run(), clear::RESULT_EXIT);
  EXPECT_EQ(esc.file(), kOldFile);
}

// What the terminal showed while the save flushed the file to disk.
const HeadlessConsole* saving_console = nullptr;
// Empty means that no flush has been seen yet. The hook captures nothing, so it reaches the
// console and hands back its result through these two variables.
std::string shown_during_sync;

TEST(ClearWrite, ShowsUpdatingAndTheFileCanBeMissingBefore) {
  ClearRun c;
  std::filesystem::remove(c.folder.path() / "se_orq.dat");
  c.console.type("yPat\r");
  saving_console = &c.console;
  shown_during_sync.clear();
  // Only the first flush is recorded, since a save may flush more than once, and the call is
  // passed on so that the save stays real. It asks for the presented text because the message must
  // have reached the terminal before the disk is waited for.
  file_calls.fsync = [](int fd) {
    if (shown_during_sync.empty()) shown_during_sync = saving_console->presented_text(14, 32, 15);
    return ::fsync(fd);
  };
  const int code = c.run();
  // The hooks are global, so they are put back before the checks, and no later test runs with
  // them.
  reset_file_calls();
  EXPECT_EQ(code, clear::RESULT_EXIT);
  EXPECT_EQ(shown_during_sync, "U P D A T I N G") << "on the terminal before the save";
  EXPECT_EQ(c.file(), cleared("Pat"));
  EXPECT_EQ(trimmed(c.console.text(14, 32, 20)), "U P D A T I N G");
  EXPECT_EQ(c.console.attr_at(14, 32), 12);
  EXPECT_EQ(c.field(), "");  // the dialog is gone
}

TEST(ClearWrite, AFileThatCannotBeCreatedIsFatal) {
  ClearRun c;
  // Every open fails, so the save can neither make a new file nor open the old one. errno is set
  // because a real failing open sets it as well.
  file_calls.open = [](const char*, int, mode_t) {
    errno = EACCES;
    return -1;
  };
  c.console.type("yPat\r");
  const int code = c.run();
  reset_file_calls();
  EXPECT_EQ(code, 99);
  EXPECT_EQ(trimmed(c.console.row_text(12)), "ERROR : can't open file WRITE_SCORES");
  EXPECT_EQ(c.file(), kOldFile);
}

}  // namespace

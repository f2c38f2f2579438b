// The menu in-process on the headless console: the options each mode_status opens, the selection
// mark and its keys, help on F1, the launcher (child path, re-reading the score file after a child,
// a child that cannot start) and the exits.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/keys.h"
#include "support.h"
#include "tests/fixtures/small_course.h"

namespace {

using namespace platform;  // key codes, HeadlessConsole
using test_support::ScratchFolder;

using small_course::field3;

// The five heading lines go through a 64-byte buffer, so with a one-digit status a name of up to
// 47 characters fits; snprintf would cut a longer one and lose the lines after it.
std::string score_text(const std::string& name, int status) {
  char head[64];
  std::snprintf(head, sizeof head, "%s\n2700\n2700\n%d\n99\n", name.c_str(), status);
  // The digits are joined on as a std::string, outside the 64-byte buffer. All 75 are '0' and no
  // line end follows them.
  return head + std::string(75, '0');
}

// Section 0 is lines 2-4.
std::string menu_help() {
  std::string index = field3(2);
  // Pads up to column 27 whatever width field3 gives. The first field must not be longer than
  // that, or the unsigned subtraction would wrap round.
  index += std::string(27 - index.size(), ' ') + field3(4) + "\n";
  return index + "MENU HELP LINE ONE\nMENU HELP LINE TWO\nMENU HELP LINE THREE\nnot in section 0\n";
}

using test_support::trimmed;

// One menu program with its own folder and console. The menu is entered through a free function
// without arguments, so it works on the console installed last: where a test builds two of these,
// the newer one must be run. The folder is declared first and so outlives the console.
struct MenuRun {
  ScratchFolder folder;
  HeadlessConsole console;

  explicit MenuRun(int status = 0, const std::string& name = "Pat Lee") {
    folder.write("menu1.hlp", menu_help());
    folder.write("se_orq.dat", score_text(name, status));
    // Written so that the folder is complete, though with graphics off the logo is skipped and the
    // picture is not opened.
    folder.write("orqlogo.pic", std::string(kPictureBytes, '\x55'));
    // Without graphics the program goes straight to the title screen. That is why the scripts
    // below begin with one Space, and why no clock time passes before it.
    console.set_graphics_available(false);
    console.set_program_folder("/opt/orq/bin/");
    // Children run and end without touching the score file.
    console.set_child_runner([](const std::string&) { return ChildResult{.started = true}; });
  }
  // For scripts that bring the program to an end: gives its exit code. A script that runs out
  // first throws ScriptExhausted instead, which run_until_idle expects.
  int run() {
    return run_to_exit([] { menu::orq_menu_main(); });
  }
  // Runs until the script is used up, leaving the screen as the menu last drew it.
  void run_until_idle() { EXPECT_THROW(menu::orq_menu_main(), ScriptExhausted); }
  std::vector<std::string> children() const { return console.children_run(); }
};

// Indexed by option number, 0 for A up to 5 for F. The order is part of what is tested: it ties
// each letter to its program.
const char* kPrograms[] = {"intro", "orq_e", "orq_ex", "orq_et", "orq_es", "oe_set"};
// The folder must match the one MenuRun gives the console. The option is not range-checked and has
// to be 0 to 5.
std::string path_of(int option) { return std::string("/opt/orq/bin/") + kPrograms[option]; }

TEST(MenuScreen, TheMenuAsTheStudentSeesIt) {
  MenuRun m(4, "Robin Marsh");
  // Space leaves the title screen, and Down is then the menu's first key. With no Esc in the
  // script the menu stays on the screen.
  m.console.type(" ").key(kKeyDown);
  m.run_until_idle();
  // Test Mode completed: B and D closed, the mark moved from A past closed B to C.
  EXPECT_EQ(test_support::screen_text(m.console),
            R"(┌──────────────────────── ORQ ENGLISH MENU : TEST #1 ─────────────────────────┐
│                                                                             │
│STATUS:  Test Mode completed                                                 │
│                                                                             │
│STUDENT: Robin Marsh                                                         │
│                                                                             │
│                       [ ]A.  Introduction                                   │
│                                                                             │
│                       ** B.  Test Mode                                      │
│                                                                             │
│                       [X]C.  Explanation Mode                               │
│                                                                             │
│                       ** D.  Tutorial Mode                                  │
│                                                                             │
│                       [ ]E.  Score & Analysis                               │
│                                                                             │
│                       [ ]F.  Enter Name \ Clear Score File                  │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│                                                                             │
│ <ESC> EXIT :  <F1> HELP                                                     │
└─────────────────────────────────────────────────────────────────────────────┘
)");
  // The grid has one line per screen row and one character per column. Rows 2 and 4 are coloured
  // from column 10, where the status and the name begin, and row 10 only at column 25, the X
  // inside C's brackets.
  EXPECT_EQ(test_support::attribute_grid(m.console), R"(

..........ccccccccccccccccccc

..........ccccccccccc





.........................c














)");
}

TEST(MenuOptions, EachStatusShowsItsTextAndOpensItsOptions) {
  struct Case {
    int status;
    const char* text;
    const char* open;  // letters of the open options
  };
  // A and F are open in each row, so the menu can be used whatever the status. The values 2, 7 and
  // 12 have no text of their own and leave just those two.
  const std::vector<Case> cases = {
      {0, "No options in progress", "abdf"},
      {1, "Test Mode in progress", "abf"},
      {4, "Test Mode completed", "acef"},
      {5, "Tutorial Mode in progress", "adf"},
      {8, "Tutorial Mode completed", "acef"},
      {2, "", "af"},
      {7, "", "af"},
      {12, "", "af"},
  };
  // Each status is checked twice over: first what the screen shows, then what each letter does.
  // Every run gets a fresh MenuRun, so nothing carries over from the last.
  for (const Case& c : cases) {
    SCOPED_TRACE("mode_status " + std::to_string(c.status));
    {
      MenuRun m(c.status);
      m.console.type(" ");
      m.run_until_idle();
      // Both sides are trimmed because a status without text leaves only blanks after the label.
      // Trimming takes trailing blanks alone, as the key line's leading space below shows.
      EXPECT_EQ(trimmed(m.console.text(2, 1, 40)), trimmed(std::string("STATUS:  ") + c.text));
      // Column 10 is the first after the nine characters of the label, which starts at column 1.
      // It has attribute 3 even where the status text is empty.
      EXPECT_EQ(m.console.attr_at(2, 10), 3);
      EXPECT_EQ(m.console.text(4, 1, 16), "STUDENT: Pat Lee");
      EXPECT_EQ(m.console.attr_at(4, 10), 3);
      EXPECT_EQ(m.console.text(0, 25, 28), " ORQ ENGLISH MENU : TEST #1 ");
      for (int k = 0; k < 6; ++k) {
        const bool open = std::string(c.open).find(static_cast<char>('a' + k)) != std::string::npos;
        // Options stand on every second row: A on 6, B on 8, down to F on 16. The mark takes
        // columns 24 to 26 and the letter column 27.
        const int row = 6 + 2 * k;
        const std::string expected_letter(1, static_cast<char>('A' + k));
        EXPECT_EQ(m.console.text(row, 27, 1), expected_letter);
        // The mark stands on the first open option, always A.
        const std::string bracket = k == 0 ? "[X]" : "[ ]";
        EXPECT_EQ(m.console.text(row, 24, 3), open ? bracket : "** ")
            << "option " << expected_letter;
      }
      EXPECT_EQ(m.console.attr_at(6, 25), 3);
      EXPECT_EQ(trimmed(m.console.text(23, 1, 40)), " <ESC> EXIT :  <F1> HELP");
    }
    // Every letter, either case, starts its option at once when open and does nothing otherwise.
    for (int k = 0; k < 6; ++k) {
      const bool open = std::string(c.open).find(static_cast<char>('a' + k)) != std::string::npos;
      for (const char letter : {static_cast<char>('a' + k), static_cast<char>('A' + k)}) {
        MenuRun m(c.status);
        // The wait parts the Esc from the keys typed before the child ended. Without it the Esc
        // would be dropped along with the child's keys and the menu would never see it.
        m.console.type(std::string(" ") + letter).wait(0).key(kKeyEsc);
        EXPECT_EQ(m.run(), menu::RESULT_EXIT);
        // A closed letter must leave the list empty, not merely start a different program. The
        // exit code cannot tell the two apart, since Esc ends both runs alike.
        const std::vector<std::string> expected =
            open ? std::vector<std::string>{path_of(k)} : std::vector<std::string>{};
        EXPECT_EQ(m.children(), expected) << "letter " << letter;
      }
    }
  }
}

TEST(MenuOptions, ANameWithMarkupCharactersIsShownAsStored) {
  MenuRun m(0, "ann@mail {x}");
  m.console.type(" ");
  m.run_until_idle();
  EXPECT_EQ(m.console.text(4, 1, 21), "STUDENT: ann@mail {x}");
  // The name starts at column 10, so column 13 is the '@' and column 14 the letter after it. Its
  // attribute would change if the '@' were taken as markup.
  EXPECT_EQ(m.console.attr_at(4, 14), 3);
  EXPECT_EQ(m.console.attr_at(6, 27), 7);  // the options keep their attribute
}

// Each script moves the mark and presses Enter, and the program started tells where the mark
// stood. Closed options are stepped over, and both ends wrap.
TEST(MenuSelect, ArrowsAndSpaceMoveTheMarkWithWrapAndEnterTakesIt) {
  struct Case {
    std::vector<std::uint16_t> keys;
    int option;  // started by the final Enter
  };
  // With mode_status 0 the open options are A, B, D, F.
  const std::vector<Case> cases = {
      {{}, 0},
      {{kKeyDown}, 1},
      {{kKeyDown, kKeyDown}, 3},
      {{kKeyUp}, 5},
      {{kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 0},
      {{kKeySpace, kKeySpace, kKeySpace}, 5},
      {{kKeySpace, kKeySpace, kKeySpace, kKeySpace, kKeySpace}, 1},
      {{kKeyUp, kKeyUp, kKeyDown}, 5},
      // Keys the menu does not list leave the mark where it is.
      {{kKeyDown, kKeyTab, kKeyLeft, kKeyF3, key_for_char('x'), key_for_char('c')}, 1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    MenuRun m(0);
    // This Space belongs to the title screen. Spaces from the case itself come after it and move
    // the mark.
    m.console.type(" ");
    // The last case also sends 'c', a letter of the menu whose option is closed at status 0: it
    // neither starts anything nor moves the mark from B.
    for (const std::uint16_t k : cases[i].keys) m.console.key(k);
    m.console.key(kKeyEnter).wait(0).key(kKeyEsc);
    EXPECT_EQ(m.run(), menu::RESULT_EXIT) << "case " << i;
    EXPECT_EQ(m.children(), std::vector<std::string>{path_of(cases[i].option)}) << "case " << i;
  }
}

TEST(MenuSelect, TheMarkIsErasedBehindItAndDrawnOnTheNewRow) {
  // B is closed at this status, so one Down goes from row 6 to row 10 and both the old and the new
  // mark can be checked.
  MenuRun m(4);  // A, C, E, F open
  m.console.type(" ").key(kKeyDown);
  m.run_until_idle();
  EXPECT_EQ(m.console.text(6, 24, 3), "[ ]");
  EXPECT_EQ(m.console.text(10, 24, 3), "[X]");
  EXPECT_EQ(m.console.attr_at(10, 25), 3);
}

TEST(MenuHelp, F1ShowsSectionZeroUntilSpaceAndTheMenuComesBackWhole) {
  MenuRun m(1);
  m.console.type(" ");
  m.run_until_idle();
  // The reference screen comes from a run that never opened the help. The last part compares the
  // whole dump with it, so a leftover of the help window anywhere on the screen shows up.
  const std::string menu_screen = m.console.screen_dump();

  MenuRun h(1);
  // The closing 'b' would start Test Mode, which is open at status 1, if the help let keys through
  // to the menu. Esc would likewise end the program.
  h.console.type(" ").key(kKeyF1).key(kKeyEnter).key(kKeyEsc).key(kKeyF1).type("b");
  h.run_until_idle();
  // Still in the help: Enter, Esc, F1 and a letter were all ignored.
  EXPECT_TRUE(h.children().empty());
  // 218 and 217 are the upper left and lower right corners in code page 437. The frame runs from
  // row 3, column 7 to row 23, column 73, and the text starts one cell inside it.
  EXPECT_EQ(h.console.char_at(3, 7), 218);  // frame style 1
  EXPECT_EQ(h.console.char_at(23, 73), 217);
  EXPECT_EQ(trimmed(h.console.text(4, 8, 65)), "MENU HELP LINE ONE");
  EXPECT_EQ(trimmed(h.console.text(6, 8, 65)), "MENU HELP LINE THREE");
  // The help file has a fourth text line, but the index ends the section before it, so this row
  // must stay blank.
  EXPECT_EQ(trimmed(h.console.text(7, 8, 65)), "");

  // After each Space the menu is as it was, however often F1 came.
  MenuRun r(1);
  r.console.type(" ");
  // Twenty rounds would bring out anything that piles up with each opening of the help, which a
  // single round could hide.
  for (int i = 0; i < 20; ++i) r.console.key(kKeyF1).type(" ");
  r.run_until_idle();
  EXPECT_EQ(r.console.screen_dump(), menu_screen);
  // The screen could look right with the window still open in the library's table, so its state is
  // checked as well.
  EXPECT_EQ(winlib::window_table[4].active, 0);
}

TEST(MenuLauncher, RereadsTheScoreFileAfterEveryChild) {
  MenuRun m(0, "Pat Lee");
  // The runner plays Test Mode by rewriting the score file before it returns. The menu can learn
  // the new name and status only by reading the file again.
  m.console.set_child_runner([&](const std::string& path) {
    if (path == path_of(1)) m.folder.write("se_orq.dat", score_text("Robin Marsh", 4));
    return ChildResult{.started = true, .status = 3};  // the child's own exit code is not looked at
  });
  m.console.type(" b");
  m.run_until_idle();
  EXPECT_EQ(m.children(), std::vector<std::string>{path_of(1)});
  EXPECT_EQ(trimmed(m.console.text(2, 10, 40)), "Test Mode completed");
  EXPECT_EQ(trimmed(m.console.text(4, 10, 40)), "Robin Marsh");
  // Status 4 opens A, C, E and F, so the option just used is now closed and the mark is back on A.
  EXPECT_EQ(m.console.text(6, 24, 3), "[X]");   // mark on A
  EXPECT_EQ(m.console.text(8, 24, 3), "** ");   // B closed
  EXPECT_EQ(m.console.text(10, 24, 3), "[ ]");  // C open
  EXPECT_EQ(m.console.text(14, 24, 3), "[ ]");  // E open
}

TEST(MenuLauncher, AChildThatCannotStartEndsTheMenuWithItsReason) {
  MenuRun m(0);
  m.console.set_child_runner(nullptr);  // nothing can be started: ENOENT
  m.console.type(" b");
  EXPECT_EQ(m.run(), 99);
  std::string expected;
  // The reason is written 25 times, once for each screen row, which pushes the old menu off the
  // screen. The last line follows and ends on row 23, since its line end leaves row 24 empty; row
  // 12 still holds one of the copies.
  for (int i = 0; i < 25; ++i) expected += "No such file or directory\n";
  expected += "orq_menu could not start orq_e from /opt/orq/bin/\n";
  EXPECT_EQ(m.console.console_output(), expected);
  EXPECT_EQ(m.console.screen_dump().find("STATUS"), std::string::npos);
  EXPECT_EQ(trimmed(m.console.row_text(12)), "No such file or directory");
  EXPECT_EQ(trimmed(m.console.row_text(23)), "orq_menu could not start orq_e from /opt/orq/bin/");

  MenuRun denied(0);
  // A different errno value must give a different reason, so the text comes from the child's
  // result and is not fixed.
  denied.console.set_child_runner([](const std::string&) { return ChildResult{.error = EACCES}; });
  denied.console.type(" a");
  EXPECT_EQ(denied.run(), 99);
  EXPECT_EQ(trimmed(denied.console.row_text(12)), "Permission denied");
}

TEST(MenuLauncher, KeysTypedWhileAChildRanNeverReachTheMenu) {
  // The name entry ends at 22 characters; "-Dale" was typed on while it ran. Without the drop,
  // "D" would start Tutorial Mode.
  MenuRun m(0);
  m.console.set_child_runner(
      [](const std::string&) { return ChildResult{.started = true, .status = 157}; });
  // The wait marks where the child ends. The five characters of "-Dale" come before it and are
  // dropped, and the Esc after it reaches the menu.
  m.console.type(" f").type("-Dale").wait(0).key(kKeyEsc);
  EXPECT_EQ(m.run(), menu::RESULT_EXIT);
  EXPECT_EQ(m.children(), std::vector<std::string>{path_of(5)});
  EXPECT_EQ(m.console.keys_dropped(), 5);

  // Keys typed after the child has ended are the menu's.
  MenuRun after(0);
  // The child leaves the score file alone, so B is still open when its letter comes after the
  // first wait.
  after.console.type(" a").wait(0).type("b").wait(0).key(kKeyEsc);
  EXPECT_EQ(after.run(), menu::RESULT_EXIT);
  EXPECT_EQ(after.children(), (std::vector<std::string>{path_of(0), path_of(1)}));
}

// Exit code 99 is what brings the notice. The last case ends with 157 and leaves a message too,
// yet the menu comes straight back.
TEST(MenuLauncher, AChildsFatalErrorShowsInANoticeUntilSpaceThenTheMenu) {
  struct Case {
    const char* what;
    int status;
    const char* left;   // what the child left for the menu
    const char* line1;  // the notice's message lines; nullptr: no notice
    const char* line2;
  };
  // The cases keep bare pointers into these two strings, so both must outlive the table.
  const std::string wide(80, 'w');
  // Message text starts at column 6 and the right frame stands at column 76, which leaves 70
  // columns.
  const std::string cut = wide.substr(0, 70);
  // At most two lines of the message are shown. Control characters become blanks: the escape in
  // the fourth case gives the second space before "[2Jx", and the carriage return gives "more x".
  const std::vector<Case> cases = {
      {"fatal", 99, "ERROR : can't open file HELP_FILE", "ERROR : can't open file HELP_FILE", ""},
      {"about a file", 99, "ERROR : can't open file READ_FILE\nfile: orqv02.dat",
       "ERROR : can't open file READ_FILE", "file: orqv02.dat"},
      {"no message", 99, "", "(it left no message)", ""},
      {"two lines only, controls blanked", 99, "ERROR : \x1b[2Jx\nmore\rx\nthird", "ERROR :  [2Jx",
       "more x"},
      {"markup shown as it stands", 99, "{@bad}", "{@bad}", ""},
      {"cut at the frame", 99, wide.c_str(), cut.c_str(), ""},
      {"ordinary end", 157, "ERROR : not read", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fields are given by position: started, error, exit status, then the message left for the
    // menu.
    const auto child = [&](const std::string&) { return ChildResult{true, 0, c.status, c.left}; };
    if (c.line1 != nullptr) {
      MenuRun m(0);
      m.console.set_child_runner(child);
      // Only Space leaves the notice.
      m.console.type(" b").wait(0).key(kKeyEsc).key(kKeyEnter).type("a");
      m.run_until_idle();
      EXPECT_EQ(m.children(), std::vector<std::string>{path_of(1)});
      EXPECT_EQ(m.console.char_at(8, 3), 218);  // framed
      EXPECT_EQ(m.console.char_at(16, 76), 217);
      EXPECT_EQ(trimmed(m.console.text(10, 6, 60)), "orq_e stopped with an error:");
      EXPECT_EQ(trimmed(m.console.text(12, 6, 70)), c.line1);
      EXPECT_EQ(m.console.attr_at(12, 6), 12);
      EXPECT_EQ(trimmed(m.console.text(13, 6, 70)), c.line2);
      // With the 80-character message this cell would hold a 'w' if the text were not cut.
      EXPECT_EQ(m.console.char_at(12, 76), 179);  // the frame stands
      EXPECT_EQ(trimmed(m.console.text(15, 6, 60)), "<SPACE BAR> CONTINUE");
      EXPECT_EQ(m.console.screen_dump().find("STATUS"), std::string::npos);
    }
    // Then the menu as usual.
    MenuRun m(0);
    m.console.set_child_runner(child);
    m.console.type(" b").wait(0);
    // The extra Space is sent only when there is a notice to close. After an ordinary end it would
    // reach the menu and move the mark off A.
    if (c.line1 != nullptr) m.console.type(" ");
    m.run_until_idle();
    EXPECT_EQ(trimmed(m.console.text(2, 1, 40)), "STATUS:  No options in progress");
    EXPECT_EQ(m.console.text(6, 24, 3), "[X]");
    // The corner of the notice's frame stood here, so a blank shows that the window was taken
    // away.
    EXPECT_EQ(m.console.char_at(8, 3), ' ');
  }
}

TEST(MenuLauncher, ChildrenAreTheProgramsBesideTheMenu) {
  ScratchFolder folder;
  HeadlessConsole console;
  console.set_program_folder("/usr/lib/orq/");
  // The path is the program folder followed by the name without its ".exe" ending. No separator is
  // added, so the folder has to end with a slash.
  EXPECT_EQ(menu::child_path("orq_es.exe"), "/usr/lib/orq/orq_es");
  EXPECT_EQ(menu::child_path("intro.exe"), "/usr/lib/orq/intro");
}

TEST(MenuLauncher, WithoutTheProgramsFolderNothingIsStartedFromTheCurrentOne) {
  MenuRun m(0);
  m.console.set_program_folder("");  // the executable's own path cannot be read
  // B is open at status 0, so the letter does get as far as the launcher. An empty folder must
  // stop it there, as a bare program name would mean the current folder.
  m.console.type(" b");
  EXPECT_EQ(m.run(), 99);
  EXPECT_TRUE(m.children().empty());
  EXPECT_EQ(trimmed(m.console.row_text(12)), "ERROR : can't open file PROGRAM_FOLDER");
  const std::string output = m.console.console_output();
  EXPECT_NE(
      output.find("ERROR : can't open file PROGRAM_FOLDER\n"
                  "The folder of the course programs (the folder of orq_menu) cannot be found."),
      std::string::npos)
      << output;
}

TEST(MenuExit, EscClearsTheScreenAndEndsWithMinus99) {
  MenuRun m(0);
  m.console.type(" ").key(kKeyEsc);
  EXPECT_EQ(m.run(), menu::RESULT_EXIT);
  // One line end for each of the 25 rows and nothing else: the screen is blank.
  EXPECT_EQ(m.console.screen_dump(), std::string(25, '\n'));
  EXPECT_TRUE(m.children().empty());
}

TEST(MenuScoreFile, MissingOrEmptyFileIsFatalAfterTheTitleScreen) {
  struct Case {
    bool present;
    const char* line;
  };
  for (const Case& c : {Case{false, "ERROR : can't open file READ_SCORES"},
                        Case{true, "ERROR : I/O error READ_SCORES"}}) {
    // The constructor writes a good score file, so each case first removes it and then, where
    // wanted, puts an empty one in its place. The two faults have different messages.
    MenuRun m(0);
    std::filesystem::remove(m.folder.path() / "se_orq.dat");
    if (c.present) m.folder.write("se_orq.dat", "");
    // The score file is read only once this Space has left the title screen.
    m.console.type(" ");
    EXPECT_EQ(m.run(), 99);
    EXPECT_EQ(trimmed(m.console.row_text(12)), c.line);
  }
  // Leaving the title screen never needs the score file.
  MenuRun t(0);
  std::filesystem::remove(t.folder.path() / "se_orq.dat");
  t.console.key(kKeyEsc);
  EXPECT_EQ(t.run(), menu::RESULT_TITLE_EXIT);
}

TEST(MenuStartUp, MissingHelpFileEndsTheProgram) {
  MenuRun m(0);
  std::filesystem::remove(m.folder.path() / "menu1.hlp");
  // The script holds no keys at all, so ending with 99 and not with ScriptExhausted shows that the
  // help file is looked for before the first key is awaited.
  EXPECT_EQ(m.run(), 99);
  EXPECT_EQ(trimmed(m.console.row_text(12)), "ERROR : can't open file HELP_FILE");
}

}  // namespace

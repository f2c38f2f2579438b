// The terminal console end to end: Test Mode's screen as a student sees it in a real terminal
// emulator (text, frames, colours, in colour and in monochrome, under the terminal types of its
// table), Esc, a terminal of 24 rows and a larger one, the cursor, a burst of keys typed ahead,
// the notice of a terminal that is too small, no terminal at all, signals and a closed terminal.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/course_fixture.h"
#include "tests/e2e/vterm_harness.h"

namespace {

using e2e::Launch;
using e2e::Terminal;

constexpr std::string_view kTitle = " ORQ ENGLISH - [Test Mode] ";
constexpr std::string_view kKeyLine =
    " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";

bool is_frame_glyph(const std::string& text) {
  // Box drawing, U+2500 to U+257F, is E2 94 80 to E2 95 BF in UTF-8.
  return text.size() == 3 && static_cast<unsigned char>(text[0]) == 0xE2 &&
         (static_cast<unsigned char>(text[1]) == 0x94 ||
          static_cast<unsigned char>(text[1]) == 0x95);
}

// Runs orq_e on the small course up to its first question, past the introduction.
struct TestModeRun {
  e2e::ScratchFolder course;
  std::unique_ptr<Terminal> terminal;

  explicit TestModeRun(Launch launch) {
    e2e::write_small_course(course);
    launch.program = e2e::program("orq_e");
    launch.folder = course.path();
    terminal = std::make_unique<Terminal>(launch);
  }
  bool reach_first_question() {
    if (!terminal->wait_for_text("Press the space bar")) return false;
    terminal->send(e2e::keys::kSpace);
    return terminal->wait_for_text("Question text of number 1");
  }
};

struct TermCase {
  const char* term;
  bool colour;
  // Whether blanks go as erases to the end of a row: where the terminal keeps the pen's
  // background in them (bce), or without colours; a terminal without bce would show the blanks of
  // the black background in its own.
  bool erases;
};

class TestModeScreen : public testing::TestWithParam<TermCase> {};

TEST_P(TestModeScreen, ShowsTheLayoutInItsColoursAndEndsOnEsc) {
  Launch launch;
  launch.term = GetParam().term;
  if (!GetParam().colour) launch.env.push_back("NO_COLOR=1");
  TestModeRun run(launch);
  Terminal& t = *run.terminal;
  ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();

  // Window 0 spans columns 0 to 78: its title starts at (78 - 27) / 2 = 25.
  EXPECT_EQ(t.text(0, 25, 27), kTitle) << t.screen_dump();
  EXPECT_EQ(t.text(24, 0, static_cast<int>(kKeyLine.size())), kKeyLine);
  // The answer boxes on screen row 23 from column 1; one of them holds the choice mark.
  const std::string boxes = " [ ]   [ ]   [ ]   [ ]   [ ]  :";
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    const std::string shown = t.cell(23, 1 + i).text;
    const std::string want = i % 6 == 2 && shown == "X" ? "X" : std::string(1, boxes[i]);
    EXPECT_EQ(shown, want) << "column " << 1 + i << "\n" << t.screen_dump();
  }

  // The passage window's single-line frame on rows 2 to 9, columns 3 to 75, and no other frame.
  auto expected_frame = [](int row, int col) -> std::string {
    const bool top = row == 2, bottom = row == 9, left = col == 3, right = col == 75;
    if (row < 2 || row > 9 || col < 3 || col > 75) return "";
    if (top && left) return "┌";
    if (top && right) return "┐";
    if (bottom && left) return "└";
    if (bottom && right) return "┘";
    if (top || bottom) return "─";
    if (left || right) return "│";
    return "";
  };
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const std::string want = expected_frame(row, col);
      const std::string shown = t.cell(row, col).text;
      if (!want.empty())
        EXPECT_EQ(shown, want) << "frame at " << row << "," << col;
      else
        EXPECT_FALSE(is_frame_glyph(shown))
            << "stray frame glyph " << shown << " at " << row << "," << col << "\n"
            << t.screen_dump();
    }

  // The title and the key line are light grey on black (attribute 7); without colour nothing is
  // coloured at all.
  for (const auto& [row, col] : std::vector<std::pair<int, int>>{{0, 25}, {0, 40}, {24, 2}}) {
    const e2e::Cell c = t.cell(row, col);
    if (GetParam().colour) {
      EXPECT_EQ(c.fg, 7) << row << "," << col;
      EXPECT_EQ(c.bg, 0) << row << "," << col;
    }
    EXPECT_FALSE(c.bold || c.reverse || c.underline || c.blink) << row << "," << col;
  }
  if (!GetParam().colour)
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const e2e::Cell c = t.cell(row, col);
        ASSERT_TRUE(c.fg == e2e::kDefaultColour && c.bg == e2e::kDefaultColour)
            << "colour at " << row << "," << col;
      }

  EXPECT_EQ(t.output().find("\x1b[K") != std::string::npos, GetParam().erases);

  // A lone Esc is a key of its own: the program saves and ends with -99. (How soon it arrives is
  // measured by the benchmarks.)
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
  EXPECT_TRUE(t.in_shell_modes());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TestModeScreen,
    testing::Values(TermCase{"xterm-256color", true, true}, TermCase{"xterm", true, true},
                    TermCase{"tmux-256color", true, false}, TermCase{"screen", true, false},
                    TermCase{"linux", true, true}, TermCase{"vt100", false, true},
                    TermCase{"xterm-256color", false, true}),
    [](const testing::TestParamInfo<TermCase>& info) {
      std::string name = info.param.term;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name + (info.param.colour ? "" : "_no_colour");
    });

// Without an alternate screen the last screen stays on the terminal: the shell's prompt comes on
// a line of its own under it, not over the answer boxes where the cursor stood.
TEST(NoAlternateScreen, TheShellGoesOnUnderTheLastScreen) {
  for (const char* term : {"linux", "vt100"}) {
    SCOPED_TRACE(term);
    Launch launch;
    launch.term = term;
    TestModeRun run(launch);
    Terminal& t = *run.terminal;
    ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
    t.send(e2e::keys::kEsc);
    EXPECT_EQ(t.wait_exit(), 157);
    // The whole screen was used, so it moved up a line to make room.
    EXPECT_EQ(t.cursor_row(), 24) << t.screen_dump();
    EXPECT_EQ(t.cursor_column(), 0);
    EXPECT_EQ(t.row_text(24), "") << t.screen_dump();
    EXPECT_EQ(t.row_text(23), kKeyLine) << t.screen_dump();
    EXPECT_EQ(t.text(22, 1, 5), " [ ] ") << t.screen_dump();
  }
}

// A direct-colour terminal reads a colour number above 7 as red, green and blue: the bright
// colours must go as those values, or light red comes out as 0x000009, black on black.
TEST(DirectColour, BrightColoursShowAsThePcShowedThem) {
  e2e::ScratchFolder terminfo;
  {
    // Red, green and blue apart by semicolons, the form the emulator under the tests reads.
    std::ofstream source(terminfo.path() / "direct.src");
    source << "direct-test|direct colour,\n"
              "\tcolors#0x1000000, pairs#0x10000, use=xterm-256color,\n"
              "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
              "%p1%{255}%&%d%;m,\n"
              "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
              "%p1%{255}%&%d%;m,\n";
  }
  const std::string tic = "tic -x -o '" + terminfo.path().string() + "' '" +
                          (terminfo.path() / "direct.src").string() + "'";
  ASSERT_EQ(std::system(tic.c_str()), 0);

  Launch launch;
  launch.term = "direct-test";
  launch.env.push_back("TERMINFO=" + terminfo.path().string());
  TestModeRun run(launch);
  Terminal& t = *run.terminal;
  ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
  ASSERT_TRUE(t.wait_for_text_at(1, 56, "TIME LEFT:")) << t.screen_dump();
  const e2e::Cell clock = t.cell(1, 56);  // attribute 12, light red
  EXPECT_EQ(clock.fg, e2e::kRgbColour);
  EXPECT_EQ(clock.fg_rgb, 0xFF5555) << std::hex << clock.fg_rgb;
  const e2e::Cell number = t.cell(10, 14);  // attribute 14, yellow
  EXPECT_EQ(number.fg_rgb, 0xFFFF55) << std::hex << number.fg_rgb;
  // The eight dark colours stay the terminal's own palette: the title in light grey.
  EXPECT_EQ(t.cell(0, 30).fg, 7);
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

TEST(SmallTerminal, ShowsANoticeAndEscEndsWithTheVideoError) {
  Launch launch;
  launch.columns = 79;
  TestModeRun run(launch);
  Terminal& t = *run.terminal;
  ASSERT_TRUE(t.wait_for_text("80 x 25")) << t.screen_dump();
  EXPECT_NE(t.row_text(0).find("79 x 25"), std::string::npos) << t.row_text(0);
  for (int row = 1; row < t.rows(); ++row) EXPECT_EQ(t.row_text(row), "") << "row " << row;
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 99);
  // The message stays readable in the shell once the program has gone.
  EXPECT_TRUE(t.wait_for_text("ERROR : video must be in 80 column text mode MAIN",
                              std::chrono::milliseconds(500)))
      << t.screen_dump();
  // And one line after it says what happened.
  EXPECT_TRUE(
      t.wait_for_text("orq_e: the terminal was 79 x 25, smaller than the 80 x 25 the "
                      "course needs",
                      std::chrono::milliseconds(500)))
      << t.screen_dump();
  EXPECT_TRUE(t.in_shell_modes());
}

TEST(SmallTerminal, GoesOnOnceTheTerminalHasGrown) {
  Launch launch;
  launch.rows = 23;
  TestModeRun run(launch);
  Terminal& t = *run.terminal;
  ASSERT_TRUE(t.wait_for_text("80 x 23")) << t.screen_dump();
  t.resize(25, 80);
  ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
  EXPECT_EQ(t.text(0, 25, 27), kTitle);
  // Shrinking during the run brings the notice back; growing again redraws the whole screen.
  t.resize(25, 70);
  ASSERT_TRUE(t.wait_for_text("70 x 25")) << t.screen_dump();
  t.resize(25, 80);
  ASSERT_TRUE(t.wait_for_text_at(0, 25, kTitle)) << t.screen_dump();
  EXPECT_EQ(t.text(24, 0, static_cast<int>(kKeyLine.size())), kKeyLine);
  EXPECT_EQ(t.text(2, 3, 1), "┌");
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

// The default terminal of most systems has 24 rows: the screen's rows 1 to 24 fill it and row 0
// goes into its title; a larger one has the screen in its middle; a resize switches at once.
TEST(TerminalSizes, TwentyFourRowsPutRowZeroInTheTitleALargerOneCentres) {
  Launch launch;
  launch.rows = 24;
  TestModeRun run(launch);
  Terminal& t = *run.terminal;
  ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
  EXPECT_EQ(t.title(), "ORQ ENGLISH - [Test Mode]");
  EXPECT_EQ(t.text(23, 0, static_cast<int>(kKeyLine.size())), kKeyLine) << t.screen_dump();
  EXPECT_EQ(t.text(1, 3, 3), "┌──") << t.screen_dump();
  EXPECT_EQ(t.row_text(0).find("ORQ ENGLISH"), std::string::npos) << t.screen_dump();

  t.resize(40, 100);
  ASSERT_TRUE(t.wait_for_text_at(7, 10 + 25, kTitle)) << t.screen_dump();
  EXPECT_EQ(t.title(), "");  // given back: this terminal keeps no stack of titles
  EXPECT_EQ(t.text(7 + 24, 10, static_cast<int>(kKeyLine.size())), kKeyLine) << t.screen_dump();
  EXPECT_EQ(t.text(7 + 2, 10 + 3, 3), "┌──") << t.screen_dump();
  for (int row = 0; row < 7; ++row) EXPECT_EQ(t.row_text(row), "") << t.screen_dump();
  for (int row = 7; row < 32; ++row) EXPECT_EQ(t.text(row, 0, 10), std::string(10, ' ')) << row;

  t.resize(24, 100);
  ASSERT_TRUE(t.wait_for_text_at(23, 10, kKeyLine)) << t.screen_dump();
  EXPECT_EQ(t.title(), "ORQ ENGLISH - [Test Mode]");
  EXPECT_EQ(t.text(1, 13, 3), "┌──") << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
  EXPECT_EQ(t.title(), "");

  // A title in the top edge of a frame goes without the frame's lines.
  Terminal framed(
      {.program = e2e::program("oe_set"), .folder = run.course.path().string(), .rows = 24});
  ASSERT_TRUE(framed.wait_for_text("Clear score file")) << framed.screen_dump();
  EXPECT_EQ(framed.title(), "ORQ ENGLISH - [Clear Score File]");
  framed.send(e2e::keys::kEnter);  // No
  EXPECT_EQ(framed.wait_exit(), 157);
}

// The programs' one-line cursor shows as none (a block beside the passage window, say, would
// stand out); where a name is typed the cursor stands in its field.
TEST(Cursor, HiddenButWhereANameIsTyped) {
  TestModeRun run(Launch{});
  ASSERT_TRUE(run.terminal->wait_for_text("Press the space bar")) << run.terminal->screen_dump();
  EXPECT_FALSE(run.terminal->cursor_visible());
  ASSERT_TRUE(run.reach_first_question()) << run.terminal->screen_dump();
  EXPECT_FALSE(run.terminal->cursor_visible());
  run.terminal->send(e2e::keys::kEsc);
  EXPECT_EQ(run.terminal->wait_exit(), 157);

  Terminal t({.program = e2e::program("oe_set"), .folder = run.course.path().string()});
  ASSERT_TRUE(t.wait_for_text("Clear score file : No[X]  or  Yes[ ]")) << t.screen_dump();
  EXPECT_FALSE(t.cursor_visible());
  t.send("y");
  ASSERT_TRUE(t.wait_for_text("Enter Student Name: ")) << t.screen_dump();
  t.send("Ro");
  ASSERT_TRUE(t.wait_for_text("Enter Student Name: Ro")) << t.screen_dump();
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.text(t.cursor_row(), t.cursor_column() - 2, 2), "Ro") << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

TEST(NoTerminal, EndsWithTheVideoErrorAndOneLineOnStandardError) {
  e2e::ScratchFolder course;
  e2e::write_small_course(course);
  Launch launch;
  launch.program = e2e::program("orq_e");
  launch.folder = course.path();
  const e2e::PipeRun run = e2e::run_without_terminal(launch);
  EXPECT_EQ(run.status, 99);
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_NE(run.err.find("80 x 25"), std::string::npos) << run.err;
  // Console output goes straight to standard output.
  EXPECT_NE(run.out.find("ERROR : video must be in 80 column text mode MAIN"), std::string::npos)
      << run.out;
}

// A terminal whose type this system has no description of: the video error, and a line that names
// the type and what to try.
TEST(UnknownTerminalType, EndsWithTheVideoErrorAndALineNamingTheType) {
  Launch launch;
  launch.term = "no-such-terminal";
  TestModeRun run(launch);
  Terminal& t = *run.terminal;
  EXPECT_EQ(t.wait_exit(), 99);
  EXPECT_TRUE(
      t.wait_for_text("orq_e: unknown terminal type \"no-such-terminal\"; try TERM=xterm-256color"))
      << t.screen_dump();
  EXPECT_TRUE(t.wait_for_text("ERROR : video must be in 80 column text mode MAIN"));
}

// The score file's fourth line: the mode status, 0 in a fresh file, 1 once Test Mode has saved
// a test in progress.
std::string mode_status_line(const e2e::ScratchFolder& course) {
  std::ifstream in(course.path() / "se_orq.dat");
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  return line;
}

TEST(Signals, EveryWayOutRestoresTheTerminal) {
  struct Case {
    int signal;
    int status;
    bool saves;  // a stop request lets the program save; a crash does not
  };
  const std::vector<Case> cases = {
      {SIGTERM, 143, true},  {SIGINT, 130, true},   {SIGHUP, 129, true},
      {SIGSEGV, 139, false}, {SIGABRT, 134, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    TestModeRun run(Launch{});
    Terminal& t = *run.terminal;
    ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
    EXPECT_FALSE(t.in_shell_modes());
    t.signal(c.signal);
    EXPECT_EQ(t.wait_exit(), c.status);
    EXPECT_TRUE(t.in_shell_modes());
    EXPECT_TRUE(t.cursor_visible());
    // Back on the shell's screen: the test screen has gone with the alternate screen.
    EXPECT_EQ(t.row_text(0).find("ORQ ENGLISH"), std::string::npos) << t.screen_dump();
    EXPECT_EQ(mode_status_line(run.course), c.saves ? "1" : "0");
  }
}

TEST(Signals, AClosedTerminalEndsTheProgramAfterItHasSaved) {
  TestModeRun run(Launch{});
  Terminal& t = *run.terminal;
  ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
  t.hang_up();
  EXPECT_EQ(t.wait_exit(std::chrono::milliseconds(2000)), 129);
  EXPECT_EQ(mode_status_line(run.course), "1");
}

// Keys typed ahead in one burst each ask for a save; the save waits until they have all been read,
// so the score file is replaced once, not once a key.
TEST(TypedAhead, ABurstOfKeysCostsOneSave) {
  TestModeRun run(Launch{});
  Terminal& t = *run.terminal;
  ASSERT_TRUE(run.reach_first_question()) << t.screen_dump();
  t.settle();
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Each save creates its temporary file and renames it over the score file; the creations keep
  // the renames, which are alike, from being merged into one event.
  ASSERT_GE(::inotify_add_watch(watch, run.course.path().c_str(), IN_MOVED_TO | IN_CREATE), 0);
  t.send(std::string(10, '\r'));  // Enter skips a question
  ASSERT_TRUE(t.wait_for_text("Question text of number 11")) << t.screen_dump();
  EXPECT_TRUE(t.wait_until([&] { return mode_status_line(run.course) == "1"; }));
  t.settle();
  int saves = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (char* p = events; p < events + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      saves += (event->mask & IN_MOVED_TO) != 0 && event->len > 0 &&
               std::strcmp(event->name, "se_orq.dat") == 0;
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(saves, 1);
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
}

}  // namespace

// The window library against the headless console: window table checks and errors, frames,
// titles, clipping, markup, save and restore, keyboard echo, fatal errors and the printer check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_message.h"
#include "platform/keys.h"
#include "support.h"

namespace {

using namespace winlib;
using platform::run_to_exit;
using test_support::Screen;

// Runs the call, expects a fatal error and returns its message. The 23 lines start wherever the
// cursor stood, so the middle row always holds a whole one.
std::string fatal_of(Screen& s, const std::function<void()>& call) {
  // EXPECT and not ASSERT: the ASSERT macros need a function returning void, and the row is still
  // worth returning when the status is wrong.
  EXPECT_EQ(run_to_exit(call), 99);
  return test_support::trimmed(s.console.row_text(12));
}

TEST(MakeWindow, RejectsBadNumbersAndCornersWithTheirErrors) {
  struct Case {
    int n, top, left, bottom, right;
    const char* line;
  };
  // A negative number gives the same error as one that is too high. Left 79 is a range error
  // although 79 is a legal right edge, as the call after the loop shows, and a bottom or right
  // edge past the screen has an error of its own.
  const std::vector<Case> cases = {
      {11, 0, 0, 5, 5, "ERROR : too many windows MAKE_WINDOW"},
      {-1, 0, 0, 5, 5, "ERROR : too many windows MAKE_WINDOW"},
      {1, 25, 0, 24, 5, "ERROR : range error MAKE_WINDOW"},
      {1, -1, 0, 5, 5, "ERROR : range error MAKE_WINDOW"},
      {1, 0, 79, 5, 79, "ERROR : range error MAKE_WINDOW"},
      {1, 0, -1, 5, 5, "ERROR : range error MAKE_WINDOW"},
      {1, 0, 0, 25, 5, "ERROR : window won't fit MAKE_WINDOW"},
      {1, 0, 0, 5, 80, "ERROR : window won't fit MAKE_WINDOW"},
  };
  for (const Case& c : cases) {
    Screen s;
    EXPECT_EQ(fatal_of(s, [&] { make_window(c.n, "", c.top, c.left, c.bottom, c.right, 1); }),
              c.line)
        << "window " << c.n << " at " << c.top << "," << c.left << "," << c.bottom << ","
        << c.right;
  }
  Screen s;
  make_window(10, "", 0, 0, 24, 79, 1);  // the largest number and the last column are accepted
  // The save buffer exists as soon as the window is made, before it is opened. For the whole
  // screen it holds 25 * 80 * 2 = 4000 elements, two for a cell.
  EXPECT_TRUE(window_table[10].save_buf.has_value());
  EXPECT_EQ(window_table[10].save_buf->size(), 25u * 80u * 2u);
}

TEST(FatalError, FillsTheScreenWithTheMessageAndExits99) {
  Screen s;
  // Leftover text, to show that the fatal error clears what was on the screen and doesn't merely
  // write over part of it.
  screen_puts(5, 5, "old text", 3);
  EXPECT_EQ(run_to_exit([] { fatal_error(7, "READ_SCORES"); }), 99);
  int lines = 0;
  for (int r = 0; r < 25; ++r) {
    // Rows are counted wherever they stand, because the first line's row depends on the cursor.
    if (test_support::trimmed(s.console.row_text(r)) == "ERROR : can't open file READ_SCORES")
      ++lines;
  }
  EXPECT_EQ(lines, 23);
  EXPECT_EQ(s.console.text(5, 5, 8).find("old"), std::string::npos);
  std::string expected;
  for (int i = 0; i < 23; ++i) expected += "ERROR : can't open file READ_SCORES\n";
  // The console output is a second record of the same message: 23 lines again, here with their
  // line ends.
  EXPECT_EQ(s.console.console_output(), expected);
  // Left once, without its line end, for the menu that started the program.
  EXPECT_EQ(s.console.error_message(), "ERROR : can't open file READ_SCORES");
}

// The cursor that a damaged file can give a window (a choice row of 999, say) never takes the
// error's text outside the screen's memory: the 23 lines are on the screen.
TEST(FatalError, ACursorPastTheScreenStillShowsTheMessage) {
  struct Case {
    const char* what;
    std::function<void()> place;
  };
  // Window 1 has its frame at row 2 and column 2, so its interior starts at 3, 3. A cursor of
  // 32767 added to that start no longer fits in 16 bits.
  const std::vector<Case> cases = {
      {"a row far below", [] { window_xy(1, 999, 0); }},
      {"a column far right", [] { window_xy(1, 0, 999); }},
      {"both at the 16-bit limit", [] { window_xy(1, 32767, 32767); }},
      {"the screen's cursor above and left", [] { set_cursor(-40, -3); }},
      {"text written at a far row", [] { window_puts_at(1, 999, 0, "A ", 112); }},
  };
  for (const Case& c : cases) {
    Screen s;
    make_window(1, "", 2, 2, 10, 40, 1);
    window_open(1, FRAME_SINGLE);
    // Placed outside run_to_exit, so an exit while placing the cursor can't pass for the fatal
    // error that the next line expects.
    c.place();
    EXPECT_EQ(run_to_exit([] { fatal_error(2, "MAKE_WINDOW"); }), 99) << c.what;
    int lines = 0;
    for (int r = 0; r < 25; ++r)
      lines += test_support::trimmed(s.console.row_text(r)) == "ERROR : range error MAKE_WINDOW";
    // One line fewer than 23 is accepted, since these cursors leave open on which row the first
    // line lands. The dump shows the screen when the count falls short.
    EXPECT_GE(lines, 22) << c.what << "\n" << s.console.screen_dump();
  }
}

TEST(FatalError, AnErrorAboutAFileNamesItAfterTheLinesAndToTheMenu) {
  Screen s;
  EXPECT_EQ(run_to_exit([] { fatal_file_error(ERR_OPEN, "READ_FILE", "orqv02.dat"); }), 99);
  std::string expected;
  for (int i = 0; i < 23; ++i) expected += "ERROR : can't open file READ_FILE\n";
  // The 23 lines don't carry the file's name. It follows once on a line of its own, and the
  // message for the menu has the same two lines without the last line end.
  EXPECT_EQ(s.console.console_output(), expected + "file: orqv02.dat\n");
  EXPECT_EQ(s.console.error_message(), "ERROR : can't open file READ_FILE\nfile: orqv02.dat");
}

// The hand-over as a real console leaves it: into the pipe that the environment names, and
// nowhere else. Each case runs in a child process with its own environment.
TEST(FatalError, TheHandOverGoesOnlyIntoThePipeTheParentNamed) {
  // The file made below has a relative name and the folder is listed as ".", so the test counts on
  // standing in a folder that is otherwise empty.
  test_support::ScratchFolder folder;
  namespace fs = std::filesystem;
  constexpr const char* kLine = "ERROR : I/O error WRITE_SCORES";
  int pipe_fds[2];
  // Non-blocking, because this process keeps the write end open itself: a blocking read after a
  // case that sends nothing would see no end of file and wait for good.
  ASSERT_EQ(::pipe2(pipe_fds, O_NONBLOCK), 0);
  // An open, writable descriptor that is not a pipe. Its number is a well-formed value for the
  // variable, so the case using it tests the kind of descriptor and not the parsing.
  const int file_fd = ::open("plain", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file_fd, 0);
  // Runs one hand-over in a child and returns what arrived in the pipe. Changing the environment
  // in the child leaves that of the test process as it was.
  const auto leave = [&](const char* variable, const std::string& text) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(10);
      if (variable != nullptr)
        ::setenv("ORQ_ERROR_FD", variable, 1);
      else
        ::unsetenv("ORQ_ERROR_FD");
      platform::HeadlessConsole console;
      // The qualified name calls the base class's version even where HeadlessConsole overrides it,
      // so the real hand-over is what runs. The child then leaves by _exit, which skips the exit
      // handlers and the buffers copied from the test program.
      console.platform::Console::leave_error_message(text);
      ::_exit(0);
    }
    // The child is waited for before the pipe is read, so whatever it wrote is there. At most 512
    // bytes are expected, which a pipe holds without a reader.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return platform::read_error_pipe(pipe_fds[0]);
  };
  // These strings are named variables because the cases keep pointers from c_str(), which must
  // stay valid until the loop is done.
  const std::string pipe_name = std::to_string(pipe_fds[1]);
  const std::string pipe_and_more = pipe_name + "x";
  const std::string file_name = std::to_string(file_fd);
  struct Case {
    const char* what;
    const char* variable;  // nullptr: not set, as for a program started without the menu
    std::string text;
    std::string received;
  };
  // Text after the digits makes the whole value invalid, so it isn't read as the number before it.
  // Of 600 characters the first 512 arrive. Descriptor 900 is assumed not to be open.
  const std::vector<Case> cases = {
      {"the pipe", pipe_name.c_str(), kLine, kLine},
      {"two lines", pipe_name.c_str(), "ERROR : x\nfile: y", "ERROR : x\nfile: y"},
      {"cut at 512 bytes", pipe_name.c_str(), std::string(600, 'x'), std::string(512, 'x')},
      {"not set", nullptr, kLine, ""},
      {"empty", "", kLine, ""},
      {"not a number", "x", kLine, ""},
      {"a number and more", pipe_and_more.c_str(), kLine, ""},
      {"negative", "-1", kLine, ""},
      {"a closed descriptor", "900", kLine, ""},
      {"a regular file", file_name.c_str(), kLine, ""},
  };
  // The cases share one pipe, so the order matters: bytes that one case left unread would turn up
  // in the next one's result.
  for (const Case& c : cases) EXPECT_EQ(leave(c.variable, c.text), c.received) << c.what;
  // Nothing went into the file, and no file was made.
  struct stat info {};
  // A write through the inherited descriptor would show here as a size above 0, since parent and
  // child share the open file.
  ASSERT_EQ(::fstat(file_fd, &info), 0);
  EXPECT_EQ(info.st_size, 0);
  // The one entry is the file opened above.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  ::close(file_fd);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(WindowOpen, FrameStylesAndTitle) {
  struct Case {
    int style;
    std::uint8_t side, line, tl, tr, bl, br, attr;
  };
  const std::vector<Case> cases = {
      {FRAME_SINGLE, 179, 196, 218, 191, 192, 217, 7},
      {FRAME_DOUBLE, 186, 205, 201, 187, 200, 188, 7},
      {FRAME_REVERSE, 179, 196, 218, 191, 192, 217, 112},
      {FRAME_DOUBLE_SIDES, 186, 196, 214, 183, 211, 189, 7},
  };
  for (const Case& c : cases) {
    Screen s;
    // The window covers rows 3 to 8 and columns 10 to 30. Row 5 and column 20 lie clear of the
    // corners, and the empty title leaves the top line unbroken at column 20.
    make_window(2, "", 3, 10, 8, 30, 1);
    window_open(2, c.style);
    auto& con = s.console;
    EXPECT_EQ(con.char_at(5, 10), c.side) << "style " << c.style;
    EXPECT_EQ(con.char_at(5, 30), c.side);
    EXPECT_EQ(con.char_at(3, 20), c.line);
    EXPECT_EQ(con.char_at(8, 20), c.line);
    EXPECT_EQ(con.char_at(3, 10), c.tl);
    EXPECT_EQ(con.char_at(3, 30), c.tr);
    EXPECT_EQ(con.char_at(8, 10), c.bl);
    EXPECT_EQ(con.char_at(8, 30), c.br);
    EXPECT_EQ(con.attr_at(8, 30), c.attr);
    EXPECT_EQ(con.attr_at(5, 10), c.attr);
  }
}

TEST(WindowOpen, TitleIsCentredAndTooLongATitleIsNotDrawn) {
  struct Case {
    const char* title;
    int first_col;  // -1: not drawn
  };
  // Window from column 10 to 19: right - left = 9.
  const std::vector<Case> cases = {
      {"ab", 13},           // (9 - 2) / 2 = 3
      {"abcdefghij", 10},   // as long as the window: starts on the left frame column
      {"abcdefghijk", -1},  // one longer: not drawn
      {"", -1},
  };
  for (const Case& c : cases) {
    Screen s;
    make_window(3, c.title, 2, 10, 6, 19, 1);
    window_open(3, FRAME_SINGLE);
    // Ten cells from column 10 take in the whole top edge, both corners included.
    const std::string top = s.console.text(2, 10, 10);
    if (c.first_col < 0) {
      // The bytes are the single frame's codes from the table above: DA is 218, C4 is 196 and BF
      // is 191. Eight lines between two corners mean that no part of the title was drawn.
      EXPECT_EQ(top, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF") << '"' << c.title << '"';
    } else {
      EXPECT_EQ(s.console.text(2, c.first_col, static_cast<int>(std::strlen(c.title))), c.title);
      EXPECT_EQ(s.console.attr_at(2, c.first_col), 7);
    }
  }
}

TEST(WindowOpen, UnframedWindowDrawsOnlyItsTitle) {
  Screen s;
  // The text starts under the window and runs on past its right edge at column 10, so the test
  // sees both what is blanked and what is left alone.
  screen_puts(2, 0, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 3);
  make_window(1, "T", 2, 0, 6, 10, 0);
  // The style asks for a frame, but the last argument of make_window was 0, and that decides. The
  // title's column is (10 - 0 - 1) / 2 = 4.
  window_open(1, FRAME_SINGLE);
  EXPECT_EQ(s.console.text(2, 0, 12), "    T      x");  // blanked under the window, title at 4
  EXPECT_EQ(s.console.attr_at(2, 0), 3);                // opening keeps the attributes under it
  EXPECT_EQ(s.console.char_at(2, 11), 'x');
}

TEST(WindowClose, RestoresTheScreenExactlyAndReleaseLetsTheSlotBeMadeAgain) {
  Screen s;
  // Neighbouring cells differ in character and in attribute, so a restore that is one row or one
  // column off can't go unnoticed.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) screen_putchar(r, c, 'a' + (r + c) % 26, (r * 3 + c) % 256);
  // A copy of the cells, not a reference: the comparisons below need the screen as it was at this
  // point.
  const auto before = platform::text_screen().cells;
  make_window(5, " T ", 4, 6, 12, 40, 1);
  window_open(5, FRAME_DOUBLE);
  window_clear(5);
  window_puts(5, "hello {there}\nworld", 3);
  // Shows that the window did change the screen. Without this the equality after closing would
  // prove nothing.
  EXPECT_NE(platform::text_screen().cells, before);
  // A second argument of 1 gives up the save buffer along with the restore; the 0 further down
  // restores the screen and keeps the buffer.
  window_close(5, 1);
  EXPECT_EQ(platform::text_screen().cells, before);
  EXPECT_FALSE(window_table[5].save_buf.has_value());
  window_close(5, 1);  // a second release gives nothing back and does no harm
  make_window(5, "", 1, 1, 3, 3, 1);
  window_open(5, FRAME_SINGLE);
  window_close(5, 0);
  EXPECT_EQ(platform::text_screen().cells, before);
  EXPECT_TRUE(window_table[5].save_buf.has_value());
}

TEST(WindowOpen, OpeningAnOpenWindowDoesNotSaveAgain) {
  Screen s;
  // Row 3, column 3 is the first interior cell of the window, so this text and "inside" lie in the
  // same place.
  screen_puts(3, 3, "under", 7);
  make_window(2, "", 2, 2, 5, 12, 1);
  window_open(2, FRAME_SINGLE);
  window_puts(2, "inside", 3);
  window_open(2, FRAME_DOUBLE);  // redraws the frame; "inside" must not become what lies under
  window_close(2, 0);
  EXPECT_EQ(s.console.text(3, 3, 5), "under");
}

TEST(WindowPutchar, MarkupChangesAttributesForTheRestOfTheProgram) {
  Screen s;
  make_window(1, "", 0, 0, 5, 40, 1);
  make_window(2, "", 10, 0, 15, 40, 1);
  window_open(1, FRAME_SINGLE);
  window_open(2, FRAME_SINGLE);
  // Four characters are shown for seven given. The opening brace switches to 112, the closing one
  // goes back to the caller's 3, and the at sign switches to 14, which is still on when the call
  // ends.
  window_puts(1, "A{B}C@D", 3);
  EXPECT_EQ(s.console.text(1, 1, 5), "ABCD ");
  EXPECT_EQ(s.console.attr_at(1, 1), 3);
  EXPECT_EQ(s.console.attr_at(1, 2), 112);
  EXPECT_EQ(s.console.attr_at(1, 3), 3);
  EXPECT_EQ(s.console.attr_at(1, 4), 14);
  window_puts(2, "E", 3);  // highlight is one state for the whole program
  EXPECT_EQ(s.console.attr_at(11, 1), 14);
  window_puts(2, "}F", 3);
  EXPECT_EQ(s.console.attr_at(11, 2), 3);
  // Markup characters take no column, so A, B, C and D leave the cursor at 4, and the output to
  // window 2 hasn't moved it.
  EXPECT_EQ(window_table[1].cur_col, 4);
}

TEST(WindowPutsPlain, ShowsMarkupCharactersAsTheyStandAndLeavesTheMarkupState) {
  Screen s;
  make_window(1, "", 0, 0, 3, 11, 1);  // interior: 2 rows of 10 columns
  window_open(1, FRAME_SINGLE);
  // The line feed keeps its meaning in plain output; the braces and the at sign lose theirs and
  // take a cell like other characters.
  window_puts_plain(1, "a@b{c}\nlong enough to clip", 3);
  EXPECT_EQ(s.console.text(1, 1, 10), "a@b{c}    ");
  EXPECT_EQ(s.console.text(2, 1, 10), "long enoug");
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.console.attr_at(1, c), 3) << c;
  EXPECT_EQ(markup_mode, 0);
  // The second line is longer than the ten columns, and its cut-off rest hasn't run over the right
  // frame.
  EXPECT_EQ(s.console.char_at(2, 11), 179);
}

TEST(WindowPutchar, ClipsAtTheRightEdgeAndBelowTheLastRowWithoutScrolling) {
  Screen s;
  make_window(1, "", 0, 0, 3, 11, 1);  // interior: 2 rows of 10 columns
  window_open(1, FRAME_SINGLE);
  // Ten digits fill the row and leave the cursor past the edge. The line feed is then dropped like
  // any other character, so X and Y don't reach the second row either.
  window_puts(1, "0123456789\nXY", 3);
  EXPECT_EQ(s.console.text(1, 1, 10), "0123456789");
  EXPECT_EQ(s.console.text(2, 1, 2), "  ");  // the line feed was dropped with the rest
  // The interior has columns 0 to 9, so 10 is the resting place of a full row.
  EXPECT_EQ(window_table[1].cur_col, 10);
  EXPECT_EQ(s.console.char_at(1, 11), 179);
  window_xy(1, 1, 0);
  // Written from the last row: "ab" fits, the line feed moves the cursor below the interior, and
  // "cd" and "ef" are lost there.
  window_puts(1, "ab\ncd\nef", 3);
  EXPECT_EQ(s.console.text(2, 1, 2), "ab");
  EXPECT_EQ(s.console.char_at(3, 1), 196);  // nothing below the interior, no scroll
  EXPECT_EQ(s.console.text(1, 1, 10), "0123456789");
}

TEST(WindowXy, AcceptsPositionsBeyondTheInteriorAndRejectsNegativeOnes) {
  Screen s;
  make_window(1, "", 0, 0, 3, 11, 1);
  window_open(1, FRAME_SINGLE);
  // The interior has rows 0 and 1 and columns 0 to 9. The position is accepted with a result of 1,
  // and what is written there is simply not shown.
  EXPECT_EQ(window_xy(1, 7, 30), 1);
  window_putchar(1, 'Q', 3);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(s.console.row_text(r).find('Q'), std::string::npos);
  EXPECT_EQ(fatal_of(s, [] { window_xy(1, -1, 0); }), "ERROR : range error WINDOW_XY");
  Screen t;
  // The frame takes rows 0 and 1, so there is no row left and even 0, 0 is out of range.
  make_window(2, "", 0, 0, 1, 10, 1);  // no interior row
  EXPECT_EQ(fatal_of(t, [] { window_xy(2, 0, 0); }), "ERROR : range error WINDOW_XY");
}

TEST(WindowOutput, OnAWindowNotOpenIsError6UnderItsRoutine) {
  struct Case {
    std::function<void()> call;
    const char* line;
  };
  const std::vector<Case> cases = {
      {[] { window_puts(1, "x", 7); }, "ERROR : window not active WINDOW_PUTS"},
      {[] { window_putchar(1, 'x', 7); }, "ERROR : window not active WINDOW_PUTCHAR"},
      {[] { window_getchx(1); }, "ERROR : window not active WINDOW_GETCHX"},
      {[] { window_getche(1); }, "ERROR : window not active WINDOW_GETCHE"},
  };
  for (const Case& c : cases) {
    Screen s;
    // Made but not opened, which is the state that the calls must refuse. The message names the
    // routine that was called, not one it may use inside.
    make_window(1, "", 0, 0, 5, 10, 1);
    EXPECT_EQ(fatal_of(s, c.call), c.line);
  }
}

TEST(ScreenPuts, RunsOnIntoTheNextRowAndStopsAtTheEndOfTheScreen) {
  Screen s;
  // The cells are one run of memory, so the text goes on from the last column of row 0 to column 0
  // of row 1.
  screen_puts(0, 78, "abcd", 12);
  EXPECT_EQ(s.console.text(0, 78, 2), "ab");
  EXPECT_EQ(s.console.text(1, 0, 2), "cd");
  EXPECT_EQ(s.console.attr_at(1, 1), 12);
  screen_puts(24, 78, "xyz", 7);  // the cell memory ends after (24, 79)
  EXPECT_EQ(s.console.text(24, 78, 2), "xy");
}

TEST(ScrollWindow, MovesTheRegionByOneLineAndBringsInAttribute0) {
  Screen s;
  // The region is inclusive at both ends: rows 3 to 5 and columns 4 to 8, which is five columns.
  scroll_top = 3, scroll_left = 4, scroll_bottom = 5, scroll_right = 8;
  screen_puts(3, 4, "11111", 7);
  screen_puts(4, 4, "22222", 7);
  screen_puts(5, 4, "33333", 7);
  // An argument of 6 moves the lines up and blanks the bottom row; 7 below moves them down and
  // blanks the top one.
  scroll_window(6);
  EXPECT_EQ(s.console.text(3, 4, 5), "22222");
  EXPECT_EQ(s.console.text(4, 4, 5), "33333");
  EXPECT_EQ(s.console.text(5, 4, 5), "     ");
  EXPECT_EQ(s.console.attr_at(5, 4), 0);
  scroll_window(7);
  EXPECT_EQ(s.console.text(3, 4, 5), "     ");
  EXPECT_EQ(s.console.text(4, 4, 5), "22222");
  EXPECT_EQ(s.console.text(5, 4, 5), "33333");
  // Column 3 is just left of the region, so this cell must not have taken part.
  EXPECT_EQ(s.console.char_at(3, 3), ' ');
}

TEST(StartScreen, ChoosesTheCellMemoryByModeAndRejectsOtherModes) {
  for (int mode : {2, 3, 7}) {
    platform::HeadlessConsole c(mode);
    reset_library();
    start_screen();
    EXPECT_EQ(screen_base, platform::text_screen().cells.data()) << "mode " << mode;
    EXPECT_EQ(platform::text_screen().cursor_first, 0);
    EXPECT_EQ(platform::text_screen().cursor_last, 0);
  }
  platform::HeadlessConsole c(platform::kModeColour);
  // In colour mode the monochrome segment gives other memory than the screen in use, so the check
  // of screen_base above can tell a right choice from a wrong one.
  EXPECT_NE(platform::video_memory(platform::kMonoSegment), platform::text_screen().cells.data());
  for (int mode : {0, 1, 4, 6, 8}) {
    platform::HeadlessConsole bad(mode);
    reset_library();
    EXPECT_EQ(run_to_exit([] { start_screen(); }), 99);
    // Read from the console directly, because this test makes its own console for a chosen mode
    // and has no Screen to hand to fatal_of.
    EXPECT_EQ(test_support::trimmed(bad.row_text(1)),
              "ERROR : video must be in 80 column text mode MAIN");
  }
}

TEST(Keyboard, GetchxEchoesBackspacesAndClipsAtTheEdge) {
  Screen s;
  make_window(1, "", 5, 5, 7, 9, 1);  // interior: one row of 3 columns
  window_open(1, FRAME_SINGLE);
  // The keys are queued here and taken one for each window_getchx below: backspace, three
  // characters that fit, two that don't, and F1.
  s.console.key(platform::kKeyBackspace).type("{ab").type("cd").key(platform::kKeyF1);
  // A mark in the first interior cell, to show that a backspace at column 0 still blanks that
  // cell.
  screen_putchar(6, 6, 'z', 3);
  EXPECT_EQ(window_getchx(1), platform::kKeyBackspace);
  EXPECT_EQ(s.console.char_at(6, 6), ' ');  // blanked the first cell, cursor stays at column 0
  EXPECT_EQ(s.console.attr_at(6, 6), 7);
  EXPECT_EQ(window_table[1].cur_col, 0);
  // The low byte of a key code is the character and the high byte its scan code, so the mask
  // leaves the character.
  EXPECT_EQ(window_getchx(1) & 0xFF, '{');  // shown as itself, markup untouched
  EXPECT_EQ(markup_mode, 0);
  window_getchx(1);
  window_getchx(1);
  EXPECT_EQ(s.console.text(6, 6, 3), "{ab");
  EXPECT_EQ(window_getchx(1) & 0xFF, 'c');  // at the right edge: returned, not shown
  EXPECT_EQ(window_table[1].cur_col, 3);
  EXPECT_EQ(s.console.char_at(6, 9), 179);
  window_getchx(1);
  // 15104 is 0x3B00. The low byte is 0, so there is no character to echo and the cursor stays
  // where it was.
  EXPECT_EQ(window_getchx(1), 15104);  // F1
  EXPECT_EQ(window_table[1].cur_col, 3);
  // The screen's cursor follows the window's: the interior starts at 6, 6, and column 6 + 3 = 9 is
  // the frame's.
  EXPECT_EQ(platform::text_screen().cursor_row, 6);
  EXPECT_EQ(platform::text_screen().cursor_col, 9);
}

TEST(Keyboard, GetcheNeitherEchoesNorMoves) {
  Screen s;
  make_window(1, "", 5, 5, 9, 20, 1);
  window_open(1, FRAME_SINGLE);
  window_xy(1, 1, 4);
  s.console.key(platform::kKeyBackspace).key(platform::kKeyEnter).type("x");
  EXPECT_EQ(window_getche(1), 0x0E08);
  EXPECT_EQ(window_getche(1), 0x1C0D);
  EXPECT_EQ(window_getche(1), 0x2D78);
  EXPECT_EQ(window_table[1].cur_col, 4);
  EXPECT_EQ(window_table[1].cur_row, 1);
  // Window position 1, 4 is screen cell 7, 10. The cells on both sides are read too, so that a
  // backspace rubbing out column 9 would show.
  EXPECT_EQ(s.console.text(7, 9, 3), "   ");
}

TEST(Keyboard, CharIndex) {
  // The result counts from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(char_index("abdf", 'd'), 3);
  EXPECT_EQ(char_index("abdf", 'c'), 0);
  EXPECT_EQ(char_index("abdf", 'a'), 1);
  // The string's closing zero must not count as a match, as it would with strchr.
  EXPECT_EQ(char_index("abdf", 0), 0);
}

TEST(Keyboard, EmptyScriptFailsTheTestInsteadOfHanging) {
  Screen s;
  EXPECT_THROW(get_key(), platform::ScriptExhausted);
  EXPECT_THROW(platform::key_waiting(), platform::ScriptExhausted);
}

TEST(PrinterReady, MessagesByStatus) {
  struct Case {
    int status;
    const char* message;  // nullptr: ready
  };
  // Both bits are needed: without 128 the printer is busy whatever 16 says, with 128 alone it is
  // not selected, and 128 + 16 = 144 is ready.
  const std::vector<Case> cases = {
      {0, "     PRINTER BUSY"},  // busy wins over not selected
      {16, "     PRINTER BUSY"},
      {128, " PRINTER NOT SELECTED"},
      {144, nullptr},
  };
  for (const Case& c : cases) {
    Screen s;
    // Static, so that the lambda can count without a capture; it is set back to 0 for each case.
    static int waits;
    waits = 0;
    printer_wait = [] { ++waits; };
    make_window(9, "", 19, 25, 23, 55, 1);
    window_open(9, FRAME_SINGLE);
    // A mark in the window's first interior cell. It must survive when the printer is ready and be
    // gone when a message is shown.
    screen_puts(20, 26, "zzz", 3);
    s.console.set_printer(c.status);
    const int result = printer_ready();
    if (c.message == nullptr) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(waits, 0);
      EXPECT_EQ(s.console.text(20, 26, 3), "zzz");
      continue;
    }
    EXPECT_EQ(result, -1) << c.status;
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(s.console.text(20, 26, 3), "   ");  // cleared first
    EXPECT_EQ(s.console.text(21, 28, static_cast<int>(std::strlen(c.message))), c.message);
    EXPECT_EQ(s.console.attr_at(21, 29), 4);
    EXPECT_EQ(s.console.text(22, 28, 23), "<Space Bar to Continue>");
    EXPECT_EQ(s.console.attr_at(22, 28), 4);
  }
}

TEST(Platform, KeyCodesOfCharacterKeysCarryTheirScanCodes) {
  struct Case {
    unsigned char ch;
    std::uint16_t code;
  };
  // The scan code is the high byte and the character the low one. Both cases of a letter share a
  // key: a is 0x1E61 and A is 0x1E41.
  const std::vector<Case> cases = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'s', 0x1F73}, {'1', 0x0231}, {'0', 0x0B30}, {' ', 0x3920},
      {13, 0x1C0D},  {27, 0x011B},  {8, 0x0E08},   {9, 0x0F09},   {'z', 0x2C7A}, {'j', 0x246A},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::key_for_char(c.ch), c.code) << int(c.ch);
}

}  // namespace

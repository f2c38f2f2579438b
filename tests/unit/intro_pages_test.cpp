// The introduction in-process on the headless console: which sections become pages, paging with
// Space, Pg Dn and Pg Up without running off either end, Esc back to the menu, a missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "intro/intro.h"
#include "platform/keys.h"
#include "support.h"
#include "tests/fixtures/small_course.h"

namespace {

using namespace platform;
using test_support::ScratchFolder;

using small_course::field3;

// Sections 0, 1 and 3 of two lines each; section 2 is empty (0 0) and section 4 ends before it
// starts, so neither is a page.
std::string intro_help() {
  const std::vector<std::pair<int, int>> ranges = {{2, 3}, {4, 5}, {0, 0}, {6, 7}, {9, 8}};
  std::string firsts, lasts;
  // The header has room for nine sections; those beyond the list are filled with 0 0, the same as
  // the empty section 2. The nine first lines come before the nine last lines, not in pairs.
  for (std::size_t s = 0; s < 9; ++s) {
    const auto r = s < ranges.size() ? ranges[s] : std::pair<int, int>{0, 0};
    firsts += field3(r.first);
    lasts += field3(r.second);
  }
  return firsts + lasts + "\n" +
         "Page one top\nPage one end\nPage two top\nPage two end\nPage three top\nPage three end\n"
         "never shown\n";
}

using test_support::trimmed;

// One run of the introduction with its help file in a scratch folder. Keys are queued on the
// console before intro_main() is called, and the two readers look at the screen it leaves.
struct IntroRun {
  ScratchFolder folder;
  HeadlessConsole console;
  IntroRun() { folder.write("intro.hlp", intro_help()); }
  // The first row inside the page frame, enough to tell the pages apart since each has its own top
  // line.
  std::string page_top() const { return trimmed(console.text(4, 8, 65)); }
  std::string counter() const { return trimmed(console.text(2, 61, 17)); }
};

// Compares the whole screen for the middle page. Its two lines stand at the top of the frame and
// the remaining rows are blank, so nothing of page one is left behind.
TEST(IntroPages, APageAsTheStudentSeesIt) {
  IntroRun r;
  // One Space goes from page 1 to page 2; the script then runs dry and the exception leaves that
  // page on the screen.
  r.console.key(kKeySpace);
  EXPECT_THROW(intro::intro_main(), ScriptExhausted);
  // Page 2 of 3 in the framed page window, its counter above it.
  EXPECT_EQ(test_support::screen_text(r.console),
            R"(┌─────────────────────── ORQ ENGLISH - [Introduction] ────────────────────────┐
│                                                                             │
│                                                            Page 2 of 3      │
│      ┌─────────────────────────────────────────────────────────────────┐    │
│      │Page two top                                                     │    │
│      │Page two end                                                     │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      │                                                                 │    │
│      └─────────────────────────────────────────────────────────────────┘    │
└─────────────────────────────────────────────────────────────────────────────┘
)");
  // The grid is empty: no cell of this screen carries an attribute that it marks.
  EXPECT_EQ(test_support::attribute_grid(r.console), R"(
























)");
}

// Each script must end with the program still waiting on a page. Pg Dn on the last page and Pg Up
// on the first leave the page as it is, and keys with no meaning here are ignored.
TEST(IntroPages, TheKeysTurnThePagesWithinTheirEnds) {
  struct Case {
    std::vector<std::uint16_t> keys;
    const char* top;
    const char* counter;
  };
  // The total is 3 although the header has nine sections, and section 3 is counted as page 3: the
  // pages are numbered without the empty sections. The script that tries to run past the end
  // finishes with Pg Dn, because a Space there would leave the introduction.
  const std::vector<Case> cases = {
      {{}, "Page one top", "Page 1 of 3"},
      {{kKeySpace}, "Page two top", "Page 2 of 3"},
      {{kKeyPgDn, kKeyPgDn}, "Page three top", "Page 3 of 3"},
      {{kKeySpace, kKeySpace, kKeyPgDn}, "Page three top", "Page 3 of 3"},
      {{kKeyPgUp}, "Page one top", "Page 1 of 3"},
      {{kKeySpace, kKeySpace, kKeyPgUp}, "Page two top", "Page 2 of 3"},
      {{kKeyEnter, kKeyF1, kKeyDown, key_for_char('q')}, "Page one top", "Page 1 of 3"},
  };
  // A new folder and console per case, so the page reached in one script can't carry over to the
  // next.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    IntroRun r;
    for (const std::uint16_t k : cases[i].keys) r.console.key(k);
    EXPECT_THROW(intro::intro_main(), ScriptExhausted);
    EXPECT_EQ(r.page_top(), cases[i].top) << "case " << i;
    EXPECT_EQ(r.counter(), cases[i].counter) << "case " << i;
    // The page is the section alone: the next section's lines never show below it.
    EXPECT_EQ(trimmed(r.console.text(6, 8, 65)), "") << "case " << i;
    // The frame's title must survive the page turns, as the pages are drawn inside it.
    EXPECT_EQ(r.console.text(0, 24, 30), " ORQ ENGLISH - [Introduction] ") << "case " << i;
  }
}

// Two ways out: Esc, here from page 2, and Space on page 3, reached by the first two of three
// spaces. Both give the same exit code.
TEST(IntroPages, EscOrSpaceOnTheLastPageGoesBackToTheMenuWithMinus99) {
  for (const std::vector<std::uint16_t>& keys :
       {std::vector<std::uint16_t>{kKeySpace, kKeyEsc}, {kKeySpace, kKeySpace, kKeySpace}}) {
    IntroRun r;
    for (const std::uint16_t k : keys) r.console.key(k);
    // The number of keys, 2 or 3, tells in a failure which script it was.
    EXPECT_EQ(run_to_exit([] { intro::intro_main(); }), intro::RESULT_EXIT) << keys.size();
    // Twenty-five empty rows: the screen is cleared on the way out, so the menu does not start
    // over the last page.
    EXPECT_EQ(r.console.screen_dump(), std::string(25, '\n'));
  }
}

// Uses a bare folder and console because IntroRun would write the help file. The run ends with
// code 99 before a key is asked for, and the message on row 12 names the file by its label, not by
// its path.
TEST(IntroPages, AMissingFileIsFatal) {
  ScratchFolder folder;
  HeadlessConsole console;
  EXPECT_EQ(run_to_exit([] { intro::intro_main(); }), 99);
  EXPECT_EQ(trimmed(console.row_text(12)), "ERROR : can't open file HELP_FILE");
}

}  // namespace

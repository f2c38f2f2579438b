// ./run.sh as a student starts it, in a real terminal emulator: the course's own start, with the
// build already done, and the status it ends with.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/vterm_harness.h"

namespace {

using std::chrono::milliseconds;

// run.sh checks the packages and brings the build up to date before the menu starts.
constexpr milliseconds kStart{20000};

TEST(RunScript, EscInTheMenuEndsWithZeroAndOtherEndsPassThrough) {
  struct Case {
    const char* what;
    bool to_menu;  // Space on the title screen, then Esc in the menu; else Esc on the title
    int status;
  };
  for (const Case& c : {Case{"Esc in the menu", true, 0}, Case{"Esc on the title", false, 168}}) {
    SCOPED_TRACE(c.what);
    e2e::ScratchFolder student;
    e2e::Terminal t({.program = ORQ_SOURCE_DIR "/run.sh",
                     .env = {"ORQ_STUDENT_DIR=" + student.path().string(),
                             "ORQ_BUILD_DIR=" ORQ_BINARY_DIR, "NO_COLOR=1"}});
    ASSERT_TRUE(t.wait_for_text("<SPACE BAR> START", kStart)) << t.screen_dump();
    if (c.to_menu) {
      t.send(e2e::keys::kSpace);
      ASSERT_TRUE(t.wait_for_text_at(0, 25, " ORQ ENGLISH MENU : TEST #1 ")) << t.screen_dump();
    }
    t.send(e2e::keys::kEsc);
    EXPECT_EQ(t.wait_exit(), c.status) << t.screen_dump();
    // The course was copied into the student's folder, a fresh score file with it.
    EXPECT_FALSE(student.read("se_orq.dat").empty());
  }
}

}  // namespace

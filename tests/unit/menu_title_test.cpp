// The menu's title screen and logo on the headless console: the lines and their places, the keys
// that leave the title screen, the picture as read from its file (whole, short, long, missing) and
// the time it stays, and the display that cannot show it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "menu/menu.h"
#include "platform/keys.h"
#include "support.h"

namespace {

using namespace platform;
using test_support::ScratchFolder;

using test_support::trimmed;

// Section 0 is line 2.
std::string menu_help() { return "  2" + std::string(24, ' ') + "  2\nhelp\n"; }

struct TitleRun {
  ScratchFolder folder;
  HeadlessConsole console;
  TitleRun() {
    folder.write("menu1.hlp", menu_help());
    folder.write("se_orq.dat", "Pat Lee\n2700\n2700\n0\n99\n" + std::string(75, '0'));
    console.set_graphics_available(false);
  }
  int run() {
    return run_to_exit([] { menu::orq_menu_main(); });
  }
};

TEST(TitleScreen, ShowsTheNineLinesAndTheKeyLine) {
  TitleRun t;
  EXPECT_THROW(menu::orq_menu_main(), ScriptExhausted);
  // The nine lines at their places and colours, the key line, and no frame.
  EXPECT_EQ(test_support::screen_text(t.console), R"(





                                     CORVALE

                              ORQ ENGLISH : TEST #1

                 A Self-Study Course for the ORQ English Section

                              (c) 1991 Corvale Press

                            All Rights Reserved Worldwide

              Produced by the Marrowby Lane Courseware Studio
              for Corvale Press, Ashwick

              No part of this program may be copied or reproduced
              without the written permission of Corvale Press.


  <SPACE BAR> START

)");
  EXPECT_EQ(test_support::attribute_grid(t.console), R"(





.....................................ggggggg





..............................gggggggggggggggggggggg

............................ccccccccccccccccccccccccccccc

..............ccccccccccccccccccccccccccccccccccccccccccccccc
..............cccccccccccccccccccccccccc

..............ccccccccccccccccccccccccccccccccccccccccccccccccccc
..............cccccccccccccccccccccccccccccccccccccccccccccccc




)");
}

TEST(TitleScreen, SpaceGoesOnEscEndsWithMinus88AndOtherKeysAreIgnored) {
  TitleRun t;
  t.console.key(kKeyEnter).key(kKeyF1).type("ab").key(kKeyDown).key(kKeyEsc);
  EXPECT_EQ(t.run(), menu::RESULT_TITLE_EXIT);

  TitleRun s;
  s.console.key(kKeyEnter).key(kKeyF1).type("b").type(" ");
  EXPECT_THROW(menu::orq_menu_main(), ScriptExhausted);
  EXPECT_EQ(trimmed(s.console.text(2, 10, 40)), "No options in progress");
  EXPECT_TRUE(s.console.children_run().empty());
}

TEST(Logo, FillsThePictureMemoryFromTheFileOnBlueForFiveToSixSeconds) {
  struct Case {
    const char* what;
    int bytes;
  };
  for (const Case& c : {Case{"whole", kPictureBytes}, Case{"short", 1000}, Case{"empty", 0},
                        Case{"long", kPictureBytes + 500}}) {
    SCOPED_TRACE(c.what);
    TitleRun t;
    t.console.set_graphics_available(true);
    std::string picture(c.bytes, '\0');
    for (int i = 0; i < c.bytes; ++i) picture[i] = static_cast<char>((i * 7) % 251);
    t.folder.write("orqlogo.pic", picture);
    const std::int32_t start = t.console.system_time();
    // The Space typed while the logo shows is left for the title screen.
    t.console.type(" ").key(kKeyEsc);
    EXPECT_EQ(t.run(), menu::RESULT_EXIT);
    // Until the first second past t0 + 5: on a clock of whole seconds, six of them.
    EXPECT_EQ(t.console.system_time() - start, 6);
    EXPECT_EQ(background_colour(), 1);
    const PictureMemory& memory = picture_memory();
    for (int i = 0; i < kPictureBytes; ++i) {
      const std::uint8_t expected = i < c.bytes ? static_cast<std::uint8_t>(picture[i]) : 255;
      ASSERT_EQ(memory[i], expected) << "byte " << i;
    }
  }
}

TEST(Logo, AMissingPictureIsFatalBeforeAnythingIsShown) {
  TitleRun t;
  t.console.set_graphics_available(true);
  t.console.type(" ");
  EXPECT_EQ(t.run(), 99);
  EXPECT_EQ(trimmed(t.console.row_text(12)), "ERROR : can't open file DISPLAY");
  EXPECT_EQ(t.console.error_message(), "ERROR : can't open file DISPLAY\nfile: orqlogo.pic");
  EXPECT_EQ(t.console.screen_dump().find("SPACE BAR"), std::string::npos);
}

TEST(Logo, AFifoOrAFolderInThePicturesPlaceIsFatalAndNeverWaitedOn) {
  for (const bool fifo : {true, false}) {
    TitleRun t;
    const std::filesystem::path logo = t.folder.path() / "orqlogo.pic";
    if (fifo)
      ASSERT_EQ(::mkfifo(logo.c_str(), 0644), 0);
    else
      std::filesystem::create_directory(logo);
    t.console.set_graphics_available(true);
    t.console.type(" ");
    EXPECT_EQ(t.run(), 99);
    EXPECT_EQ(trimmed(t.console.row_text(12)), "ERROR : can't open file DISPLAY")
        << (fifo ? "FIFO" : "folder");
  }
}

TEST(Logo, ADisplayWithoutColoursGoesStraightToTheTitleScreen) {
  TitleRun t;  // no picture file either: it is never opened
  const std::int32_t start = t.console.system_time();
  t.console.type(" ").key(kKeyEsc);
  EXPECT_EQ(t.run(), menu::RESULT_EXIT);
  EXPECT_EQ(t.console.system_time(), start);
  EXPECT_EQ(t.console.graphics_shown(), 0);
  EXPECT_EQ(background_colour(), 0);
}

}  // namespace

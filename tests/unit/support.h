// Shared pieces of the headless tests: the scratch folder and screen helpers.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/file_store.h"
#include "platform/headless_console.h"
#include "tests/support/scratch_folder.h"
#include "winlib/window.h"

namespace test_support {

// The headless tests' scratch folder, which is the current folder: a writer's lock taken in it goes
// with it.
class ScratchFolder : public BasicScratchFolder {
 public:
  ~ScratchFolder() { platform::unlock_beside(); }
};

// The screen as the student sees it, for expected screens written as literals: one line per row in
// UTF-8, trailing blanks dropped.
inline std::string screen_text(const platform::HeadlessConsole& console) {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) {
      platform::append_utf8(line, platform::cp437_to_unicode(console.char_at(r, c)));
    }
    out += trimmed(line) + "\n";
  }
  return out;
}

// The attributes beside it, one character a cell, trailing cells of attribute 7 dropped:
// "." 7 grey, "c" 3 cyan, "g" 10 green, "r" 12 red, "m" 13 magenta, "y" 14 yellow, "#" 112 reverse,
// "?" any other.
inline std::string attribute_grid(const platform::HeadlessConsole& console) {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) {
      switch (console.attr_at(r, c)) {
        case 7: line += '.'; break;
        case 3: line += 'c'; break;
        case 10: line += 'g'; break;
        case 12: line += 'r'; break;
        case 13: line += 'm'; break;
        case 14: line += 'y'; break;
        case 112: line += '#'; break;
        default: line += '?'; break;
      }
    }
    line.erase(line.find_last_not_of('.') + 1);
    out += line + "\n";
  }
  return out;
}

// A headless console with the window library reset and the screen started, as a program's start-up
// leaves it.
struct Screen {
  platform::HeadlessConsole console;
  explicit Screen(int mode = platform::kModeColour) : console(mode) {
    winlib::reset_library();
    winlib::start_screen();
  }
};

}  // namespace test_support

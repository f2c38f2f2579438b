// The Tutorial Mode tests' harness: the small tutorial course in a scratch folder, orq_et run
// in-process on the headless console, and rows of the screen as plain text and attribute letters.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course/score_lock.h"
#include "platform/headless_console.h"
#include "support.h"
#include "tests/fixtures/tutorial_course.h"
#include "tutorial/tutorial_mode.h"

namespace tutorial_test {

inline std::string zeros(int n) { return std::string(n, '0'); }

// The screen's code-page-437 frame and arrow glyphs as ASCII, so that expected rows read plainly:
// single frames - | +, double frames = H #, the hint's double sides with single corners %.
inline char plain(unsigned char ch) {
  switch (ch) {
    case 0xC4: return '-';
    case 0xB3: return '|';
    case 0xDA:
    case 0xBF:
    case 0xC0:
    case 0xD9: return '+';
    case 0xCD: return '=';
    case 0xBA: return 'H';
    case 0xC9:
    case 0xBB:
    case 0xC8:
    case 0xBC: return '#';
    case 0xD6:
    case 0xB7:
    case 0xD3:
    case 0xBD: return '%';
    case 0x18: return '^';
    case 0x19: return 'v';
    default: return ch < 0x20 || ch >= 0x7F ? '?' : static_cast<char>(ch);
  }
}

using test_support::trimmed;

// Lines first .. last of a text of one line per screen row.
inline std::vector<std::string> lines_of(const std::string& text, int first, int last) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (int r = 0; r <= last && begin <= text.size(); ++r) {
    const std::size_t end = text.find('\n', begin);
    if (r >= first) lines.push_back(text.substr(begin, end - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return lines;
}

// Rows first .. last of the screen, trailing blanks dropped.
inline std::vector<std::string> text_rows(const platform::HeadlessConsole& c, int first, int last) {
  std::vector<std::string> rows;
  for (int r = first; r <= last; ++r) {
    std::string row;
    for (int col = 0; col < 80; ++col) row += plain(c.char_at(r, col));
    rows.push_back(trimmed(row));
  }
  return rows;
}
// The attribute letters of test_support::attribute_grid for rows first .. last.
inline std::vector<std::string> attribute_rows(const platform::HeadlessConsole& c, int first,
                                               int last) {
  return lines_of(test_support::attribute_grid(c), first, last);
}

struct TutorialRun {
  test_support::ScratchFolder folder;
  platform::HeadlessConsole console;

  explicit TutorialRun(const std::string& answers, int status = 5) {
    tutorial_course::write_course(
        [&](const std::string& name, const std::string& bytes) { folder.write(name, bytes); });
    folder.write("se_orq.dat", tutorial_course::score_file("Pat Lee", status, answers));
  }
  // The run's score lock lasts as long as this process: give it back with the folder.
  ~TutorialRun() { course::release_score_lock(); }
  // Runs orq_et to its exit and returns the code.
  int run() {
    return platform::run_to_exit([] { tutorial::orq_et_main(); });
  }
  // Runs orq_et until it waits for more than the script holds; the screen then shows that moment.
  void run_until_waiting() { EXPECT_THROW(tutorial::orq_et_main(), platform::ScriptExhausted); }
  std::string saved() const { return folder.read("se_orq.dat"); }
  std::string question_number() const { return console.text(10, 14, 2); }
};

}  // namespace tutorial_test

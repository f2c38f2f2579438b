// Helpers of the course module's tests: the message of a fatal error, and the text of small course
// files built in the test.
#pragma once

#include <functional>
#include <string>

#include "platform/headless_console.h"
#include "tests/support/scratch_folder.h"

namespace course_test {

// Runs the call, expects it to end the program with a fatal error and returns the message line.
inline std::string fatal_message(const platform::HeadlessConsole& console,
                                 const std::function<void()>& call) {
  if (platform::run_to_exit(call) != 99) return "(no fatal error)";
  return test_support::trimmed(console.row_text(12));
}

// Lines "<prefix>1" ... "<prefix>count", each ended by LF.
inline std::string numbered_lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// A passage file: line 1 begins with the count N, then lines 2 .. N + 1 read "line 2" ...
inline std::string passage_file(int n) {
  std::string text = std::to_string(n) + " Title\n";
  for (int i = 2; i <= n + 1; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

}  // namespace course_test

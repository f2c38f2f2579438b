// Helpers of the course module's tests: the message of a fatal error, and the text of small course
// files built in the test.
#pragma once

#include <sys/stat.h>

#include <filesystem>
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

// What may stand where a course file or the score file should be. All but the last are refused at
// the open; the last opens as a regular file whose every read fails.
enum class Planted { kFolder, kFifo, kDevice, kUnreadable };
inline const char* planted_name(Planted what) {
  switch (what) {
    case Planted::kFolder: return "a folder";
    case Planted::kFifo: return "a FIFO";
    case Planted::kDevice: return "a device";
    case Planted::kUnreadable: return "an unreadable file";
  }
  return "";
}
inline void plant(const std::filesystem::path& path, Planted what) {
  std::filesystem::remove_all(path);
  switch (what) {
    case Planted::kFolder: std::filesystem::create_directory(path); break;
    case Planted::kFifo: ::mkfifo(path.c_str(), 0644); break;
    case Planted::kDevice: std::filesystem::create_symlink("/dev/null", path); break;
    case Planted::kUnreadable: std::filesystem::create_symlink("/proc/self/mem", path); break;
  }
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

// Shared pieces of the headless tests: a scratch course folder that is the current folder for the
// test's lifetime, and screen helpers.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/file_store.h"
#include "platform/headless_console.h"
#include "winlib/window.h"

namespace test_support {

// A fresh empty folder, made the current folder; the old current folder comes back afterwards.
class ScratchFolder {
 public:
  ScratchFolder() : old_(std::filesystem::current_path()) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("orq_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    platform::unlock_beside();  // a writer's lock taken in this folder goes with it
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// The text without its trailing blanks.
inline std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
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

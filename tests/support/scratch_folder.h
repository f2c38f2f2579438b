// Helpers that every test binary shares: a scratch folder for the course files a test writes, and
// the text of a screen row without its trailing blanks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace test_support {

// A fresh empty folder under the temporary folder, removed with everything in it at the end. The
// headless tests run the programs in-process, so by default it is the current folder for its
// lifetime (the old current folder comes back afterwards); the end-to-end tests start the programs
// in it and stay outside.
class BasicScratchFolder {
 public:
  enum Mode { kEnter, kStayOutside };
  explicit BasicScratchFolder(Mode mode = kEnter) : entered_(mode == kEnter) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("orq_test_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    if (entered_) {
      old_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~BasicScratchFolder() {
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(old_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  BasicScratchFolder(const BasicScratchFolder&) = delete;
  BasicScratchFolder& operator=(const BasicScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << (path_ / name);
  }
  // The bytes of a file in the folder; empty when there is none.
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  bool entered_;
  std::filesystem::path old_;
  std::filesystem::path path_;
};

// The text without its trailing blanks.
inline std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace test_support

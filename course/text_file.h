// A course file read in text mode as DOS read it: a CR LF pair reads as one line end and Ctrl-Z
// ends the file. Lines come out as fgets gives them, so a line longer than the slot is split.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_store.h"

namespace course {

enum class LineRead { kRead, kEnd, kError };

class TextFile {
 public:
  explicit TextFile(const char* name);
  // A file the caller has opened itself (beneath a folder, say); read from where it stands.
  explicit TextFile(platform::InputFile file) : file_(std::move(file)) {}
  bool is_open() const { return file_ != nullptr; }

  // The next character; kEnd at the end of the file, kError when the read fails.
  static constexpr int kEnd = -1;
  static constexpr int kError = -2;
  int get();

  // Reads at most size - 1 characters into the buffer, stopping after a line end, and
  // NUL-terminates it. Pre: size >= 2. A last line without its line end is given one when it fits,
  // so that every stored line moves the window cursor to the next row.
  LineRead read_line(char* buffer, int size);

 private:
  platform::InputFile file_;
  static constexpr int kNoPending = -3;
  int pending_ = kNoPending;  // the character read ahead after a lone CR (EOF included)
  bool ended_ = false;
};

// The whole file as the reads above see it, at most limit characters; nothing when it cannot be
// opened or a read fails.
std::optional<std::string> read_text(const char* name, std::size_t limit);
std::optional<std::string> read_text(platform::InputFile file, std::size_t limit);

}  // namespace course

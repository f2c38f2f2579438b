// A course file read in text mode as DOS read it: a CR LF pair reads as one line end and Ctrl-Z
// ends the file. Lines come out as fgets gives them, so a line longer than the slot is split.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "course/format/tables.h"
#include "platform/file_store.h"

namespace course {

enum class LineRead { kRead, kEnd, kError };
// Whether a file could be read, for the callers that tell the two failures apart.
enum class TextRead { kRead, kCannotOpen, kReadFailed };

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
  // Appends what get() would give from here to the end, stopping once `out` holds limit
  // characters; kReadFailed when the read fails before then. The file is read in blocks, so it is
  // at its end afterwards. Pre: the file is open.
  TextRead read_rest(std::string& out, std::size_t limit);

 private:
  platform::InputFile file_;
  static constexpr int kNoPending = -3;
  int pending_ = kNoPending;  // the character read ahead after a lone CR (EOF included)
  bool ended_ = false;
};

// The whole file as the reads above see it, at most limit characters (the rest is not read).
struct FileText {
  TextRead result = TextRead::kRead;
  std::string text;  // what was read; empty unless kRead
};
FileText read_file(const char* name, std::size_t limit);
FileText read_file(platform::InputFile file, std::size_t limit);
// The same, with nothing for either failure.
std::optional<std::string> read_text(const char* name, std::size_t limit);
std::optional<std::string> read_text(platform::InputFile file, std::size_t limit);

// Fills slots 1 .. Lines - 1 of a line table from the file, line by line as far as the file
// reaches; the slots past its end keep what they held.
template <int Lines, int Width>
TextRead load_line_table(LineTable<Lines, Width>& table, const char* name) {
  TextFile file(name);
  if (!file.is_open()) return TextRead::kCannotOpen;
  for (int i = 1; i < Lines; ++i) {
    const LineRead r = file.read_line(table.line[i].data(), Width);
    if (r == LineRead::kError) return TextRead::kReadFailed;
    if (r == LineRead::kEnd) break;
  }
  return TextRead::kRead;
}

}  // namespace course

// Text-mode reading of course files: CR LF as one line end, Ctrl-Z as the end of the file.
#include "course/format/text_file.h"

#include <cstdio>

namespace course {

namespace {
constexpr int kCtrlZ = 26;
}  // namespace

// A FIFO or a device in a course file's place would block the open or never end: only a regular
// file is read.
TextFile::TextFile(const char* name) : file_(platform::open_regular_stream(name)) {}

int TextFile::get() {
  if (ended_) return kEnd;
  int ch;
  if (pending_ != kNoPending) {
    ch = pending_;
    pending_ = kNoPending;
  } else {
    ch = std::fgetc(file_.get());
  }
  if (ch == EOF) {
    if (std::ferror(file_.get())) return kError;
    ended_ = true;
    return kEnd;
  }
  if (ch == kCtrlZ) {
    ended_ = true;
    return kEnd;
  }
  if (ch == '\r') {
    const int next = std::fgetc(file_.get());
    if (next == '\n') return '\n';
    pending_ = next;  // EOF included: the next get() reports it
  }
  return ch;
}

LineRead TextFile::read_line(char* buffer, int size) {
  int n = 0;
  while (n < size - 1) {
    const int ch = get();
    if (ch == kError) return LineRead::kError;
    if (ch == kEnd) {
      if (n == 0) return LineRead::kEnd;
      if (n < size - 1) buffer[n++] = '\n';
      break;
    }
    buffer[n++] = static_cast<char>(ch);
    if (ch == '\n') break;
  }
  buffer[n] = '\0';
  return LineRead::kRead;
}

namespace {

FileText read_all(TextFile& file, std::size_t limit) {
  if (!file.is_open()) return {TextRead::kCannotOpen, {}};
  FileText out;
  while (out.text.size() < limit) {
    const int ch = file.get();
    if (ch == TextFile::kError) return {TextRead::kReadFailed, {}};
    if (ch == TextFile::kEnd) break;
    out.text.push_back(static_cast<char>(ch));
  }
  return out;
}

std::optional<std::string> text_of(FileText read) {
  if (read.result != TextRead::kRead) return std::nullopt;
  return std::move(read.text);
}

}  // namespace

FileText read_file(const char* name, std::size_t limit) {
  TextFile file(name);
  return read_all(file, limit);
}

FileText read_file(platform::InputFile file, std::size_t limit) {
  TextFile text(std::move(file));
  return read_all(text, limit);
}

std::optional<std::string> read_text(const char* name, std::size_t limit) {
  return text_of(read_file(name, limit));
}

std::optional<std::string> read_text(platform::InputFile file, std::size_t limit) {
  return text_of(read_file(std::move(file), limit));
}

}  // namespace course

// Text-mode reading of course files: CR LF as one line end, Ctrl-Z as the end of the file.
#include "course/format/text_file.h"

#include <algorithm>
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

TextRead TextFile::read_rest(std::string& out, std::size_t limit) {
  const auto room = [&] { return out.size() < limit; };
  // A character that get() holds back after a lone CR goes first, through get() itself.
  while (pending_ != kNoPending && room()) {
    const int ch = get();
    if (ch == kError) return TextRead::kReadFailed;
    if (ch == kEnd) return TextRead::kRead;
    out.push_back(static_cast<char>(ch));
  }
  // The rules of get() over a block at a time: CR LF is one line end, any other CR stays, Ctrl-Z
  // ends the file. A CR at a block's end waits for the next block's first byte.
  char block[8192];
  bool cr = false;
  while (!ended_ && room()) {
    const std::size_t n = std::fread(block, 1, sizeof block, file_.get());
    std::size_t i = 0;
    while (i < n && room() && !ended_) {
      if (cr) {
        cr = false;
        if (block[i] == '\n') {
          out.push_back('\n');
          ++i;
        } else {
          out.push_back('\r');  // and block[i] is taken as any other byte
        }
        continue;
      }
      // A run of plain characters, as far as the block or the limit reaches.
      const std::size_t most = i + std::min(n - i, limit - out.size());
      std::size_t end = i;
      while (end < most && block[end] != '\r' && block[end] != kCtrlZ) ++end;
      out.append(block + i, end - i);
      i = end;
      if (i == most) continue;
      if (block[i] == kCtrlZ)
        ended_ = true;
      else
        cr = true;
      ++i;
    }
    if (n < sizeof block && !ended_ && room()) {  // the end of the file, or a failed read
      if (cr) out.push_back('\r');
      if (std::ferror(file_.get()) && room()) return TextRead::kReadFailed;
      break;
    }
  }
  ended_ = true;
  return TextRead::kRead;
}

namespace {

FileText read_all(TextFile& file, std::size_t limit) {
  if (!file.is_open()) return {TextRead::kCannotOpen, {}};
  FileText out;
  if (file.read_rest(out.text, limit) == TextRead::kReadFailed) return {TextRead::kReadFailed, {}};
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

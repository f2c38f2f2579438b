// Where the report writes: one folder, opened once, and in it each output made as a temporary file
// of its own (created exclusively, never through a link) that is renamed over the output's name
// when it is whole. A name that stands as a link, or as anything but a regular file, is refused, so
// nothing a student plants in the folder can make the report write elsewhere.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "report/report_folder.h"

namespace class_report {

// The text of one output as it is made. The base keeps it in memory; a file flushes as it goes,
// so that no output is ever held whole.
class Sink {
 public:
  virtual ~Sink() = default;
  Sink& operator<<(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushAt) flush();
    return *this;
  }
  virtual void flush() {}
  const std::string& text() const { return buffer_; }

 protected:
  static constexpr std::size_t kFlushAt = 1 << 16;
  std::string buffer_;
};

class OutputFolder {
 public:
  // Opens the folder, making it (and the folders above it) where it is missing. Pre: `path` is
  // canonical, so a link in its last part was not the teacher's naming but planted since.
  explicit OutputFolder(const std::filesystem::path& path);
  bool is_open() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const struct stat& status() const { return status_; }
  const std::filesystem::path& path() const { return path_; }

  // Flushes the folder's entries to the disk, once the files have been renamed into it.
  void sync() const;
  // Why the name cannot be written here, empty when it can: a link or another kind of file there.
  std::string refusal(const char* name) const;

 private:
  Descriptor fd_;
  struct stat status_ {};
  std::filesystem::path path_;
};

class OutputFile : public Sink {
 public:
  OutputFile(const OutputFolder& folder, const char* name);
  ~OutputFile() override;  // a file not committed leaves nothing behind
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  bool is_open() const { return fd_.valid(); }
  void flush() override;
  // Writes what is left, flushes it to the disk and renames it over the name. False when any step
  // failed, and the old file (if any) is left as it was. The rename is durable once the folder is
  // synced.
  bool commit();

 private:
  const OutputFolder& folder_;
  std::string name_;
  std::string temporary_;
  Descriptor fd_;
  bool failed_ = false;
};

}  // namespace class_report

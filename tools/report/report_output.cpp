// The output folder and its files. Every call is made relative to the folder's descriptor, so the
// files land in the folder that was checked whatever happens to its path meanwhile.
#include "report/report_output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace class_report {

namespace fs = std::filesystem;

OutputFolder::OutputFolder(const fs::path& path) : path_(path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  fd_ = Descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd_.valid() && ::fstat(fd_.get(), &status_) != 0) fd_ = Descriptor();
}

void OutputFolder::sync() const { ::fsync(fd_.get()); }

std::string OutputFolder::refusal(const char* name) const {
  struct stat st {};
  if (::fstatat(fd_.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (S_ISLNK(st.st_mode))
    return "is a link; the report writes no file through a link (remove it, or choose another "
           "folder)";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  return {};
}

namespace {

// Six letters that no other writer is likely to pick; O_EXCL settles the rest.
std::string unique_suffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char noise[6] = {};
  if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) {
    static unsigned serial = 0;
    unsigned x = static_cast<unsigned>(::getpid()) * 2654435761u + ++serial * 40503u;
    for (unsigned char& c : noise) c = static_cast<unsigned char>(x >>= 3);
  }
  std::string s;
  for (const unsigned char c : noise) s += kLetters[c % (sizeof kLetters - 1)];
  return s;
}

}  // namespace

OutputFile::OutputFile(const OutputFolder& folder, const char* name)
    : folder_(folder), name_(name) {
  for (int attempt = 0; attempt < 100 && !fd_.valid(); ++attempt) {
    temporary_ = name_ + "." + unique_suffix() + ".tmp";
    // The mode the user's umask gives a new file; nothing that already has this name is opened.
    fd_ = Descriptor(::openat(folder.fd(), temporary_.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd_.valid() && errno != EEXIST) break;
  }
  // A teacher who narrowed an earlier report's permissions keeps them.
  struct stat old {};
  if (fd_.valid() && ::fstatat(folder.fd(), name, &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode))
    ::fchmod(fd_.get(), old.st_mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID));
}

OutputFile::~OutputFile() {
  if (fd_.valid()) ::unlinkat(folder_.fd(), temporary_.c_str(), 0);
}

void OutputFile::flush() {
  std::string_view rest = buffer_;
  while (!failed_ && !rest.empty()) {
    const ssize_t n = ::write(fd_.get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failed_ = true;
    else
      rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

bool OutputFile::commit() {
  if (!fd_.valid()) return false;
  flush();
  if (failed_ || ::fsync(fd_.get()) != 0) return false;
  if (::renameat(folder_.fd(), temporary_.c_str(), folder_.fd(), name_.c_str()) != 0) return false;
  fd_ = Descriptor();
  return true;
}

}  // namespace class_report

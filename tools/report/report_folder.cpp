// Reading beneath a folder. In a student's folder the kernel resolves each name beneath the
// folder's descriptor (openat2 with RESOLVE_BENEATH): a link to a classmate's or the teacher's file
// fails there instead of being read with the teacher's rights.
#include "report/report_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "course/format/text_file.h"

namespace class_report {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The file beneath the folder, links followed only inside it. Where the kernel has no openat2, no
// link is followed at all.
int open_beneath(int dir, const char* name) {
  open_how how{};
  how.flags = kReadFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, dir, name, &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  return ::openat(dir, name, kReadFlags | O_NOFOLLOW);
}

std::string open_error(int error) {
  switch (error) {
    case ENOENT: return "missing";
    case EXDEV: return "a link that leads outside the folder; not read";
    case ELOOP: return "a link; not read";
    default: return "cannot be read";
  }
}

}  // namespace

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Whether a link that names a student's folder may be followed: as the kernel rules for links in
// folders others can write, only when it is the caller's own or the owner's of the folder it
// stands in. A classmate's link in a shared class folder could lead anywhere.
std::string link_refusal(const std::string& name) {
  struct stat link {};
  if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
  if (link.st_uid == ::geteuid()) return {};
  const std::size_t slash = name.rfind('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : name.substr(0, slash);
  struct stat folder {};
  if (::stat(parent.c_str(), &folder) == 0 && folder.st_uid == link.st_uid) return {};
  return "a link of user " + std::to_string(link.st_uid) + "'s; not followed";
}

// The name without the slashes after it, which would make the system follow a link in its place.
std::string without_final_slashes(std::string name) {
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

}  // namespace

Folder::Folder(const std::string& path, Links links) : links_(links) {
  const std::string name = links == Links::kStayInside ? without_final_slashes(path) : path;
  fd_ = Descriptor(
      ::open(name.c_str(), kFolderFlags | (links == Links::kStayInside ? O_NOFOLLOW : 0)));
  // A link (ELOOP, or ENOTDIR beside O_DIRECTORY) costs a look at its owner; a plain folder does
  // not.
  if (!fd_.valid() && links == Links::kStayInside && (errno == ELOOP || errno == ENOTDIR)) {
    error_ = link_refusal(name);
    if (!error_.empty()) return;
    fd_ = Descriptor(::open(name.c_str(), kFolderFlags));
  }
  if (!fd_.valid() || ::fstat(fd_.get(), &status_) != 0) {
    fd_ = Descriptor();
    error_ = "not a folder";
  }
}

FileRead Folder::read(const char* name, std::size_t limit, bool cut) const {
  Descriptor fd(links_ == Links::kStayInside ? open_beneath(fd_.get(), name)
                                             : ::openat(fd_.get(), name, kReadFlags));
  if (!fd.valid()) return {std::nullopt, open_error(errno)};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {std::nullopt, "cannot be read"};
  // O_NONBLOCK changes nothing for a regular file's reads, so it stays.
  if (!S_ISREG(st.st_mode)) return {std::nullopt, "not a regular file"};
  // A buffer of the reader's own, so the stream does not ask the file's block size again; it
  // outlives the stream.
  std::array<char, 4096> buffer;
  platform::InputFile file(::fdopen(fd.get(), "rb"));
  if (!file) return {std::nullopt, "cannot be read"};
  fd.release();
  std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
  // One character past the limit tells a file that is too large from one that fits.
  std::optional<std::string> text = course::read_text(std::move(file), limit + 1);
  if (!text) return {std::nullopt, "cannot be read"};
  if (text->size() > limit) {
    if (!cut) return {std::nullopt, "too large"};
    text->resize(limit);
  }
  return {std::move(text), {}};
}

bool Folder::holds(const char* name) const {
  struct stat st {};
  return ::fstatat(fd_.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace class_report

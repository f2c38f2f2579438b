// The score file in the folders that schools have: two writers at once, a planted temporary file,
// the file's own permissions, a folder the student may not write, a full disk, a linked score file,
// and the writers' lock with its notice. Permission cases run as an unprivileged user (nobody, when
// the tests run as root), since root may write any file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clear/clear_score.h"
#include "course/score_file.h"
#include "course/score_lock.h"
#include "course_support.h"
#include "platform/file_lock.h"
#include "platform/file_store.h"
#include "platform/keys.h"
#include "support.h"
#include "testmode/test_mode.h"
#include "testmode_fixture.h"
#include "tests/fixtures/tutorial_course.h"
#include "tutorial/tutorial_mode.h"

namespace {

namespace fs = std::filesystem;
using course::ScoreReader;
using course::ScoreRecord;
using course::ScoreWriter;
using platform::LockResult;
using platform::StoreResult;
using test_support::ScratchFolder;
using test_support::trimmed;

constexpr uid_t kStudentId = 65534;  // nobody

bool as_root() { return ::geteuid() == 0; }

// The name that messages give a user.
std::string user_name(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "user " + std::to_string(uid);
}

// Hands a file or folder to the user that as_student runs as.
void give_to_student(const fs::path& path) {
  if (as_root()) {
    ASSERT_EQ(::lchown(path.c_str(), kStudentId, kStudentId), 0) << path;
  }
}

std::string record_text(const std::string& name, char answer) {
  ScoreRecord r = course::cleared_record(name);
  r.answers.fill(static_cast<std::int16_t>(answer - '0'));
  r.mode_status = static_cast<std::int16_t>(course::status_for(r, ScoreWriter::kTestMode, false));
  return course::format_scores(r, ScoreWriter::kTestMode);
}
const std::string kOld = record_text("Old Student", '2');

// What Test Mode writes for the record of kNew.
ScoreRecord new_record() {
  ScoreRecord r = course::cleared_record("New Student");
  r.answers.fill(3);
  return r;
}
const std::string kNew = record_text("New Student", '3');

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Outcome {
  int code = -1;        // 0: the call returned; 99: a fatal error; else the program's exit code
  std::string message;  // the fatal error's line
};

// Runs the call in a child process as an unprivileged user, on a headless console of its own.
Outcome as_student(const std::function<void()>& call) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    platform::unlock_beside();  // the parent's lock is not the student's
    if (as_root() &&
        (::setgroups(0, nullptr) != 0 || ::setresgid(kStudentId, kStudentId, kStudentId) != 0 ||
         ::setresuid(kStudentId, kStudentId, kStudentId) != 0))
      ::_exit(120);
    int code = 125;
    std::string message;
    try {
      platform::HeadlessConsole console;
      winlib::reset_library();
      winlib::start_screen();
      code = platform::run_to_exit([&] {
        call();
        platform::exit_program(0);
      });
      message = trimmed(console.row_text(12));
    } catch (...) {
    }
    if (::write(fds[1], message.data(), message.size()) < 0) code = 126;
    ::_exit(code);
  }
  ::close(fds[1]);
  Outcome out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
    out.message.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

void save_new_record() {
  ScoreRecord r = new_record();
  course::write_scores(r, ScoreWriter::kTestMode);
}

// Another program of the course: a process that takes the writers' lock in the current folder and
// holds it until it ends.
class OtherWriter {
 public:
  explicit OtherWriter(bool student = false) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      platform::unlock_beside();
      if (student && as_root() &&
          (::setgroups(0, nullptr) != 0 || ::setresgid(kStudentId, kStudentId, kStudentId) != 0 ||
           ::setresuid(kStudentId, kStudentId, kStudentId) != 0))
        ::_exit(120);
      const char r = static_cast<char>(platform::lock_beside(course::kScoreFileName));
      if (::write(up[1], &r, 1) != 1) ::_exit(1);
      char c;
      while (::read(down[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    go_ = down[1];
    char r = -1;
    if (::read(up[0], &r, 1) == 1) result_ = static_cast<LockResult>(r);
    ::close(up[0]);
  }
  ~OtherWriter() { end(true); }
  LockResult result() const { return result_; }
  void end(bool kill) {
    if (pid_ <= 0) return;
    if (kill) ::kill(pid_, SIGKILL);
    ::close(go_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  LockResult result_ = LockResult::kNoLock;
};

struct Folder : ::testing::Test {
  ScratchFolder folder;
  test_support::Screen screen;
  // Whatever the umask, the student may look into the folder (writing it is each test's choice).
  Folder() { ::chmod(folder.path().c_str(), 0755); }
  void TearDown() override { platform::reset_file_calls(); }
  fs::path at(const std::string& name) const { return folder.path() / name; }
};

TEST_F(Folder, TwoWritersAndAReaderSeeOnlyWholeRecords) {
  folder.write("se_orq.dat", kOld);
  const std::string texts[2] = {record_text("Writer A", '1'), record_text("Writer B", '4')};
  std::vector<pid_t> writers;
  for (const std::string& text : texts) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < 300; ++i)
        failed += platform::replace_file(course::kScoreFileName, text) != StoreResult::kStored;
      ::_exit(failed == 0 ? 0 : 1);
    }
    writers.push_back(pid);
  }
  std::set<std::string> seen;
  int reads = 0;
  std::string torn;
  for (int running = 2; running > 0;) {
    const int fd = platform::open_regular_for_reading(course::kScoreFileName);
    ASSERT_GE(fd, 0) << "a reader found no file";
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    ++reads;
    if (text != kOld && text != texts[0] && text != texts[1]) torn = text;
    seen.insert(text);
    for (pid_t& pid : writers) {
      int status = 0;
      if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's save failed";
        pid = -1;
        --running;
      }
    }
  }
  EXPECT_EQ(torn, "") << "after " << reads << " reads";
  EXPECT_GE(seen.size(), 2u) << "the reader saw the saves go by";
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"se_orq.dat"});
}

TEST_F(Folder, APlantedTemporaryFileOfTheOldNameIsNeitherFollowedNorInTheWay) {
  give_to_student(folder.path());
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
  };
  const std::vector<Case> cases = {
      {"a link to another file", [](const fs::path& p) { fs::create_symlink("notes.txt", p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"another user's file",
       [](const fs::path& p) {
         std::ofstream(p) << "theirs";
         ::chmod(p.c_str(), 0600);
         if (!as_root()) return;
         // Owned by someone who is not the student.
         ASSERT_EQ(::chown(p.c_str(), 1, 1), 0);
       }},
  };
  for (const Case& c : cases) {
    folder.write("se_orq.dat", kOld);
    folder.write("notes.txt", "mine");
    give_to_student(at("se_orq.dat"));
    give_to_student(at("notes.txt"));
    c.plant(at("se_orq.dat.tmp"));
    const Outcome out = as_student(save_new_record);
    EXPECT_EQ(out.code, 0) << c.what << ": " << out.message;
    EXPECT_EQ(folder.read("se_orq.dat"), kNew) << c.what;
    EXPECT_EQ(folder.read("notes.txt"), "mine") << c.what;
    EXPECT_EQ(entries(folder.path()),
              (std::vector<std::string>{"notes.txt", "se_orq.dat", "se_orq.dat.tmp"}))
        << c.what;
    fs::remove_all(at("se_orq.dat.tmp"));
  }
}

TEST_F(Folder, TheNewFileKeepsTheOldOnesPermissions) {
  give_to_student(folder.path());
  struct Case {
    mode_t mode;
    bool may_write;
  };
  for (const Case& c : std::vector<Case>{{0600, true}, {0664, true}, {0640, true}, {0444, false}}) {
    folder.write("se_orq.dat", kOld);
    ::chmod(at("se_orq.dat").c_str(), c.mode);
    give_to_student(at("se_orq.dat"));
    const Outcome out = as_student(save_new_record);
    struct stat st {};
    ASSERT_EQ(::stat(at("se_orq.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(st.st_uid, as_root() ? kStudentId : ::geteuid()) << std::oct << c.mode;
    if (c.may_write) {
      EXPECT_EQ(out.code, 0) << std::oct << c.mode << ": " << out.message;
      EXPECT_EQ(folder.read("se_orq.dat"), kNew) << std::oct << c.mode;
    } else {
      // A record frozen by its permissions stays as it was.
      EXPECT_EQ(out.code, 99) << std::oct << c.mode;
      EXPECT_EQ(out.message, "ERROR : can't open file WRITE_SCORES");
      EXPECT_EQ(folder.read("se_orq.dat"), kOld);
    }
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"se_orq.dat"}) << std::oct << c.mode;
  }

  // A new file gets the usual permissions.
  fs::remove(at("se_orq.dat"));
  EXPECT_EQ(as_student(save_new_record).code, 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(at("se_orq.dat")).permissions(), static_cast<fs::perms>(0644 & ~mask));

  if (!as_root()) return;
  // Saved by root, a student's file in a class group stays the student's and the group's.
  folder.write("se_orq.dat", kOld);
  ASSERT_EQ(::chown(at("se_orq.dat").c_str(), kStudentId, 100), 0);
  ::chmod(at("se_orq.dat").c_str(), 0660);
  save_new_record();
  struct stat st {};
  ASSERT_EQ(::stat(at("se_orq.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kStudentId);
  EXPECT_EQ(st.st_gid, 100u);
  EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST_F(Folder, InAFolderTheStudentMayNotWriteTheFileIsRewrittenInPlace) {
  // A longer old record, so that the rewrite must also cut the file to the new length.
  const std::string old = kOld + "1234567890";
  folder.write("se_orq.dat", old);
  give_to_student(at("se_orq.dat"));
  const ino_t before = inode_of(at("se_orq.dat"));
  if (!as_root())
    ::chmod(folder.path().c_str(), 0555);  // root's folder is the student's read-only one

  // With no lock file to be made, the writers lock the score file itself.
  OtherWriter first(true);
  EXPECT_EQ(first.result(), LockResult::kHeld);
  EXPECT_EQ(as_student([] {
              platform::exit_program(10 + static_cast<int>(platform::lock_beside("se_orq.dat")));
            }).code,
            10 + static_cast<int>(LockResult::kBusy));
  first.end(true);

  const Outcome out = as_student([] {
    course::take_score_lock();
    save_new_record();
  });
  if (!as_root()) ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(out.code, 0) << out.message;
  EXPECT_EQ(folder.read("se_orq.dat"), kNew);
  EXPECT_EQ(inode_of(at("se_orq.dat")), before);
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"se_orq.dat"});
}

TEST_F(Folder, AFullDiskKeepsTheRecordOfAFileThatHasOne) {
  const fs::path disk = at("disk");
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "no small file system can be mounted here (" << std::strerror(errno) << ")";
  struct Unmount {
    fs::path path;
    fs::path back;
    ~Unmount() {
      fs::current_path(back);
      ::umount2(path.c_str(), MNT_DETACH);
    }
  } unmount{disk, folder.path()};
  fs::current_path(disk);
  folder.write("disk/se_orq.dat", kOld);
  const auto fill_the_disk = [] {
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  };
  fill_the_disk();
  const ino_t before = inode_of("se_orq.dat");
  EXPECT_EQ(platform::run_to_exit([] {
              save_new_record();
              platform::exit_program(0);
            }),
            0)
      << trimmed(screen.console.row_text(12));
  EXPECT_EQ(folder.read("disk/se_orq.dat"), kNew);
  EXPECT_EQ(inode_of("se_orq.dat"), before);
  EXPECT_EQ(entries(disk), (std::vector<std::string>{"filler", "se_orq.dat"}));

  // Without a file to rewrite, nothing can be saved: the error says so and leaves nothing behind.
  fs::remove("se_orq.dat");
  fill_the_disk();
  EXPECT_EQ(course_test::fatal_message(screen.console, save_new_record),
            "ERROR : can't open file WRITE_SCORES");
  EXPECT_EQ(entries(disk), std::vector<std::string>{"filler"});
}

// The rows of the screen after the fatal error's 23 lines: the line that says why, if any.
std::string line_after_error(const platform::HeadlessConsole& console) {
  std::string last;
  for (int row = 0; row < 25; ++row) {
    const std::string text = trimmed(console.row_text(row));
    if (!text.empty() && !text.starts_with("ERROR : ")) last = text;
  }
  return last;
}

TEST_F(Folder, TheUsersOwnLinkToAFileHasItsTargetReplaced) {
  fs::create_directory(at("collection"));
  fs::create_directory(at("student"));
  fs::current_path(at("student"));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // in the student's folder
    std::string target;                                      // under collection/
  };
  const std::string absolute = (at("collection") / "ann.dat").string();
  const std::vector<Case> cases = {
      {"a relative link", {{"se_orq.dat", "../collection/ann.dat"}}, "ann.dat"},
      {"an absolute link", {{"se_orq.dat", absolute}}, "ann.dat"},
      {"a link to a link",
       {{"se_orq.dat", "second"}, {"second", "../collection/ann.dat"}},
       "ann.dat"},
  };
  for (const Case& c : cases) {
    for (const auto& e : entries(at("student"))) fs::remove(at("student") / e);
    for (const auto& e : entries(at("collection"))) fs::remove(at("collection") / e);
    folder.write("collection/" + c.target, kOld);
    for (const auto& [name, target] : c.links) fs::create_symlink(target, at("student") / name);
    save_new_record();
    EXPECT_EQ(fs::read_symlink(at("student") / "se_orq.dat"), fs::path(c.links[0].second))
        << c.what;
    EXPECT_EQ(folder.read("collection/" + c.target), kNew) << c.what;
    EXPECT_EQ(entries(at("collection")), std::vector<std::string>{c.target}) << c.what;
  }
  // The lock goes beside the file the link leads to, where every link to it finds the same lock.
  EXPECT_EQ(platform::lock_beside("se_orq.dat"), LockResult::kHeld);
  EXPECT_TRUE(fs::is_regular_file(at("collection") / "ann.dat.lock"));
  platform::unlock_beside();

  // A link that leads to no file, even the user's own, would make a file wherever it points.
  struct Refused {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;
    const char* why;
  };
  const std::string me = user_name(::geteuid());
  const std::vector<Refused> refused = {
      {"a link to no file",
       {{"se_orq.dat", "../collection/new.dat"}},
       "se_orq.dat is a link to no file (it belongs to ME): it is not followed"},
      {"a link to a link to no file",
       {{"se_orq.dat", "second"}, {"second", "../collection/new.dat"}},
       "second is a link to no file (it belongs to ME): it is not followed"},
      {"a link to itself",
       {{"se_orq.dat", "se_orq.dat"}},
       "se_orq.dat leads through links that loop"},
  };
  for (const Refused& c : refused) {
    for (const auto& e : entries(at("student"))) fs::remove(at("student") / e);
    for (const auto& [name, target] : c.links) fs::create_symlink(target, at("student") / name);
    std::string why = c.why;
    if (const std::size_t me_at = why.find("ME"); me_at != std::string::npos)
      why.replace(me_at, 2, me);
    for (const auto& call :
         {std::function<void()>(save_new_record), std::function<void()>(course::take_score_lock)}) {
      EXPECT_EQ(course_test::fatal_message(screen.console, call),
                "ERROR : can't open file WRITE_SCORES")
          << c.what;
      EXPECT_EQ(line_after_error(screen.console), why) << c.what;
    }
    EXPECT_EQ(entries(at("collection")), std::vector<std::string>{"ann.dat"}) << c.what;
    EXPECT_EQ(folder.read("collection/ann.dat"), kNew) << c.what;
  }
  fs::current_path(folder.path());
}

// Faults by call: the calls of one kind fail after `skip` of them have gone through.
struct Fault {
  const char* call;
  int error;
  int skip = 0;
  int times = 1;
};
std::vector<Fault> faults;

bool faulted(const char* call) {
  for (Fault& f : faults) {
    if (std::strcmp(f.call, call) != 0) continue;
    if (f.skip > 0) {
      --f.skip;
      return false;
    }
    if (f.times == 0) return false;
    --f.times;
    errno = f.error;
    return true;
  }
  return false;
}

void install_faults() {
  platform::file_calls.open = [](const char* path, int flags, mode_t mode) {
    const char* call = (flags & O_CREAT) != 0       ? "open temporary"
                       : (flags & O_DIRECTORY) != 0 ? "open folder"
                                                    : "open file";
    return faulted(call) ? -1 : ::open(path, flags, mode);
  };
  platform::file_calls.write = [](int fd, const void* data, size_t size) -> ssize_t {
    return faulted("write") ? -1 : ::write(fd, data, size);
  };
  platform::file_calls.fsync = [](int fd) { return faulted("fsync") ? -1 : ::fsync(fd); };
  platform::file_calls.rename = [](const char* from, const char* to) {
    return faulted("rename") ? -1 : ::rename(from, to);
  };
  platform::file_calls.ftruncate = [](int fd, off_t length) {
    return faulted("ftruncate") ? -1 : ::ftruncate(fd, length);
  };
  platform::file_calls.fchown = [](int fd, uid_t owner, gid_t group) {
    return faulted("fchown") ? -1 : ::fchown(fd, owner, group);
  };
}

TEST_F(Folder, WhereNoNewFileCanBeMadeTheFileIsRewrittenWhereItStands) {
  enum Expect { kRenamed, kInPlace, kCannotOpen, kIoError };
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    Expect expect;
    bool old_file = true;
  };
  const std::vector<Case> cases = {
      {"a folder the student may not write", {{"open temporary", EACCES}}, kInPlace},
      {"a read-only folder", {{"open temporary", EROFS}}, kInPlace},
      {"a full disk", {{"open temporary", ENOSPC}}, kInPlace},
      {"a full quota", {{"open temporary", EDQUOT}}, kInPlace},
      {"a disk that fills while the temporary file is written", {{"write", ENOSPC}}, kInPlace},
      {"a quota that fills while the temporary file is written", {{"write", EDQUOT}}, kInPlace},
      {"a disk found full at the flush", {{"fsync", ENOSPC}}, kInPlace},
      {"a sticky folder: another user's file cannot be replaced", {{"rename", EPERM}}, kInPlace},
      {"five names already taken", {{"open temporary", EEXIST, 0, 5}}, kRenamed},
      {"the folder cannot be opened after the rename", {{"open folder", EACCES}}, kRenamed},
      {"the folder cannot be flushed after the rename", {{"fsync", EIO, 1}}, kRenamed},
      {"a plain failure to create", {{"open temporary", EIO}}, kCannotOpen},
      {"a file the student may not write", {{"open file", EACCES}}, kCannotOpen},
      {"a full disk and no file to rewrite", {{"open temporary", ENOSPC}}, kCannotOpen, false},
      {"a full disk, then the rewrite fails",
       {{"open temporary", ENOSPC}, {"write", EIO}},
       kIoError},
      // The new record is written over the old one by then: the old one must come back.
      {"a full disk, then the file cannot be cut to the record's length",
       {{"open temporary", ENOSPC}, {"ftruncate", EIO}},
       kIoError},
      {"a full disk, then the rewritten file cannot be flushed",
       {{"open temporary", ENOSPC}, {"fsync", EIO}},
       kIoError},
      {"a plain write failure", {{"write", EIO}}, kIoError},
  };
  // A longer old record, so that the rewrite must also cut the file to the new length.
  const std::string old = kOld + "1234567890";
  install_faults();
  for (const Case& c : cases) {
    fs::remove(at("se_orq.dat"));
    if (c.old_file) folder.write("se_orq.dat", old);
    const ino_t before = inode_of(at("se_orq.dat"));
    faults = c.faults;
    const int code = platform::run_to_exit([] {
      save_new_record();
      platform::exit_program(0);
    });
    const std::string message = trimmed(screen.console.row_text(12));
    switch (c.expect) {
      case kRenamed:
      case kInPlace:
        EXPECT_EQ(code, 0) << c.what << ": " << message;
        EXPECT_EQ(folder.read("se_orq.dat"), kNew) << c.what;
        EXPECT_EQ(inode_of(at("se_orq.dat")) == before, c.expect == kInPlace) << c.what;
        break;
      case kCannotOpen:
      case kIoError:
        EXPECT_EQ(code, 99) << c.what;
        EXPECT_EQ(message, c.expect == kCannotOpen ? "ERROR : can't open file WRITE_SCORES"
                                                   : "ERROR : I/O error WRITE_SCORES")
            << c.what;
        if (c.old_file) {
          EXPECT_EQ(folder.read("se_orq.dat"), old) << c.what;
        }
        break;
    }
    EXPECT_EQ(entries(folder.path()), c.old_file || code == 0
                                          ? std::vector<std::string>{"se_orq.dat"}
                                          : std::vector<std::string>{})
        << c.what;
  }
}

// Every call of one save, in order: the temporary file written and flushed before it is renamed,
// and the folder flushed after the rename, so that the new record survives a power loss.
// Every call that the file layer makes, in order, named as the tests below expect them.
std::vector<std::string> calls;
void record_calls() {
  calls.clear();
  platform::file_calls.open = [](const char* path, int flags, mode_t mode) {
    const std::string name = path;
    calls.push_back((flags & O_DIRECTORY) != 0 ? "open folder"
                    : name.ends_with(".tmp")   ? "open temporary"
                                               : "open " + name);
    return ::open(path, flags, mode);
  };
  platform::file_calls.write = [](int fd, const void* data, size_t size) {
    calls.push_back("write");
    return ::write(fd, data, size);
  };
  platform::file_calls.fsync = [](int fd) {
    calls.push_back("fsync");
    return ::fsync(fd);
  };
  platform::file_calls.close = [](int fd) {
    calls.push_back("close");
    return ::close(fd);
  };
  platform::file_calls.rename = [](const char* from, const char* to) {
    calls.push_back(std::string("rename to ") + to);
    return ::rename(from, to);
  };
  platform::file_calls.fchmod = [](int fd, mode_t mode) {
    calls.push_back("fchmod");
    return ::fchmod(fd, mode);
  };
  platform::file_calls.fchown = [](int fd, uid_t owner, gid_t group) {
    calls.push_back("fchown");
    return ::fchown(fd, owner, group);
  };
  platform::file_calls.ftruncate = [](int fd, off_t length) {
    calls.push_back("ftruncate");
    return ::ftruncate(fd, length);
  };
  platform::file_calls.start_writeout = [](int fd) {
    calls.push_back("start write-out");
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  };
}

TEST_F(Folder, OneSaveIsFlushedRenamedAndItsFolderFlushed) {
  folder.write("se_orq.dat", kOld);
  record_calls();
  EXPECT_EQ(platform::replace_file(course::kScoreFileName, kNew), StoreResult::kStored);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "open se_orq.dat",  // may the student write it?
                       "open temporary", "fchown", "fchmod", "write", "fsync", "close",
                       "rename to se_orq.dat", "open folder", "fsync", "close",
                       "close",  // the old file
                   }));
  EXPECT_EQ(folder.read("se_orq.dat"), kNew);
}

// A set of files (a course build) is written whole, then flushed, then renamed, with one flush of
// the folder.
TEST_F(Folder, ASetOfFilesIsFlushedBeforeAnyRenameAndTheFolderOnce) {
  folder.write("b.dat", "old b");
  record_calls();
  EXPECT_EQ(platform::replace_files({{"a.dat", "new a"}, {"b.dat", "new b"}}),
            StoreResult::kStored);
  // clang-format off
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "open temporary", "fchmod", "write",            // a.dat
                       "open temporary", "fchown", "fchmod", "write",  // b.dat
                       "start write-out", "start write-out",           // both sent together
                       "fsync", "close", "fsync", "close",             // both on disk
                       "rename to a.dat", "rename to b.dat",
                       "open folder", "fsync", "close",
                   }));
  // clang-format on
  EXPECT_EQ(folder.read("a.dat"), "new a");
  EXPECT_EQ(folder.read("b.dat"), "new b");

  // A file that cannot be written leaves every file as it was, and no temporary file.
  install_faults();
  faults = {{"write", EIO, 1}};
  std::string failed;
  EXPECT_EQ(platform::replace_files({{"a.dat", "newer a"}, {"b.dat", "newer b"}}, &failed),
            StoreResult::kWriteFailed);
  EXPECT_EQ(failed, "b.dat");
  EXPECT_EQ(folder.read("a.dat"), "new a");
  EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a.dat", "b.dat"}));
}

// The new file's mode where its owner or group cannot be the old file's: a group that is not the
// old one gets no more than others had.
TEST_F(Folder, TheModeFollowsTheOwnerAndGroupThatCouldBeKept) {
  struct Case {
    const char* what;
    int failing_fchowns;
    mode_t expected;
  };
  const std::vector<Case> cases = {
      {"owner and group kept", 0, 0751},
      {"the group kept, not the owner", 1, 0751},
      {"neither kept", 2, 0711},
  };
  install_faults();
  for (const Case& c : cases) {
    folder.write("se_orq.dat", kOld);
    ::chmod(at("se_orq.dat").c_str(), 0751);
    faults = {{"fchown", EPERM, 0, c.failing_fchowns}};
    EXPECT_EQ(platform::replace_file(course::kScoreFileName, kNew), StoreResult::kStored) << c.what;
    EXPECT_EQ(fs::status(at("se_orq.dat")).permissions(), static_cast<fs::perms>(c.expected))
        << c.what;
  }
}

// The notice of a writer that finds the lock taken, as the student sees it.
void expect_in_use_notice(const platform::HeadlessConsole& console) {
  EXPECT_EQ(console.text(9, 9, 62), "\xC9" + std::string(60, '\xCD') + "\xBB")
      << console.screen_dump();
  EXPECT_EQ(console.text(11, 10, 60),
            " The score file is in use by another program of the course. ");
  EXPECT_EQ(console.attr_at(11, 12), 12);
  EXPECT_EQ(console.text(13, 10, 60),
            std::string(20, ' ') + "<SPACE BAR> CONTINUE" + std::string(20, ' '));
  EXPECT_EQ(trimmed(console.row_text(0)), "");  // the program's own screen is gone
}

TEST_F(Folder, ASecondWriterShowsTheNoticeAndWritesNothing) {
  test_support::write_test_course(folder);
  const std::string record =
      test_support::score_file("Pat Lee", 1800, 1, "12" + std::string(73, '0'));
  folder.write("se_orq.dat", record);
  OtherWriter first;
  ASSERT_EQ(first.result(), LockResult::kHeld);

  struct Case {
    const char* what;
    std::function<void()> program;
    const char* keys;  // keys that the notice ignores
  };
  const std::vector<Case> cases = {
      {"Test Mode", [] { testmode::orq_e_main(); }, "b\r\x1b"},
      {"Clear Score File", [] { clear::oe_set_main(); }, "yPat\r"},
      {"Tutorial Mode", [] { tutorial::orq_et_main(); }, "a\r"},
      {"Tutorial Mode", [] { tutorial::orq_et_main(); }, "a\r\x1b"},
  };
  for (const Case& c : cases) {
    platform::HeadlessConsole waiting;
    waiting.type(c.keys);
    EXPECT_THROW(c.program(), platform::ScriptExhausted) << c.what;
    expect_in_use_notice(waiting);

    platform::HeadlessConsole console;
    console.type(c.keys).type(" ");
    EXPECT_EQ(platform::run_to_exit(c.program), course::RESULT_EXIT) << c.what;
    EXPECT_EQ(folder.read("se_orq.dat"), record) << c.what;
  }

  // A reader takes no lock.
  ScoreRecord r;
  course::read_scores(r, ScoreReader::kMenu);
  EXPECT_EQ(r.mode_status, 1);

  // A writer that dies leaves no lock behind.
  first.end(true);
  platform::HeadlessConsole after;
  after.type(" c").key(platform::kKeyEsc);
  EXPECT_EQ(platform::run_to_exit([] { testmode::orq_e_main(); }), course::RESULT_EXIT);
  const std::string saved = folder.read("se_orq.dat");
  EXPECT_EQ(saved.substr(0, 8), "Pat Lee\n");
  EXPECT_EQ(saved.substr(saved.size() - 75, 4), "1230") << "the answer was saved";
}

// Each writer leaves the folder as it found it but for the score file, however it ends.
TEST_F(Folder, AWriterLeavesNoLockFileHoweverItEnds) {
  const auto test_course = [&](const std::string& answers) {
    return [&, answers] {
      test_support::write_test_course(folder);
      folder.write("se_orq.dat", test_support::score_file("Pat Lee", 2700, 1, answers));
    };
  };
  const auto tutorial_course = [&](const std::string& answers) {
    return [&, answers] {
      tutorial_course::write_course(
          [&](const std::string& name, const std::string& bytes) { folder.write(name, bytes); });
      folder.write("se_orq.dat", tutorial_course::score_file("Pat Lee", 5, answers));
    };
  };
  const std::string open = std::string(75, '0');
  const auto test_mode = [] { testmode::orq_e_main(); };
  const auto tutorial_mode = [] { tutorial::orq_et_main(); };
  const auto clear_score_file = [] { clear::oe_set_main(); };
  struct Case {
    const char* what;
    std::function<void()> write;
    std::function<void()> program;
    std::function<void(platform::HeadlessConsole&)> script;
    int code;
  };
  using platform::kKeyEsc;
  const std::vector<Case> cases = {
      {"Test Mode, Esc", test_course(open), test_mode, [](auto& c) { c.type(" c").key(kKeyEsc); },
       course::RESULT_EXIT},
      {"Test Mode, the last question answered",
       test_course(std::string(60, '3') + std::string(15, '0')), test_mode,
       [](auto& c) { c.type(" aj").key(kKeyEsc); }, course::RESULT_EXIT},
      {"Test Mode, a hang-up", test_course(open), test_mode,
       [](auto& c) { c.type(" c").stop(SIGHUP); }, 128 + SIGHUP},
      {"Test Mode, a fatal error once the lock is taken",
       [&] {
         test_course(open)();
         fs::remove(at("orq_e.hlp"));
       },
       test_mode, [](auto&) {}, 99},
      {"Tutorial Mode, Esc", tutorial_course(open), tutorial_mode,
       [](auto& c) { c.type(" b").key(kKeyEsc); }, course::RESULT_EXIT},
      {"Tutorial Mode, the course completed",
       tutorial_course(std::string(62, '1') + std::string(13, '0')), tutorial_mode,
       [](auto& c) { c.type(" d ").key(kKeyEsc); }, course::RESULT_EXIT},
      {"Clear Score File, No", [&] { folder.write("se_orq.dat", kOld); }, clear_score_file,
       [](auto& c) { c.type("n"); }, course::RESULT_EXIT},
      {"Clear Score File, a new name", [&] { folder.write("se_orq.dat", kOld); }, clear_score_file,
       [](auto& c) { c.type("yAnn\r"); }, course::RESULT_EXIT},
  };
  for (const Case& c : cases) {
    for (const auto& e : entries(folder.path())) fs::remove(at(e));
    c.write();
    const std::vector<std::string> before = entries(folder.path());
    platform::HeadlessConsole console;
    c.script(console);
    EXPECT_EQ(platform::run_to_exit(c.program), c.code) << c.what;
    EXPECT_EQ(entries(folder.path()), before) << c.what;
  }
}

// The holder removes the lock file only while the name still leads to the file it holds, and
// only in the process that took it: a forked child that drops the descriptor removes nothing.
TEST_F(Folder, TheLockFileGoesWithTheProcessThatTookItOnly) {
  folder.write("se_orq.dat", kOld);
  ASSERT_EQ(platform::lock_beside("se_orq.dat"), LockResult::kHeld);
  const pid_t child = ::fork();
  if (child == 0) {
    platform::unlock_beside();
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(fs::exists(at("se_orq.dat.lock")));
  OtherWriter busy;
  EXPECT_EQ(busy.result(), LockResult::kBusy) << "the child let the parent's lock go";
  busy.end(true);

  // A lock file put in its place meanwhile is not the holder's to remove.
  fs::rename(at("se_orq.dat.lock"), at("held"));
  folder.write("se_orq.dat.lock", "another");
  platform::unlock_beside();
  EXPECT_EQ(entries(folder.path()),
            (std::vector<std::string>{"held", "se_orq.dat", "se_orq.dat.lock"}));
}

// Between a writer's open and its flock, the holder lets go and removes its lock file (and perhaps
// the next writer makes its own): once locked, the writer finds that the name no longer leads to
// the file it holds, and starts again.
TEST_F(Folder, ALockFileRemovedBeforeItIsLockedIsTakenAgain) {
  folder.write("se_orq.dat", kOld);
  static int flocks;
  static int removals;  // how many flocks find the lock file removed just before them
  static bool another_writer;
  static std::unique_ptr<OtherWriter> other;
  struct Case {
    const char* what;
    int removals;
    bool another_writer;
    LockResult result;
    int flocks;
  };
  const std::vector<Case> cases = {
      {"removed by its holder", 1, false, LockResult::kHeld, 2},
      {"removed, and the next writer holds its own", 1, true, LockResult::kBusy, 2},
      {"removed every time", 100, false, LockResult::kNoLock, 8},
  };
  for (const Case& c : cases) {
    platform::file_calls.flock = [](int fd, int operation) {
      if (flocks++ < removals) {
        ::unlink("se_orq.dat.lock");
        if (another_writer) other = std::make_unique<OtherWriter>();
      }
      return ::flock(fd, operation);
    };
    flocks = 0;
    removals = c.removals;
    another_writer = c.another_writer;
    std::string why;
    EXPECT_EQ(platform::lock_beside("se_orq.dat", &why), c.result) << c.what;
    EXPECT_EQ(flocks, c.flocks) << c.what;
    if (c.result == LockResult::kNoLock) {
      EXPECT_EQ(why, "se_orq.dat.lock keeps changing");
    }
    if (c.result == LockResult::kHeld) {
      // The lock held is the one at the name: the next writer is kept out.
      platform::reset_file_calls();
      OtherWriter next;
      EXPECT_EQ(next.result(), LockResult::kBusy) << c.what;
    }
    if (other) {
      EXPECT_EQ(other->result(), LockResult::kHeld) << c.what;
    }
    other.reset();
    platform::unlock_beside();
    fs::remove(at("se_orq.dat.lock"));
  }
}

TEST_F(Folder, TheLockHolderRemovesOnlyItsOwnStaleTemporaryFiles) {
  folder.write("se_orq.dat", kOld);
  folder.write("victim", "keep");
  enum Kind { kOwnFile, kOthersFile, kLink, kSubfolder };
  struct Case {
    const char* name;
    Kind kind;
    int age;  // seconds since it was last written
    bool removed;
  };
  const std::vector<Case> cases = {
      {"se_orq.dat.Ab3xY9.tmp", kOwnFile, 120, true},
      {"se_orq.dat.Zz0000.tmp", kOwnFile, 3600 * 24, true},
      {"se_orq.dat.Ab3xY8.tmp", kOwnFile, 5, false},  // a save may be under way
      {"se_orq.dat.tmp", kOwnFile, 120, false},       // not the pattern: five, seven, a dash, ...
      {"se_orq.dat.Ab3xY.tmp", kOwnFile, 120, false},
      {"se_orq.dat.Ab3xY90.tmp", kOwnFile, 120, false},
      {"se_orq.dat.Ab-xY9.tmp", kOwnFile, 120, false},
      {"se_orq.dat.Ab3xY9.tmpx", kOwnFile, 120, false},
      {"other.dat.Ab3xY9.tmp", kOwnFile, 120, false},
      {"se_orq.dat.Ab3xY7.tmp", kLink, 120, false},
      {"se_orq.dat.Ab3xY6.tmp", kSubfolder, 120, false},
      {"se_orq.dat.Ab3xY5.tmp", kOthersFile, 120, !as_root()},  // root's tests can plant one
  };
  const auto plant_all = [&] {
    for (const Case& c : cases) {
      const fs::path p = at(c.name);
      fs::remove_all(p);
      if (c.kind == kLink) fs::create_symlink("victim", p);
      if (c.kind == kSubfolder) fs::create_directory(p);
      if (c.kind == kOwnFile || c.kind == kOthersFile) folder.write(c.name, "stale");
      if (c.kind == kOthersFile && as_root()) {
        ASSERT_EQ(::chown(p.c_str(), 1, 1), 0);
      }
      const timespec then = {::time(nullptr) - c.age, 0};
      const timespec times[2] = {then, then};
      ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }
    const timespec then = {::time(nullptr) - 3600, 0};
    const timespec times[2] = {then, then};
    ::utimensat(AT_FDCWD, "victim", times, 0);
  };

  // A writer that cannot take the lock leaves everything: the holder may be saving.
  OtherWriter first;
  ASSERT_EQ(first.result(), LockResult::kHeld);
  plant_all();
  const std::vector<std::string> all = entries(folder.path());
  EXPECT_EQ(platform::lock_beside("se_orq.dat"), LockResult::kBusy);
  EXPECT_EQ(entries(folder.path()), all);
  first.end(true);

  plant_all();
  EXPECT_EQ(platform::lock_beside("se_orq.dat"), LockResult::kHeld);
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(at(c.name))), !c.removed) << c.name;
  EXPECT_EQ(folder.read("victim"), "keep");
  EXPECT_EQ(folder.read("se_orq.dat"), kOld);
  EXPECT_TRUE(fs::exists(at("se_orq.dat.lock")));
}

TEST_F(Folder, AnEntryInTheLockFilesPlaceIsReplacedWhereTheFolderAllowsIt) {
  folder.write("se_orq.dat", kOld);
  folder.write("victim", "keep");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
  };
  using course_test::Planted;
  const auto planted = [](Planted what) {
    return [what](const fs::path& p) { course_test::plant(p, what); };
  };
  const std::vector<Case> cases = {
      {"a folder", planted(Planted::kFolder)},
      {"a FIFO", planted(Planted::kFifo)},
      {"a link to a device", planted(Planted::kDevice)},
      {"a link to a file", [](const fs::path& p) { fs::create_symlink("victim", p); }},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink("nothing", p); }},
      {"a file others may open",
       [](const fs::path& p) {
         std::ofstream(p) << "";
         ::chmod(p.c_str(), 0644);
       }},
      {"a file of mode 000",
       [](const fs::path& p) {
         std::ofstream(p) << "";
         ::chmod(p.c_str(), 0);
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(at("se_orq.dat.lock"));
    c.plant(at("se_orq.dat.lock"));
    EXPECT_EQ(platform::lock_beside("se_orq.dat"), LockResult::kHeld) << c.what;
    struct stat st {};
    ASSERT_EQ(::lstat(at("se_orq.dat.lock").c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
    EXPECT_EQ(st.st_uid, ::geteuid()) << c.what;
    platform::unlock_beside();
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("se_orq.dat.lock")))) << c.what;
    EXPECT_EQ(folder.read("victim"), "keep") << c.what;
    EXPECT_FALSE(fs::exists(at("nothing"))) << c.what;
  }

  // A lock file made under a umask that takes everything is still the user's to open.
  fs::remove(at("se_orq.dat.lock"));
  const mode_t mask = ::umask(0777);
  EXPECT_EQ(platform::lock_beside("se_orq.dat"), LockResult::kHeld);
  ::umask(mask);
  EXPECT_EQ(fs::status(at("se_orq.dat.lock")).permissions(), static_cast<fs::perms>(0600));
  platform::unlock_beside();

  // What cannot be removed stops the writer with a notice that names it, and nothing is written.
  fs::remove(at("se_orq.dat.lock"));
  fs::create_directory(at("se_orq.dat.lock"));
  folder.write("se_orq.dat.lock/inside", "");
  {
    platform::HeadlessConsole waiting;
    EXPECT_THROW(course::take_score_lock(), platform::ScriptExhausted);
    const std::vector<std::string> expected = {
        "The score file's lock cannot be taken. In its place:",
        "se_orq.dat.lock",
        "a folder that belongs to " + user_name(::geteuid()) + ",",
        "and it cannot be removed: Directory not empty",
        "<SPACE BAR> CONTINUE",
    };
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(trimmed(waiting.text(10 + row, 10, 60)).substr(row < 4 ? 1 : 20),
                expected[static_cast<std::size_t>(row)])
          << waiting.screen_dump();
  }
  platform::HeadlessConsole console;
  console.type(" ");
  EXPECT_EQ(platform::run_to_exit([] {
              course::take_score_lock();
              save_new_record();
            }),
            course::RESULT_EXIT);
  EXPECT_EQ(folder.read("se_orq.dat"), kOld);
}

}  // namespace

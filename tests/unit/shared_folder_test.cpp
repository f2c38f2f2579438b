// A class folder that another user may write too: a classmate plants links where the score file
// is, holds the writers' lock or plants entries where the lock file goes. Two plain users play the
// student and the classmate, so these tests run only as root (they are skipped otherwise).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "course/results.h"
#include "course/score_file.h"
#include "course/score_lock.h"
#include "platform/file_lock.h"
#include "platform/headless_console.h"
#include "support.h"
#include "winlib/window.h"

namespace {

namespace fs = std::filesystem;
using test_support::trimmed;

constexpr uid_t kStudent = 65534;  // nobody
constexpr uid_t kMate = 1;         // daemon: any plain user who is not the student

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string user_name(uid_t uid) {
  const passwd* entry = ::getpwuid(uid);
  return entry != nullptr ? entry->pw_name : "user " + std::to_string(uid);
}

bool become(uid_t uid) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}

struct Outcome {
  int code = -1;                  // the exit code; 0 when the call returned
  std::vector<std::string> rows;  // the screen at the end, 25 rows of 80 characters
};

// Runs the call in a child process as the user, in the folder, on a headless console of its own
// with these keys.
Outcome run_as(uid_t uid, const fs::path& folder, const std::function<void()>& call,
               const char* keys = "") {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    platform::unlock_beside();  // the parent's lock is not this user's
    if (!become(uid) || ::chdir(folder.c_str()) != 0) ::_exit(120);
    int code = 125;
    std::string screen;
    platform::HeadlessConsole console;
    console.type(keys);
    try {
      winlib::reset_library();
      winlib::start_screen();
      code = platform::run_to_exit([&] {
        call();
        platform::exit_program(0);
      });
    } catch (const platform::ScriptExhausted&) {
      code = 124;  // waiting for a key: the screen shows what the user sees then
    } catch (...) {
    }
    for (int row = 0; row < 25; ++row) screen += console.row_text(row) + "\n";
    if (::write(fds[1], screen.data(), screen.size()) < 0) code = 126;
    ::_exit(code & 0xFF);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome out;
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    out.rows.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

std::string row(const Outcome& out, std::size_t n) {
  return n < out.rows.size() ? trimmed(out.rows[n]) : "";
}

// The line that the fatal error prints after its 23 lines: the last row that is not one of them.
std::string reason(const Outcome& out) {
  std::string last;
  for (std::size_t n = 0; n < out.rows.size(); ++n)
    if (!row(out, n).empty() && !row(out, n).starts_with("ERROR : ")) last = row(out, n);
  return last;
}

// A line of the notice window's interior.
std::string notice_line(const Outcome& out, int line) {
  const std::size_t n = static_cast<std::size_t>(10 + line);
  return n < out.rows.size() ? trimmed(out.rows[n].substr(11, 58)) : "";
}

std::string record(const char* name, int answer) {
  course::ScoreRecord r = course::cleared_record(name);
  r.answers.fill(static_cast<std::int16_t>(answer));
  return course::format_scores(r, course::ScoreWriter::kTestMode);
}
const std::string kOld = record("Old Student", 0);
const std::string kNew = record("New Student", 3);

// One answer saved by Test Mode, as far as the file layer sees it: the lock, then the save.
void answer_and_save() {
  course::take_score_lock();
  course::ScoreRecord r = course::cleared_record("New Student");
  r.answers.fill(3);
  course::store_scores(r, course::ScoreWriter::kTestMode);
}

// As answer_and_save, but ends with 3 unless the lock file, while held, is a regular file of the
// user's that nobody else may open.
void answer_and_save_in_own_lock() {
  course::take_score_lock();
  struct stat st {};
  if (::lstat("se_orq.dat.lock", &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0777) != 0600)
    platform::exit_program(3);
  answer_and_save();
}

// The menu's read of the score file.
void read_as_menu() {
  course::ScoreRecord r;
  course::read_scores(r, course::ScoreReader::kMenu);
}

// Clear Score File's save: no lock taken first, so the save itself must refuse.
void clear_and_save() {
  course::store_scores(course::cleared_record("New Student"), course::ScoreWriter::kClear);
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct SharedFolder : ::testing::Test {
  test_support::ScratchFolder scratch;
  fs::path home = scratch.path() / "home";     // the student's own, closed to others
  fs::path shared = scratch.path() / "class";  // the class folder, open to both
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "two users are needed, and only root can be both";
    ::chmod(scratch.path().c_str(), 0755);
    fs::create_directory(home);
    fs::create_directory(shared);
    ASSERT_EQ(::chown(home.c_str(), kStudent, kStudent), 0);
    ::chmod(home.c_str(), 0700);
    put(home / "thesis.txt", "my thesis", kStudent);
  }
  void open_shared(mode_t mode) {
    ::chmod(shared.c_str(), mode);
    for (const std::string& e : entries(shared)) fs::remove_all(shared / e);
    put(shared / "se_orq.dat", kOld, kStudent);
  }
  static void put(const fs::path& path, const std::string& bytes, uid_t owner, mode_t mode = 0600) {
    write_file(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ::chmod(path.c_str(), mode);
  }
  static void link(const fs::path& target, const fs::path& path, uid_t owner) {
    fs::create_symlink(target, path);
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0);
  }
  std::string read(const fs::path& path) const { return read_file(path); }
};

TEST_F(SharedFolder, AClassmatesLinkIsNeverWrittenThrough) {
  const std::string mate = user_name(kMate);
  struct Case {
    const char* what;
    std::function<void(SharedFolder&)> plant;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"a link to the student's file",
       [](SharedFolder& f) {
         fs::remove(f.shared / "se_orq.dat");
         link(f.home / "thesis.txt", f.shared / "se_orq.dat", kMate);
       },
       "se_orq.dat is a link that belongs to " + mate + ": it is not followed"},
      {"a link to a file the student does not have yet",
       [](SharedFolder& f) {
         fs::remove(f.shared / "se_orq.dat");
         link(f.home / ".profile", f.shared / "se_orq.dat", kMate);
       },
       "se_orq.dat is a link that belongs to " + mate + ": it is not followed"},
      {"the classmate's link behind the student's own",
       [](SharedFolder& f) {
         fs::remove(f.shared / "se_orq.dat");
         link("mine", f.shared / "se_orq.dat", kStudent);
         link(f.home / "thesis.txt", f.shared / "mine", kMate);
       },
       "mine is a link that belongs to " + mate + ": it is not followed"},
  };
  for (const mode_t mode : {01777, 0777}) {
    for (const Case& c : cases) {
      open_shared(static_cast<mode_t>(mode));
      c.plant(*this);
      const std::vector<std::string> before = entries(shared);
      for (void (*call)() : {answer_and_save, clear_and_save}) {
        const Outcome out = run_as(kStudent, shared, call);
        EXPECT_EQ(out.code, 99) << c.what;
        EXPECT_EQ(row(out, 12), "ERROR : can't open file WRITE_SCORES") << c.what;
        EXPECT_EQ(reason(out), c.why) << c.what;
      }
      // Nor read as the student's work, which would show the classmate's text on the menu.
      const Outcome read_out = run_as(kStudent, shared, read_as_menu);
      EXPECT_EQ(read_out.code, 99) << c.what;
      EXPECT_EQ(row(read_out, 12), "ERROR : can't open file READ_SCORES") << c.what;
      EXPECT_EQ(reason(read_out), c.why) << c.what;
      EXPECT_EQ(read(home / "thesis.txt"), "my thesis") << c.what;
      EXPECT_EQ(entries(home), std::vector<std::string>{"thesis.txt"}) << c.what;
      EXPECT_EQ(entries(shared), before) << c.what;
    }
  }
}

// What the classmate may put where the lock file goes, in a folder whose sticky bit keeps each
// user's entries their own, and in one without it, where the student may remove them.
TEST_F(SharedFolder, TheLockIsTheStudentsAlone) {
  const std::string mate = user_name(kMate);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    std::string kind;  // as the notice names it
  };
  const std::vector<Case> cases = {
      {"a link to the student's file",
       [&](const fs::path& p) { link(home / "thesis.txt", p, kMate); }, "a link"},
      {"a FIFO",
       [](const fs::path& p) {
         ::mkfifo(p.c_str(), 0666);
         ASSERT_EQ(::chown(p.c_str(), kMate, kMate), 0);
       },
       "a FIFO"},
      {"a folder",
       [](const fs::path& p) {
         fs::create_directory(p);
         ASSERT_EQ(::chown(p.c_str(), kMate, kMate), 0);
       },
       "a folder"},
      {"a file of mode 000", [](const fs::path& p) { put(p, "", kMate, 0); }, "a file"},
      {"a file anyone may open", [](const fs::path& p) { put(p, "", kMate, 0666); }, "a file"},
  };
  for (const Case& c : cases) {
    for (const bool sticky : {true, false}) {
      open_shared(sticky ? 01777 : 0777);
      c.plant(shared / "se_orq.dat.lock");
      const Outcome out = run_as(kStudent, shared, answer_and_save_in_own_lock, " ");
      if (sticky) {
        // The notice names the entry and whose it is; the program ends as Esc would end it.
        EXPECT_EQ(out.code, course::RESULT_EXIT & 0xFF) << c.what;
        EXPECT_EQ(read(shared / "se_orq.dat"), kOld) << c.what;
        const Outcome waiting = run_as(kStudent, shared, answer_and_save);
        EXPECT_EQ(notice_line(waiting, 0), "The score file's lock cannot be taken. In its place:")
            << c.what;
        EXPECT_EQ(notice_line(waiting, 1), "se_orq.dat.lock") << c.what;
        EXPECT_EQ(notice_line(waiting, 2), c.kind + " that belongs to " + mate + ",") << c.what;
        EXPECT_EQ(notice_line(waiting, 3), "and it cannot be removed: Operation not permitted")
            << c.what;
      } else {
        EXPECT_EQ(out.code, 0) << c.what << "\n" << reason(out);
        EXPECT_EQ(read(shared / "se_orq.dat"), kNew) << c.what;
        // The lock file that replaced the entry goes with the program.
        EXPECT_EQ(entries(shared), std::vector<std::string>{"se_orq.dat"}) << c.what;
      }
      EXPECT_EQ(read(home / "thesis.txt"), "my thesis") << c.what;
    }
  }
}

TEST_F(SharedFolder, AClassmateCannotHoldTheLock) {
  open_shared(01777);
  // A lock file that others may open (as one made under an older rule was), held by the classmate.
  put(shared / "se_orq.dat.lock", "", kStudent, 0644);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(done[1]);
    char c = 'n';
    const int fd = become(kMate) ? ::open((shared / "se_orq.dat.lock").c_str(), O_RDONLY) : -1;
    if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0) c = 'y';
    if (::write(ready[1], &c, 1) != 1 || ::read(done[0], &c, 1) < 0) ::_exit(1);
    ::_exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y') << "the classmate could not take the old lock";

  const Outcome out = run_as(kStudent, shared, answer_and_save);
  EXPECT_EQ(out.code, 0) << reason(out);
  EXPECT_EQ(read(shared / "se_orq.dat"), kNew);
  ::close(done[1]);
  ::waitpid(holder, nullptr, 0);

  // While a program of the student's holds it, the next one says so and writes nothing.
  const pid_t first = ::fork();
  if (first == 0) {
    if (!become(kStudent) || ::chdir(shared.c_str()) != 0 ||
        platform::lock_beside("se_orq.dat") != platform::LockResult::kHeld)
      ::_exit(1);
    char c = 'y';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  // The new lock file is the student's alone: the classmate cannot even open it.
  const Outcome mate = run_as(kMate, shared, [] {
    const int fd = ::open("se_orq.dat.lock", O_RDONLY);
    platform::exit_program(fd < 0 && errno == EACCES ? 0 : 1);
  });
  EXPECT_EQ(mate.code, 0);
  put(shared / "se_orq.dat", kOld, kStudent);
  const Outcome second = run_as(kStudent, shared, answer_and_save, " ");
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  EXPECT_EQ(second.code, course::RESULT_EXIT & 0xFF);
  EXPECT_EQ(read(shared / "se_orq.dat"), kOld);
  for (const int fd : {ready[0], ready[1], done[0]}) ::close(fd);
}

}  // namespace

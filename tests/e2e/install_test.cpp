// The installed course: `cmake --install` into a scratch DESTDIR, then the installed launcher as a
// student starts it, in a real terminal emulator: a fresh student folder, a second start that keeps
// the score file and refreshes the course files, the choice of the student's folder, and the
// launcher's own options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/vterm_harness.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One install for every test of this file, made on first use and removed when the tests end.
const fs::path& installed_root() {
  static const e2e::ScratchFolder dest;
  static const bool installed = [] {
    const std::string command = "DESTDIR='" + dest.path().string() +
                                "' '" ORQ_CMAKE "' --install '" ORQ_BINARY_DIR
                                "' --prefix /usr >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return true;
  }();
  static_cast<void>(installed);
  return dest.path();
}

fs::path launcher() { return installed_root() / "usr/bin/orq-english"; }
fs::path installed_course() { return installed_root() / "usr/share/orq-english/course"; }

// The student's environment: a home of their own and none of the folder settings.
e2e::Launch student_launch(const fs::path& home, std::vector<std::string> args = {}) {
  return {.program = launcher().string(),
          .args = std::move(args),
          .env = {"HOME=" + home.string(), "NO_COLOR=1"},
          .unset = {"ORQ_STUDENT_DIR", "XDG_DATA_HOME"}};
}

void to_menu(e2e::Terminal& t) {
  ASSERT_TRUE(t.wait_for_text("<SPACE BAR> START", std::chrono::milliseconds(10000)))
      << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(0, 25, " ORQ ENGLISH MENU : TEST #1 ")) << t.screen_dump();
}

TEST(Install, LaysTheFilesOutUnderThePrefix) {
  for (const char* path :
       {"usr/bin/orq-english", "usr/bin/orq_course", "usr/lib/orq-english/orq_menu",
        "usr/lib/orq-english/orq_e", "usr/lib/orq-english/oe_set", "usr/lib/orq-english/intro",
        "usr/share/orq-english/course/se_orq.dat", "usr/share/orq-english/course/menu1.hlp",
        "usr/share/orq-english/course/orqv05.dat", "usr/share/doc/orq-english/FORMAT.md",
        "usr/share/man/man1/orq-english.1.gz", "usr/share/man/man1/orq_course.1.gz"})
    EXPECT_TRUE(fs::is_regular_file(installed_root() / path)) << path;
  // Nothing of the tests is installed.
  for (const auto& entry : fs::recursive_directory_iterator(installed_root()))
    EXPECT_EQ(entry.path().filename().string().find("test"), std::string::npos) << entry.path();
}

TEST(Install, AFreshStudentThenASecondStartKeepsTheScoreFile) {
  e2e::ScratchFolder home;
  const fs::path student = home.path() / ".local/share/orq_english";
  {
    e2e::Terminal t(student_launch(home.path()));
    to_menu(t);
    t.send("f");
    ASSERT_TRUE(t.wait_for_text("Clear score file : No[X]  or  Yes[ ]")) << t.screen_dump();
    t.send("y");
    ASSERT_TRUE(t.wait_for_text("Enter Student Name: ")) << t.screen_dump();
    t.send("Kim Ode\r");
    ASSERT_TRUE(t.wait_for_text_at(4, 10, "Kim Ode")) << t.screen_dump();
    t.send(e2e::keys::kEsc);
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(read_file(student / "se_orq.dat").substr(0, 8), "Kim Ode\n");
  EXPECT_EQ(read_file(student / "orqv01.dat"), read_file(installed_course() / "orqv01.dat"));

  // A course file from an older course is brought up to date; the score file stays.
  std::ofstream(student / "menu1.hlp", std::ios::trunc) << "an older course\n";
  {
    e2e::Terminal t(student_launch(home.path()));
    to_menu(t);
    t.settle();
    EXPECT_EQ(t.text(4, 10, 7), "Kim Ode") << t.screen_dump();
    t.send(e2e::keys::kEsc);
    EXPECT_EQ(t.wait_exit(), 0);
  }
  EXPECT_EQ(read_file(student / "menu1.hlp"), read_file(installed_course() / "menu1.hlp"));
  EXPECT_EQ(read_file(student / "se_orq.dat").substr(0, 8), "Kim Ode\n");
}

TEST(Launcher, ChoosesTheStudentsFolder) {
  // Without a terminal the menu stops at once (99), after the launcher has filled the folder.
  e2e::ScratchFolder home;
  const fs::path h = home.path();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
    fs::path folder;
  };
  const std::vector<Case> cases = {
      {"default", {}, {}, h / ".local/share/orq_english"},
      {"XDG_DATA_HOME", {}, {"XDG_DATA_HOME=" + (h / "data").string()}, h / "data/orq_english"},
      {"relative XDG_DATA_HOME is ignored",
       {},
       {"XDG_DATA_HOME=rel"},
       h / ".local/share/orq_english"},
      {"ORQ_STUDENT_DIR",
       {},
       {"ORQ_STUDENT_DIR=" + (h / "s1").string(), "XDG_DATA_HOME=" + (h / "data").string()},
       h / "s1"},
      {"--student",
       {"--student", (h / "s2").string()},
       {"ORQ_STUDENT_DIR=" + (h / "s1").string()},
       h / "s2"},
      {"--student=", {"--student=" + (h / "s3").string()}, {}, h / "s3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(h);
    fs::create_directories(h);
    e2e::Launch launch = student_launch(h, c.args);
    for (const std::string& e : c.env) launch.env.push_back(e);
    const e2e::PipeRun run = e2e::run_without_terminal(launch);
    EXPECT_EQ(run.status, 99) << run.err;
    EXPECT_TRUE(fs::is_regular_file(c.folder / "se_orq.dat")) << c.folder;
    EXPECT_TRUE(fs::is_regular_file(c.folder / "orqv03.p1")) << c.folder;
  }
}

TEST(Launcher, AnotherCourseFolderAndTheOptions) {
  e2e::ScratchFolder home;
  e2e::ScratchFolder course;
  fs::copy(installed_course(), course.path(), fs::copy_options::recursive);
  // A course the course tool passes: the launcher checks it before it copies anything.
  course.write("menu1.hlp",
               read_file(installed_course() / "menu1.hlp") + "Another course's help\n");
  const fs::path student = home.path() / "s";
  const e2e::PipeRun run = e2e::run_without_terminal(student_launch(
      home.path(), {"--course", course.path().string(), "--student", student.string()}));
  EXPECT_EQ(run.status, 99);
  EXPECT_EQ(read_file(student / "menu1.hlp"), course.read("menu1.hlp"));

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // found in standard error
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "orq-english " ORQ_VERSION "\n", ""},
      {{"--help"}, 0, "usage: orq-english [--student DIR | --class DIR] [--course DIR]\n", ""},
      {{"--class", "c", "--student", "s"}, 2, "", "--student and --class both name the folder"},
      {{"--bogus"}, 2, "", "orq-english: unknown argument --bogus\nusage: orq-english"},
      {{"--student"}, 2, "", "orq-english: --student needs a folder\n"},
      {{"--course", home.path().string()}, 1, "", "is not a course folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const e2e::PipeRun r = e2e::run_without_terminal(student_launch(home.path(), c.args));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 80u) << "wider than a terminal: " << line;
  }
}

}  // namespace

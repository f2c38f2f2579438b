// The programs beside their floors, each pair measured in the same run on the same pseudo-terminal
// (80 x 25, xterm-256color): the bytes of the screens a student meets first (Test Mode's
// introduction, its first question, Esc back to the menu) beside the bare ncurses client drawing
// the same screens; a burst of keys typed ahead on disk beside the same on tmpfs; Score & Analysis
// starting beside Explanation Mode on the same score file; a lone Esc; and the course build beside
// cp copying the built course. Prints one table; it decides nothing, and every wait has a timeout.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "bench/screen_pattern.h"
#include "tests/e2e/vterm_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;
using bench::ms_between;
using bench::row;
using std::chrono::milliseconds;

constexpr int kBurstKeys = 20;
constexpr int kBurstRuns = 7;
constexpr int kBuildRuns = 11;
constexpr int kEscRuns = 21;
const milliseconds kQuiet(100);
// The logo stays five to six seconds before the menu's title screen.
const milliseconds kPastLogo(12000);

// A folder of its own under `parent`, removed with what it holds.
struct Folder {
  fs::path path;
  explicit Folder(const fs::path& parent) {
    static int serial = 0;
    path = parent / ("orq_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
};

void copy_course(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(from))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// Bytes the program writes for one key, once its output has settled.
double bytes_of(e2e::Terminal& t, std::string_view key, const std::function<bool()>& done) {
  t.settle(kQuiet);
  const std::size_t before = t.output().size();
  t.send(key);
  if (!t.wait_until(done)) return -1;
  t.settle(kQuiet);
  return static_cast<double>(t.output().size() - before);
}

struct Road {
  double first_screen = -1, to_question = -1, to_menu = -1;
};

bool test_mode_introduction(const e2e::Terminal& t) {
  return t.text(0, 25, 27) == " ORQ ENGLISH - [Test Mode] " && t.text(24, 0, 6) != "      ";
}
bool first_question(const e2e::Terminal& t) { return t.text(10, 3, 12) == "QUESTION:  1"; }
bool menu_shown(const e2e::Terminal& t) {
  return t.text(0, 25, 12) == " ORQ ENGLISH" && t.row_text(0).find("MENU") != std::string::npos;
}

// Test Mode alone: its introduction as the first screen, then Space to question 1; the menu: Test
// Mode started from it, and Esc at question 1 back to it. Each screen is recorded for the clients.
Road programs_road(const fs::path& course, std::vector<bench::RecordedCell>& screens) {
  Road road;
  {
    Folder folder(fs::temp_directory_path());
    copy_course(course, folder.path);
    e2e::Terminal t({.program = e2e::program("orq_e"), .folder = folder.path.string()});
    if (!t.wait_until([&] { return test_mode_introduction(t); })) return road;
    t.settle(kQuiet);
    road.first_screen = static_cast<double>(t.output().size());
    bench::record_screen(t, screens);
    road.to_question = bytes_of(t, e2e::keys::kSpace, [&] { return first_question(t); });
    bench::record_screen(t, screens);
  }
  Folder folder(fs::temp_directory_path());
  copy_course(course, folder.path);
  e2e::Terminal t({.program = e2e::program("orq_menu"), .folder = folder.path.string()});
  auto failed = [&](const char* step) {
    std::fprintf(stderr, "(the menu's road stopped %s)\n%s", step, t.screen_dump().c_str());
    return road;
  };
  if (!t.wait_for_text("<SPACE BAR> START", kPastLogo)) return failed("before the title screen");
  t.send(e2e::keys::kSpace);
  if (!t.wait_until([&] { return menu_shown(t); })) return failed("before the menu");
  t.send("b");
  if (!t.wait_until([&] { return test_mode_introduction(t); })) return failed("before Test Mode");
  t.settle(kQuiet);
  t.send(e2e::keys::kSpace);
  if (!t.wait_until([&] { return first_question(t); })) return failed("before question 1");
  road.to_menu = bytes_of(t, e2e::keys::kEsc, [&] { return menu_shown(t); });
  if (road.to_menu < 0) return failed("before the menu came back");
  bench::record_screen(t, screens);
  return road;
}

// A client drawing the recorded screens: the first as its first screen, then the next two.
Road client_road(const std::string& program, const std::string& screens_file) {
  Road road;
  e2e::Launch launch{.program = program};
  launch.env = {"BENCH_SCREENS=" + screens_file, "BENCH_START_RECORDED=1"};
  e2e::Terminal t(launch);
  if (!t.wait_until([&] { return test_mode_introduction(t); })) return road;
  t.settle(kQuiet);
  road.first_screen = static_cast<double>(t.output().size());
  road.to_question = bytes_of(t, "n", [&] { return first_question(t); });
  road.to_menu = bytes_of(t, "n", [&] { return menu_shown(t); });
  t.send("q");
  t.wait_exit();
  return road;
}

// A lone Esc, from its byte to the key the console gives the program (the key echo shows it):
// median of kEscRuns, each after the screen has settled. Waiting for a byte that never follows
// would take the escape delay, a second by a curses program's default.
double lone_esc_ms() {
  e2e::Terminal t({.program = e2e::program("e2e_key_echo")});
  std::vector<double> times;
  for (int i = 1; i <= kEscRuns; ++i) {
    t.settle(kQuiet);
    const Clock::time_point sent = Clock::now();
    t.send(e2e::keys::kEsc);
    if (!t.wait_for_text_at(0, 0, "key 011B #" + std::to_string(i))) return -1;
    times.push_back(ms_between(sent, Clock::now()));
  }
  t.send("Q");
  t.wait_exit();
  return median(times);
}

// The answers line of the score file: how many questions have an answer or a skip.
int answers_saved(const fs::path& folder) {
  std::ifstream in(folder / "se_orq.dat");
  std::string line;
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  return static_cast<int>(line.size()) -
         static_cast<int>(std::count(line.begin(), line.end(), '0'));
}

struct Burst {
  double screen_ms = -1;  // the keys sent -> question 21 on the screen
  double saved_ms = -1;   // the keys sent -> the 20 answers in the score file
};

// Twenty skips (Enter) typed in one burst at question 1 of Test Mode, in a course under `parent`.
Burst burst_in(const fs::path& parent, const fs::path& course) {
  std::vector<double> screen, saved;
  for (int run = 0; run < kBurstRuns; ++run) {
    Folder folder(parent);
    copy_course(course, folder.path);
    e2e::Terminal t({.program = e2e::program("orq_e"), .folder = folder.path.string()});
    if (!t.wait_until([&] { return test_mode_introduction(t); })) return {};
    t.send(e2e::keys::kSpace);
    if (!t.wait_until([&] { return first_question(t); })) return {};
    t.settle(kQuiet);
    const int before = answers_saved(folder.path);
    std::string keys;
    for (int k = 0; k < kBurstKeys; ++k) keys += e2e::keys::kEnter;
    const auto sent = Clock::now();
    t.send(keys);
    // Polled each millisecond that the program writes nothing, so the file is seen as soon as the
    // save has renamed it into place.
    std::optional<double> shown, written;
    const auto deadline = sent + std::chrono::seconds(5);
    while ((!shown || !written) && Clock::now() < deadline) {
      t.settle(milliseconds(1));
      if (!shown && t.text(10, 3, 12) == "QUESTION: 21") shown = ms_between(sent, Clock::now());
      if (!written && answers_saved(folder.path) >= before + kBurstKeys)
        written = ms_between(sent, Clock::now());
    }
    if (!shown || !written) return {};
    screen.push_back(*shown);
    saved.push_back(*written);
    t.send(e2e::keys::kEsc);
    t.wait_exit();
  }
  return {median(screen), median(saved)};
}

// Score & Analysis and Explanation Mode starting on the same completed test.
bench::Start start_on_completed(const char* program, const char* title, const fs::path& course) {
  Folder folder(fs::temp_directory_path());
  copy_course(course, folder.path);
  std::ofstream(folder.path / "se_orq.dat") << "Robin Marsh\n1200\n1200\n4\n99\n"
                                            << std::string(75, '2');
  const e2e::Launch launch{.program = e2e::program(program), .folder = folder.path.string()};
  const std::string want = title;
  return bench::start_of(launch, [want](const e2e::Terminal& t) {
    return t.row_text(0).find(want) != std::string::npos && t.row_text(24) != "";
  });
}

// Wall time of a command run to its end, median of kBuildRuns; each run in a fresh folder.
double command_ms(const std::function<std::vector<std::string>(const fs::path&)>& command) {
  std::vector<double> times;
  for (int run = 0; run < kBuildRuns; ++run) {
    Folder folder(fs::current_path());
    std::vector<std::string> args = command(folder.path / "out");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto begin = Clock::now();
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    times.push_back(ms_between(begin, Clock::now()));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  }
  return median(times);
}

}  // namespace

int main() {
  const fs::path build = fs::path(e2e::program("")).parent_path().parent_path();
  const fs::path sample = build / "sample_course";
  std::printf("Measuring the programs beside their floors (about a minute)...\n");
  std::fflush(stdout);

  std::vector<bench::RecordedCell> screens;
  const Road ours = programs_road(sample, screens);
  const std::string screens_file =
      (fs::temp_directory_path() / ("orq_bench_road_" + std::to_string(::getpid()))).string();
  std::ofstream(screens_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(screens.data()),
             static_cast<std::streamsize>(screens.size() * sizeof(bench::RecordedCell)));
  const Road bare = client_road(e2e::program("bench_bare_client"), screens_file);
  const Road client = client_road(e2e::program("bench_orq_client"), screens_file);
  std::remove(screens_file.c_str());

  // The disk is the build folder's; tmpfs is the system's shared memory.
  const Burst disk = burst_in(build, sample);
  const Burst memory = fs::is_directory("/dev/shm") ? burst_in("/dev/shm", sample) : Burst{};

  const double esc = lone_esc_ms();
  const bench::Start analysis = start_on_completed("orq_es", "[Score & Analysis]", sample);
  const bench::Start explanation = start_on_completed("orq_ex", "[Explanation Mode]", sample);

  const fs::path source = ORQ_SOURCE_DIR "/courseware";
  const double course_build = command_ms([&](const fs::path& out) {
    return std::vector<std::string>{e2e::program("orq_course"), "build", source.string(),
                                    out.string()};
  });
  const double copy = command_ms([&](const fs::path& out) {
    return std::vector<std::string>{"cp", "-r", sample.string(), out.string()};
  });

  std::printf("\n%-52s %10s %10s %10s\n", "80 x 25, TERM=xterm-256color, one run", "ours", "floor",
              "client");
  row("first screen: bytes, Test Mode introduction (bare)", ours.first_screen, bare.first_screen,
      client.first_screen, "%.0f");
  row("introduction -> question 1: bytes (bare)", ours.to_question, bare.to_question,
      client.to_question, "%.0f");
  row("Esc at question 1 -> the menu: bytes (bare)", ours.to_menu, bare.to_menu, client.to_menu,
      "%.0f");
  row("lone Esc -> its key shown, median ms", esc, -1, -1, "%.2f");
  row("20 keys in a burst -> question 21 shown, ms (tmpfs)", disk.screen_ms, memory.screen_ms, -1,
      "%.2f");
  row("20 keys in a burst -> all 20 saved, ms (tmpfs)", disk.saved_ms, memory.saved_ms, -1, "%.2f");
  row("start-up, median ms: Score & Analysis (Explanation)", analysis.ms, explanation.ms, -1,
      "%.2f");
  row("peak RSS, MiB: Score & Analysis (Explanation)", analysis.rss_mib, explanation.rss_mib, -1,
      "%.2f");
  row("course build, median ms (cp -r of the built course)", course_build, copy, -1, "%.2f");
  return 0;
}

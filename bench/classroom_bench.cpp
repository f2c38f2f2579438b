// A class on one machine: students started at once through the launcher, each in a pseudo-terminal
// of their own (80 x 25, xterm-256color, under the same emulator the tests use) and a student
// folder of their own under one class folder, each in Test Mode with the clock shown, answering a
// question every few seconds for a minute. Beside one student alone it prints the answer step
// (key written to the next question on the emulator's screen), memory, CPU while idle, and whether
// every score file holds every answer at the end. It decides nothing, and it ends by itself: every
// wait has a timeout and a deadline ends the whole run, every process it started killed by pid.
//   classroom_bench [STUDENTS [SECONDS]]   (200 students answering for 60 s by default)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "tests/e2e/vterm_harness.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::ms_between;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kDefaultStudents = 200;
seconds answering_time{60};
constexpr seconds kIdle{10};
constexpr seconds kDeadline{420};  // the whole run, whatever happens
// Each student answers after a pause of 2 to 4 seconds; the one student alone answers more often,
// so that its figures rest on as many steps.
constexpr milliseconds kPauseMin{2000}, kPauseMax{4000};
constexpr milliseconds kAlonePause{750};
constexpr int kAloneAnswers = 40;
const milliseconds kStart{90000};  // start-up under load: the launcher, the logo, the menu

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The processes of /proc: pid and parent.
std::vector<std::pair<pid_t, pid_t>> process_table() {
  std::vector<std::pair<pid_t, pid_t>> table;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    table.emplace_back(std::stoi(name), parent);
  }
  return table;
}

// A process and everything it started, as the table has them.
std::vector<pid_t> tree_of(pid_t root, const std::vector<std::pair<pid_t, pid_t>>& table) {
  std::vector<pid_t> tree = {root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, parent] : table)
      if (parent == tree[i]) tree.push_back(pid);
  return tree;
}

// A process that has just ended has no such field: it adds nothing to the class's sums.
long long status_kib(pid_t pid, const char* file, const std::string& field) {
  return std::max(0LL, bench::proc_field(pid, file, field));
}

// Every pid this run started, so that the deadline can end them all.
std::mutex started_mutex;
std::set<pid_t> started_roots;

void kill_trees() {
  const auto table = process_table();
  std::lock_guard<std::mutex> lock(started_mutex);
  for (const pid_t root : started_roots)
    for (const pid_t pid : tree_of(root, table)) ::kill(pid, SIGKILL);
}

struct Student {
  fs::path folder;
  std::unique_ptr<e2e::Terminal> terminal;
  std::vector<double> steps_ms;
  int whole_at_sight = 0;  // steps whose whole question showed with its number
  std::string expected;    // the answer codes as the score file should hold them
  bool reached_test = false;
  bool ended = false;
  std::string trouble;
};

e2e::Launch student_launch(const fs::path& home, const fs::path& folder) {
  return {.program = e2e::program("orq-english"),
          .args = {"--student", folder.string()},
          .env = {"HOME=" + home.string()},
          .unset = {"ORQ_STUDENT_DIR", "XDG_DATA_HOME"}};
}

void start(Student& s, const fs::path& home) {
  s.terminal = std::make_unique<e2e::Terminal>(student_launch(home, s.folder));
  std::lock_guard<std::mutex> lock(started_mutex);
  started_roots.insert(s.terminal->pid());
}

// The title, the menu, Test Mode's opening help: to question 1 with the clock shown.
void to_test(Student& s) {
  e2e::Terminal& t = *s.terminal;
  if (!t.wait_for_text("<SPACE BAR> START", kStart)) {
    s.trouble = "no title screen";
    return;
  }
  t.send(e2e::keys::kSpace);
  if (!t.wait_for_text_at(0, 25, " ORQ ENGLISH MENU", kStart)) {
    s.trouble = "no menu";
    return;
  }
  t.send("b");
  if (!t.wait_for_text_at(0, 25, " ORQ ENGLISH - [Test Mode] ", kStart)) {
    s.trouble = "no Test Mode";
    return;
  }
  t.settle(milliseconds(300));
  t.send(e2e::keys::kSpace);
  if (!t.wait_for_text_at(10, 3, "QUESTION:  1", kStart)) {
    s.trouble = "no question 1";
    return;
  }
  s.reached_test = true;
}

// Rows 10 to 24, all that a new question changes but the clock's row.
std::string question_rows(const e2e::Terminal& t) {
  std::string rows;
  for (int r = 10; r < 25; ++r) rows += t.row_text(r) + "\n";
  return rows;
}

std::string question_label(int q) {
  char text[16];
  std::snprintf(text, sizeof text, "QUESTION: %2d", q);
  return text;
}

// One answer: the letter of choice ((q - 1) mod 4) + 1 in the question's letter set; the time from
// the key written to the next question shown.
bool answer(Student& s, int q) {
  e2e::Terminal& t = *s.terminal;
  const int code = (q - 1) % 4 + 1;
  const bool second_set = t.row_text(22).find(" F ") != std::string::npos;
  const char key = (second_set ? "fghj" : "abcd")[code - 1];
  const std::string next = question_label(q + 1);
  const auto sent = Clock::now();
  t.send(std::string(1, key));
  Clock::time_point shown{};
  std::string at_sight;  // the question's rows when its number first showed
  if (!t.wait_until(
          [&] {
            if (t.text(10, 3, 12) != next) return false;
            if (shown == Clock::time_point{}) {
              shown = Clock::now();
              at_sight = question_rows(t);
            }
            return true;
          },
          milliseconds(20000))) {
    s.trouble = "question " + std::to_string(q + 1) + " did not come:\n" + t.screen_dump();
    return false;
  }
  s.steps_ms.push_back(ms_between(sent, shown));
  // The step ends at the number only if the rest of the question came with it.
  if (question_rows(t) == at_sight) ++s.whole_at_sight;
  s.expected += static_cast<char>('0' + code);
  return true;
}

// Reads the terminal for a while without typing.
void pause_for(e2e::Terminal& t, milliseconds how_long) {
  t.wait_until([] { return false; }, how_long);
}

// Esc in Test Mode saves and goes back to the menu; Esc there ends the course.
void finish(Student& s) {
  e2e::Terminal& t = *s.terminal;
  t.send(e2e::keys::kEsc);
  if (!t.wait_for_text_at(0, 25, " ORQ ENGLISH MENU", milliseconds(30000))) {
    s.trouble = "no menu after Esc";
    return;
  }
  t.send(e2e::keys::kEsc);
  const std::optional<int> status = t.wait_exit(milliseconds(30000));
  s.ended = status && *status == 0;
  if (!s.ended) s.trouble = "the course did not end with 0";
}

bool score_holds_every_answer(const Student& s) {
  const std::string text = read_text(s.folder / "se_orq.dat");
  const std::size_t last = text.rfind('\n');
  if (last == std::string::npos) return false;
  const std::string answers = text.substr(last + 1);
  if (answers.size() < s.expected.size()) return false;
  if (answers.compare(0, s.expected.size(), s.expected) != 0) return false;
  return answers.find_first_not_of('0', s.expected.size()) == std::string::npos;
}

struct Usage {
  double rss_kib = 0;
  double pss_kib = 0;
  long long cpu_ns = 0;
  int processes = 0;
};

Usage usage_of(const std::vector<Student>& students) {
  const auto table = process_table();
  Usage u;
  for (const Student& s : students) {
    if (!s.terminal) continue;
    for (const pid_t pid : tree_of(s.terminal->pid(), table)) {
      u.rss_kib += static_cast<double>(status_kib(pid, "status", "VmRSS"));
      u.pss_kib += static_cast<double>(status_kib(pid, "smaps_rollup", "Pss"));
      u.cpu_ns += bench::cpu_ns(pid);
      ++u.processes;
    }
  }
  return u;
}

struct Figures {
  int students = 0;
  int reached = 0;
  int complete = 0;  // score files that hold every answer
  std::vector<double> steps_ms;
  int whole_at_sight = 0;
  Usage answering;                // memory sampled half-way through the answering
  double idle_cpu_ms_per_s = -1;  // per student
  double busy_cpu_ms_per_s = -1;  // per student, over the answering
  std::vector<std::string> trouble;
};

// A class of `count` students (1: the student alone), each in its own thread once started.
Figures run_class(int count, const fs::path& class_folder, const fs::path& home) {
  Figures f;
  f.students = count;
  std::vector<Student> students(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "student%03d", i + 1);
    students[i].folder = class_folder / name;
  }
  // The terminals are made from this thread, one after another, so that no student's program
  // inherits another's terminal half-made.
  for (Student& s : students) start(s, home);

  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop_answering{false}, stop_idling{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      Student& s = students[i];
      to_test(s);
      ++ready;
      while (!go) pause_for(*s.terminal, milliseconds(50));
      std::mt19937 random(static_cast<unsigned>(i) + 1);
      std::uniform_int_distribution<int> pause_ms(static_cast<int>(kPauseMin.count()),
                                                  static_cast<int>(kPauseMax.count()));
      int q = 1;
      while (s.reached_test && !stop_answering && q < 75 && (count > 1 || q <= kAloneAnswers)) {
        const milliseconds pause = count > 1 ? milliseconds(pause_ms(random)) : kAlonePause;
        pause_for(*s.terminal, pause);
        if (stop_answering || !answer(s, q)) break;
        ++q;
      }
      while (!stop_idling) pause_for(*s.terminal, milliseconds(50));
      if (s.reached_test) finish(s);
    });

  while (ready < count) std::this_thread::sleep_for(milliseconds(50));
  const Usage before = usage_of(students);
  const auto begin = Clock::now();
  go = true;
  const auto answering_for = count > 1 ? answering_time : kAlonePause * kAloneAnswers + seconds(5);
  std::this_thread::sleep_for(answering_for / 2);
  f.answering = usage_of(students);
  std::this_thread::sleep_for(answering_for - answering_for / 2);
  stop_answering = true;
  const Usage after_answering = usage_of(students);
  const double answering_s = std::chrono::duration<double>(Clock::now() - begin).count();
  // Let the last answers finish, then the idle stretch: clocks ticking, nobody typing.
  std::this_thread::sleep_for(seconds(3));
  const Usage idle_from = usage_of(students);
  std::this_thread::sleep_for(kIdle);
  const Usage idle_to = usage_of(students);
  stop_idling = true;
  for (std::thread& t : threads) t.join();

  for (Student& s : students) {
    if (s.reached_test) ++f.reached;
    f.steps_ms.insert(f.steps_ms.end(), s.steps_ms.begin(), s.steps_ms.end());
    f.whole_at_sight += s.whole_at_sight;
    if (s.ended && score_holds_every_answer(s)) ++f.complete;
    if (!s.trouble.empty()) f.trouble.push_back(s.folder.filename().string() + ": " + s.trouble);
    if (s.terminal) {
      // Whatever did not end of itself is ended now, every process of it by pid.
      if (s.terminal->running()) {
        for (const pid_t pid : tree_of(s.terminal->pid(), process_table())) ::kill(pid, SIGKILL);
      }
      std::lock_guard<std::mutex> lock(started_mutex);
      started_roots.erase(s.terminal->pid());
    }
    s.terminal.reset();
  }
  f.busy_cpu_ms_per_s =
      static_cast<double>(after_answering.cpu_ns - before.cpu_ns) / 1e6 / answering_s / count;
  f.idle_cpu_ms_per_s = static_cast<double>(idle_to.cpu_ns - idle_from.cpu_ns) / 1e6 /
                        std::chrono::duration<double>(kIdle).count() / count;
  return f;
}

void row(const char* what, double alone, double many, const char* format) {
  auto cell = [&](double v) {
    char text[32] = "-";
    if (v >= 0) std::snprintf(text, sizeof text, format, v);
    return std::string(text);
  };
  std::printf("%-56s %10s %12s\n", what, cell(alone).c_str(), cell(many).c_str());
}

std::string load_average() {
  std::string text = read_text("/proc/loadavg");
  return text.substr(0, text.find(' ', text.find(' ', text.find(' ') + 1) + 1));
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultStudents;
  if (argc > 2) answering_time = seconds(std::clamp(std::atoi(argv[2]), 5, 120));
  e2e::ScratchFolder scratch;
  const fs::path home = scratch.path() / "home";
  fs::create_directories(home);

  // The deadline: every process of the run is killed by pid and the run ends.
  std::thread([root = scratch.path()] {
    std::this_thread::sleep_for(kDeadline);
    std::fprintf(stderr, "classroom_bench: past its deadline of %lld s; stopped\n",
                 static_cast<long long>(kDeadline.count()));
    kill_trees();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    std::_Exit(1);
  }).detach();

  const std::string load_before = load_average();
  std::printf("Measuring one student, then %d at once (about three minutes)...\n", count);
  std::fflush(stdout);
  const fs::path alone_class = scratch.path() / "alone";
  const fs::path class_folder = scratch.path() / "class";
  fs::create_directories(alone_class);
  fs::create_directories(class_folder);
  const Figures alone = run_class(1, alone_class, home);
  const Figures many = run_class(count, class_folder, home);

  std::printf("\nMachine: %u cores, load average before the run %s, after %s\n",
              std::thread::hardware_concurrency(), load_before.c_str(), load_average().c_str());
  char many_head[32];
  std::snprintf(many_head, sizeof many_head, "%d at once", count);
  std::printf("%-56s %10s %12s\n", "Test Mode, clock shown, started by orq-english", "alone",
              many_head);
  row("students that reached question 1", alone.reached, many.reached, "%.0f");
  row("answer steps measured", static_cast<double>(alone.steps_ms.size()),
      static_cast<double>(many.steps_ms.size()), "%.0f");
  row("  of them whole when the question's number showed", alone.whole_at_sight,
      many.whole_at_sight, "%.0f");
  row("answer step, key to the next question shown: median (ms)", percentile(alone.steps_ms, 0.5),
      percentile(many.steps_ms, 0.5), "%.2f");
  row("answer step, 99th percentile (ms)", percentile(alone.steps_ms, 0.99),
      percentile(many.steps_ms, 0.99), "%.2f");
  row("answer step, slowest (ms)", percentile(alone.steps_ms, 1), percentile(many.steps_ms, 1),
      "%.2f");
  row("memory, all students: resident (MiB)", alone.answering.rss_kib / 1024,
      many.answering.rss_kib / 1024, "%.1f");
  row("memory, all students: proportional share, PSS (MiB)", alone.answering.pss_kib / 1024,
      many.answering.pss_kib / 1024, "%.1f");
  row("memory per student: resident (MiB)", alone.answering.rss_kib / 1024 / alone.students,
      many.answering.rss_kib / 1024 / many.students, "%.2f");
  row("memory per student: PSS (MiB)", alone.answering.pss_kib / 1024 / alone.students,
      many.answering.pss_kib / 1024 / many.students, "%.2f");
  row("processes per student (launcher, menu, Test Mode)",
      static_cast<double>(alone.answering.processes) / alone.students,
      static_cast<double>(many.answering.processes) / many.students, "%.1f");
  row("CPU per idle student, clock shown (ms per s)", alone.idle_cpu_ms_per_s,
      many.idle_cpu_ms_per_s, "%.3f");
  row("CPU per student while answering (ms per s)", alone.busy_cpu_ms_per_s, many.busy_cpu_ms_per_s,
      "%.3f");
  row("score files holding every answer at the end", alone.complete, many.complete, "%.0f");
  std::printf(
      "(alone: an answer every %lld ms, %d answers; at once: each every %lld to %lld ms for %lld "
      "s)\n",
      static_cast<long long>(kAlonePause.count()), kAloneAnswers,
      static_cast<long long>(kPauseMin.count()), static_cast<long long>(kPauseMax.count()),
      static_cast<long long>(answering_time.count()));
  for (const Figures* f : {&alone, &many})
    for (const std::string& t : f->trouble) std::printf("  trouble: %s\n", t.c_str());
  return 0;
}

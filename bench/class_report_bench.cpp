// The class report over generated classes of 1,000 to 10,000 student folders: the wall time of
// the whole program (median of five runs), the processor time it used (user and system, which a
// busy machine disturbs less than the wall time) and its peak resident memory, so that one sees
// the time grow in step with the class and the memory stay nearly flat: the outputs are streamed,
// and a student is held only as a small row for sorting.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = 0;
  double cpu_seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

Run run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kib = usage.ru_maxrss;
  const auto secs = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  r.cpu_seconds = secs(usage.ru_utime) + secs(usage.ru_stime);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The folder of student i. Built by appending: "s" + std::to_string(i) sets off a false -Wrestrict
// in GCC 12's optimised build.
std::string student_folder(int i) {
  std::string name = "s";
  name += std::to_string(i);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe").parent_path();
  const std::string program = (self / "orq_class_report").string();
  const fs::path root =
      fs::temp_directory_path() / ("orq_report_bench_" + std::to_string(::getpid()));
  fs::create_directories(root / "course");
  std::string keys, topics;
  for (int q = 1; q <= 75; ++q) {
    keys += static_cast<char>('1' + q % 4);
    topics += static_cast<char>('1' + (q - 1) % 6);
  }
  std::ofstream(root / "course" / "oe_orq.dat") << "ORQ ENGLISH ITEMS\n" << keys << topics << "\n";

  std::vector<int> sizes = {1000, 10000};
  if (argc > 1) sizes = {std::atoi(argv[1])};
  std::mt19937 random(7);
  std::printf("%-10s %12s %12s %14s\n", "students", "median s", "cpu s", "peak RSS KiB");
  int made = 0;
  for (const int n : sizes) {
    for (; made < n; ++made) {
      const fs::path dir = root / student_folder(made);
      fs::create_directories(dir);
      std::string answers(75, '0');
      for (char& c : answers) c = "012349"[random() % 6];
      char head[64];
      std::snprintf(head, sizeof head, "Student %d\n%04d\n%04d\n4\n99\n", made,
                    static_cast<int>(random() % 2700), 0);
      std::ofstream(dir / "se_orq.dat") << head << answers;
    }
    std::vector<std::string> args = {program, (root / "course").string()};
    for (int i = 0; i < n; ++i) args.push_back((root / student_folder(i)).string());
    args.push_back("-o");
    args.push_back((root / "out").string());
    std::vector<Run> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(run(args));
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    long peak = 0;
    for (const Run& r : runs) peak = std::max(peak, r.peak_kib);
    std::printf("%-10d %12.3f %12.3f %14ld%s\n", n, runs[2].seconds, runs[2].cpu_seconds, peak,
                runs[2].status == 0 ? "" : "  (the report failed)");
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

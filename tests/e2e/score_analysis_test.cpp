// Score & Analysis end to end in a real terminal emulator: the analysis screen of a known score
// file with no printer to be had, and printing through a print server of the test's own (private
// configuration, socket, spool and log in a scratch folder; a queue whose device writes each job
// into a file), compared byte for byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/vterm_harness.h"
#include "tests/fixtures/analysis_items.h"
#include "tests/fixtures/small_course.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string item_table() {
  return analysis_items::item_file(analysis_items::keys() + analysis_items::topics() + "\n");
}
// The student has questions 1 to 50 right.
std::string answers() {
  std::string a;
  for (int q = 1; q <= 75; ++q) a += q <= 50 ? static_cast<char>('1' + q % 4) : '9';
  return a;
}

void write_course(const e2e::ScratchFolder& folder) {
  folder.write("orq_es.hlp", small_course::help_file());
  folder.write("oe_orq.dat", item_table());
  folder.write("se_orq.dat", small_course::score_file("Robin Marsh", 1500, 4, answers()));
}

// Whether window 9 (screen rows 19 to 23, columns 25 to 55) is gone.
bool window9_gone(const e2e::Terminal& t) {
  return t.text(20, 25, 31).find_first_not_of(' ') == std::string::npos;
}

void open_analysis(e2e::Terminal& t) {
  ASSERT_TRUE(t.wait_for_text("Welcome to the test")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_for_text_at(23, 1, "<ESC> EXIT :  <F9> PRINT")) << t.screen_dump();
}

TEST(ScoreAnalysisE2e, TheAnalysisOfAKnownFileAndNoPrinter) {
  e2e::ScratchFolder folder;
  write_course(folder);
  const std::string before = folder.read("se_orq.dat");
  // A print server that is not there: no destination at all.
  e2e::Terminal t({.program = e2e::program("orq_es"),
                   .folder = folder.path().string(),
                   .env = {"CUPS_SERVER=" + (folder.path() / "no-server.sock").string(),
                           "HOME=" + folder.path().string()},
                   .unset = {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER"}});
  open_analysis(t);
  EXPECT_EQ(t.text(0, 22, 34), " ORQ ENGLISH - [Score & Analysis] ");
  EXPECT_EQ(t.text(1, 2, 20), "STUDENT:  Robin Mars");
  EXPECT_EQ(t.text(4, 12, 26), "Questions Correct   =   50");
  EXPECT_EQ(t.text(6, 12, 28), "Percent Correct     =   66.7");
  EXPECT_EQ(t.text(10, 1, 61), "  Rhetorical Skills                   37        12       32.4");
  EXPECT_EQ(t.text(16, 1, 61), "  Strategy                            16        12       75.0");
  EXPECT_EQ(e2e::pc_colour(t.cell(16, 40).fg), 3) << "figures are cyan";

  t.send(e2e::keys::kF9);
  ASSERT_TRUE(t.wait_for_text_at(21, 28, " PRINTER NOT SELECTED")) << t.screen_dump();
  EXPECT_EQ(t.text(22, 28, 23), "<Space Bar to Continue>");
  EXPECT_EQ(e2e::pc_colour(t.cell(21, 29).fg), 4) << "the message is red";
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_until([&] { return window9_gone(t); })) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
  EXPECT_EQ(folder.read("se_orq.dat"), before);
}

// A print server that takes connections and never answers (a stopped or hung server) holds the
// student for a few seconds at most, and never reads as a job sent.
TEST(ScoreAnalysisE2e, APrintServerThatNeverAnswersIsGivenUp) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(server, 8), 0);
  ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<int> taken;  // held open, unanswered, until the end
  const auto take_connections = [&] {
    for (int fd; (fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
      taken.push_back(fd);
  };

  e2e::ScratchFolder folder;
  write_course(folder);
  e2e::Terminal t({.program = e2e::program("orq_es"),
                   .folder = folder.path().string(),
                   .env = {"CUPS_SERVER=127.0.0.1:" + std::to_string(ntohs(address.sin_port)),
                           "HOME=" + folder.path().string(), "LPDEST=orq"},
                   .unset = {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER"}});
  open_analysis(t);
  const auto pressed = std::chrono::steady_clock::now();
  t.send(e2e::keys::kF9);
  const bool gave_up = t.wait_until(
      [&] {
        take_connections();
        return t.text(21, 28, 21) == " PRINTER NOT SELECTED" ||
               t.text(21, 28, 18) == "   PRINTING FAILED";
      },
      milliseconds(20000));
  const auto waited = std::chrono::steady_clock::now() - pressed;
  EXPECT_FALSE(taken.empty()) << "the program never reached the server";
  ASSERT_TRUE(gave_up) << t.screen_dump();
  EXPECT_LT(waited, std::chrono::seconds(10));
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_until([&] { return window9_gone(t); })) << t.screen_dump();
  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);
  for (const int fd : taken) ::close(fd);
  ::close(server);
}

// --- A print server of the test's own.

std::string find_tool(const std::string& name) {
  std::vector<std::string> dirs = {"/usr/sbin", "/sbin", "/usr/local/sbin"};
  if (const char* path = std::getenv("PATH")) {
    std::string p = path;
    for (std::size_t start = 0; start <= p.size();) {
      const std::size_t end = std::min(p.find(':', start), p.size());
      dirs.push_back(p.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& d : dirs) {
    const fs::path candidate = fs::path(d) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The job files the capture device has finished, by name.
std::vector<fs::path> jobs_in(const fs::path& dir) {
  std::vector<fs::path> jobs;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("job-", 0) == 0) jobs.push_back(e.path());
  std::sort(jobs.begin(), jobs.end());
  return jobs;
}

// cupsd in the foreground with everything under one scratch folder; stopped by its own pid when
// the object goes, whatever the test's result.
class PrivateCupsd {
 public:
  explicit PrivateCupsd(const fs::path& root) : root_(root) {}
  ~PrivateCupsd() { stop(); }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  std::string socket() const { return (root_ / "run" / "cups.sock").string(); }
  fs::path capture_dir(const std::string& queue) const { return root_ / "out" / queue; }
  std::string log() const { return read_file(root_ / "log" / "error_log"); }

  // Empty when the server runs; else why it could not be started.
  std::string start() {
    const std::string cupsd = find_tool("cupsd");
    if (cupsd.empty()) return "cupsd is not installed";
    for (const char* tool :
         {"lpadmin", "cupsdisable", "cupsenable", "cupsreject", "cupsaccept", "lp", "lpstat"})
      if (find_tool(tool).empty()) return std::string(tool) + " is not installed";
    std::string daemon_dir;
    for (const char* d : {"/usr/lib/cups/daemon", "/usr/libexec/cups/daemon"})
      if (fs::exists(fs::path(d) / "cups-exec")) daemon_dir = d;
    if (daemon_dir.empty()) return "the print server's cups-exec is not installed";

    for (const char* d :
         {"conf", "spool/tmp", "cache", "state", "log", "run", "bin/backend", "out"})
      fs::create_directories(root_ / d);
    fs::create_symlink(daemon_dir, root_ / "bin" / "daemon");
    // The capture device: each job into out/<queue>/job-<id>, whole or not at all. While a file
    // named "hold" lies in the queue's folder the job stays printing, so the queue reads busy.
    const fs::path backend = root_ / "bin" / "backend" / "capture";
    std::ofstream(backend)
        << "#!/bin/sh\n"
           "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; "
           "exit 0; fi\n"
           "dir=\"${DEVICE_URI#capture:}\"\n"
           "while [ -e \"$dir/hold\" ]; do sleep 0.1; done\n"
           "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$dir/.job-$1\" "
           "|| exit 1\n"
           "mv \"$dir/.job-$1\" \"$dir/job-$1\"\n";
    // Run as the server's own user (a root server runs a backend of mode 0700 as root).
    fs::permissions(backend, fs::perms::owner_all, fs::perm_options::replace);

    const std::string r = root_.string();
    std::ofstream(root_ / "conf" / "cups-files.conf")
        << "ServerRoot " << r << "/conf\nServerBin " << r << "/bin\nRequestRoot " << r
        << "/spool\nTempDir " << r << "/spool/tmp\nCacheDir " << r << "/cache\nStateDir " << r
        << "/state\nErrorLog " << r << "/log/error_log\nAccessLog " << r
        << "/log/access_log\nPageLog " << r << "/log/page_log\nFileDevice No\n";
    std::ofstream(root_ / "conf" / "cupsd.conf")
        << "Listen " << socket() << "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
        << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";

    const std::string conf = (root_ / "conf" / "cupsd.conf").string();
    const std::string files = (root_ / "conf" / "cups-files.conf").string();
    std::vector<std::string> args = {cupsd, "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test killed from outside (a timeout) takes its server with it.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::execv(cupsd.c_str(), argv.data());
      ::_exit(127);
    }
    if (pid_ < 0) {
      pid_ = -1;
      return "cupsd could not be started";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(socket()) && run({"lpstat", "-r"}).status == 0) return {};
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "cupsd ended at start-up: " + log();
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
    return "cupsd did not answer within 10 s: " + log();
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // A client tool against this server only.
  e2e::PipeRun run(const std::vector<std::string>& command) const {
    e2e::Launch launch{.program = find_tool(command[0]),
                       .args = std::vector<std::string>(command.begin() + 1, command.end()),
                       .env = client_env(),
                       .unset = {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER"}};
    launch.term.clear();
    return e2e::run_without_terminal(launch, "", milliseconds(10000));
  }
  std::vector<std::string> client_env() const {
    return {"CUPS_SERVER=" + socket(), "HOME=" + root_.string()};
  }

  // A raw queue on the capture device.
  bool add_queue(const std::string& queue) const {
    fs::create_directories(capture_dir(queue));
    return run({"lpadmin", "-p", queue, "-v", "capture:" + capture_dir(queue).string(), "-E"})
               .status == 0;
  }

 private:
  fs::path root_;
  pid_t pid_ = -1;
};

std::string user_name() {
  const struct passwd* pw = ::getpwuid(::geteuid());
  return pw != nullptr ? pw->pw_name : "root";
}

// Waits until the queue's capture folder holds this many finished jobs.
bool wait_for_jobs(const fs::path& dir, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    if (jobs_in(dir).size() >= count) return true;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

TEST(ScoreAnalysisE2e, PrintsThroughARealPrintServer) {
  e2e::ScratchFolder server_folder;
  PrivateCupsd cupsd(server_folder.path());
  if (const std::string why = cupsd.start(); !why.empty())
    GTEST_SKIP() << "no print server for this test: " << why;
  // The server's default is another queue; LPDEST chooses "orq", as it does for every client.
  ASSERT_TRUE(cupsd.add_queue("orq")) << cupsd.log();
  ASSERT_TRUE(cupsd.add_queue("other")) << cupsd.log();
  ASSERT_EQ(cupsd.run({"lpadmin", "-d", "other"}).status, 0);
  const fs::path out = cupsd.capture_dir("orq");

  e2e::ScratchFolder folder;
  write_course(folder);
  std::vector<std::string> env = cupsd.client_env();
  env.push_back("LPDEST=orq");
  e2e::Terminal t({.program = e2e::program("orq_es"),
                   .folder = folder.path().string(),
                   .env = env,
                   .unset = {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER"}});
  open_analysis(t);

  // Two prints: two jobs, each the report byte for byte; the screen comes back after each.
  for (std::size_t n = 1; n <= 2; ++n) {
    t.send(e2e::keys::kF9);
    ASSERT_TRUE(wait_for_jobs(out, n)) << t.screen_dump() << cupsd.log();
    ASSERT_TRUE(t.wait_until([&] { return window9_gone(t); })) << t.screen_dump();
  }
  const std::vector<fs::path> jobs = jobs_in(out);
  ASSERT_EQ(jobs.size(), 2u);
  for (const fs::path& job : jobs)
    EXPECT_EQ(read_file(job), analysis_items::fifty_right_report("Robin Marsh")) << job;
  EXPECT_TRUE(jobs_in(cupsd.capture_dir("other")).empty());
  const e2e::PipeRun listed = cupsd.run({"lpstat", "-W", "completed", "-o", "orq"});
  EXPECT_NE(listed.out.find("orq-1"), std::string::npos) << listed.out;

  // What the queue's state makes of F9: the message until Space, and nothing printed.
  struct Step {
    const char* what;
    std::vector<std::vector<std::string>> before, after;
    const char* message;
  };
  const std::vector<Step> steps = {
      {"stopped queue", {{"cupsdisable", "orq"}}, {{"cupsenable", "orq"}}, " PRINTER NOT SELECTED"},
      {"queue refusing jobs",
       {{"cupsreject", "orq"}},
       {{"cupsaccept", "orq"}},
       " PRINTER NOT SELECTED"},
      {"job refused by the server",
       {{"lpadmin", "-p", "orq", "-u", "deny:" + user_name()}},
       {{"lpadmin", "-p", "orq", "-u", "allow:all"}},
       "   PRINTING FAILED"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (const auto& c : s.before) ASSERT_EQ(cupsd.run(c).status, 0) << c[0];
    t.send(e2e::keys::kF9);
    ASSERT_TRUE(t.wait_for_text_at(21, 28, s.message)) << t.screen_dump();
    EXPECT_EQ(t.text(22, 28, 23), "<Space Bar to Continue>");
    t.send(e2e::keys::kSpace);
    ASSERT_TRUE(t.wait_until([&] { return window9_gone(t); })) << t.screen_dump();
    for (const auto& c : s.after) ASSERT_EQ(cupsd.run(c).status, 0) << c[0];
  }

  // A queue printing another job is busy.
  std::ofstream(out / "hold") << "";
  ASSERT_EQ(cupsd
                .run({"lp", "-d", "orq", "-o", "document-format=text/plain",
                      (folder.path() / "oe_orq.dat").string()})
                .status,
            0);
  const auto printing = [&] {
    return cupsd.run({"lpstat", "-p", "orq"}).out.find("now printing") != std::string::npos;
  };
  for (int i = 0; i < 100 && !printing(); ++i) std::this_thread::sleep_for(milliseconds(50));
  ASSERT_TRUE(printing()) << cupsd.run({"lpstat", "-p", "orq"}).out;
  t.send(e2e::keys::kF9);
  ASSERT_TRUE(t.wait_for_text_at(21, 28, "     PRINTER BUSY")) << t.screen_dump();
  t.send(e2e::keys::kSpace);
  ASSERT_TRUE(t.wait_until([&] { return window9_gone(t); })) << t.screen_dump();
  fs::remove(out / "hold");
  ASSERT_TRUE(wait_for_jobs(out, 3)) << cupsd.log();
  EXPECT_EQ(jobs_in(out).size(), 3u) << "only the other job was printed";

  t.send(e2e::keys::kEsc);
  EXPECT_EQ(t.wait_exit(), 157);

  // Without the print service's library (here, one that does not load), the queue that works is
  // a printer not selected, and the program goes on.
  e2e::ScratchFolder no_library;
  no_library.write("libcups.so.2", "");
  env.push_back("LD_LIBRARY_PATH=" + no_library.path().string());
  e2e::Terminal u({.program = e2e::program("orq_es"),
                   .folder = folder.path().string(),
                   .env = env,
                   .unset = {"CUPS_SERVER", "HOME", "LPDEST", "PRINTER", "LD_LIBRARY_PATH"}});
  open_analysis(u);
  u.send(e2e::keys::kF9);
  ASSERT_TRUE(u.wait_for_text_at(21, 28, " PRINTER NOT SELECTED")) << u.screen_dump();
  u.send(e2e::keys::kSpace);
  ASSERT_TRUE(u.wait_until([&] { return window9_gone(u); })) << u.screen_dump();
  u.send(e2e::keys::kEsc);
  EXPECT_EQ(u.wait_exit(), 157);
  EXPECT_EQ(jobs_in(out).size(), 3u);
}

}  // namespace

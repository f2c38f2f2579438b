// The class report's HTML page opened in a real headless browser: the page the browser builds
// holds the three tables with their rows and bar charts, and a name with markup in it stays text.
// Skipped, saying so, where no browser can be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/vterm_harness.h"
#include "tests/fixtures/small_course.h"

namespace {

namespace fs = std::filesystem;

std::string find_browser() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/snap/bin"})
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path p = fs::path(dir) / name;
      if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
  return {};
}

// How often `needle` stands in `text`.
int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++n;
  return n;
}

// The browser with a profile of its own, nothing fetched or updated, no sandbox only for root
// (which the sandbox refuses).
e2e::PipeRun browse(const std::string& browser, const fs::path& profile,
                    std::vector<std::string> args) {
  std::vector<std::string> all = {"--headless",
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + profile.string()};
  if (::geteuid() == 0) all.push_back("--no-sandbox");
  all.insert(all.end(), args.begin(), args.end());
  e2e::Launch launch{
      .program = browser, .args = all, .env = {"HOME=" + profile.string()}, .unset = {"HOME"}};
  launch.term.clear();
  return e2e::run_without_terminal(launch, "", std::chrono::milliseconds(60000));
}

TEST(ClassReportE2e, TheBrowserShowsTheTablesAndCharts) {
  const std::string browser = find_browser();
  if (browser.empty()) GTEST_SKIP() << "no headless browser (chromium) installed for this test";

  e2e::ScratchFolder folder;
  const fs::path course = folder.path() / "course";
  fs::create_directories(course);
  std::string keys, topics;
  for (int q = 1; q <= 75; ++q) {
    keys += static_cast<char>('1' + q % 4);
    topics += static_cast<char>('1' + (q - 1) % 6);
  }
  std::ofstream(course / "oe_orq.dat") << "ORQ ENGLISH ITEMS\n" << keys << topics << "\n";
  std::vector<std::string> args = {e2e::program("orq_class_report"), course.string()};
  for (int s = 0; s < 6; ++s) {
    const fs::path dir = folder.path() / ("student" + std::to_string(s));
    fs::create_directories(dir);
    std::string answers = keys;
    for (int q = 0; q < 12 * s && q < 75; ++q) answers[q] = '9';
    const std::string name = s == 0 ? "<b>Bold</b> & \"co\"" : "Student " + std::to_string(s);
    std::ofstream(dir / "se_orq.dat") << small_course::score_file(name, 2000, 4, answers);
    args.push_back(dir.string());
  }
  const fs::path out = folder.path() / "out";
  args.push_back("-o");
  args.push_back(out.string());
  e2e::Launch report{.program = args[0], .args = {args.begin() + 1, args.end()}};
  report.term.clear();
  const e2e::PipeRun made = e2e::run_without_terminal(report);
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  const fs::path profile = folder.path() / "profile";
  fs::create_directories(profile);
  const std::string page = "file://" + (out / "class_report.html").string();
  const e2e::PipeRun dom = browse(browser, profile, {"--dump-dom", page});
  ASSERT_EQ(dom.status, 0) << dom.err;
  const std::string& d = dom.out;
  ASSERT_NE(d.find("<table id=\"students\">"), std::string::npos) << d.substr(0, 2000);
  ASSERT_NE(d.find("<table id=\"topics\">"), std::string::npos);
  ASSERT_NE(d.find("<table id=\"items\">"), std::string::npos);
  // 1 heading row in each table, 6 students, 6 topics, 75 questions.
  EXPECT_EQ(count(d, "<tr>"), 3 + 6 + 6 + 75);
  // One bar per topic and one per question, each drawn with its rectangles.
  EXPECT_EQ(count(d, "<svg class=\"bar\""), 6 + 75);
  EXPECT_GE(count(d, "<rect"), 2 * 6 + 75);
  // The name is text in its cell: the browser made no element of it.
  EXPECT_NE(d.find("&lt;b&gt;Bold&lt;/b&gt; &amp; \"co\""), std::string::npos);
  EXPECT_EQ(d.find("<b>Bold</b>"), std::string::npos);

  const fs::path shot = folder.path() / "page.png";
  const e2e::PipeRun picture =
      browse(browser, profile, {"--window-size=1200,1600", "--screenshot=" + shot.string(), page});
  ASSERT_EQ(picture.status, 0) << picture.err;
  std::ifstream png(shot, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(png), {});
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_GT(bytes.size(), 20000u) << "a page of tables and charts, not a blank one";
}

}  // namespace

// The class report's HTML page opened in a real headless browser: the page the browser builds
// holds its tables with their rows and bar charts, a name with markup in it stays text, the wide
// tables fit a 1280-pixel window and the page prints on A4. Skipped, saying so, where no browser
// can be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
    // Folder names as long as a teacher's paths get.
    const fs::path dir =
        folder.path() / ("class_of_spring_term_group_b_student_number_" + std::to_string(s));
    fs::create_directories(dir);
    std::string answers = keys;
    for (int q = 0; q < 12 * s && q < 75; ++q) answers[q] = '9';
    const std::string name = s == 0 ? "<b>Bold</b> & \"co\"" : "Student " + std::to_string(s);
    std::ofstream(dir / "se_orq.dat") << small_course::score_file(name, 2000, 4, answers);
    args.push_back(dir.string());
  }
  const fs::path tutorial = folder.path() / "tutorial";
  fs::create_directories(tutorial);
  std::ofstream(tutorial / "se_orq.dat")
      << small_course::score_file("Tess", 2700, 5, keys.substr(0, 20) + std::string(65, '0'));
  args.push_back(tutorial.string());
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
  // Each table with its heading rows and one row per topic, student or question.
  const std::vector<std::pair<std::string, int>> tables = {
      {"summary", 8},        {"topics", 1 + 6},    {"students", 1 + 7}, {"items", 1 + 75},
      {"responses", 2 + 75}, {"tutorial", 1 + 75}, {"grid", 2 + 7},
  };
  for (const auto& [id, rows] : tables) {
    SCOPED_TRACE(id);
    const std::size_t at = d.find("<table id=\"" + id + "\">");
    ASSERT_NE(at, std::string::npos) << d.substr(0, 2000);
    const std::size_t end = d.find("</table>", at);
    EXPECT_EQ(count(d.substr(at, end - at), "<tr>"), rows);
  }
  EXPECT_NE(d.find("<svg id=\"histogram\""), std::string::npos);
  // One bar per topic and one per question, each drawn with its rectangles.
  EXPECT_EQ(count(d, "<svg class=\"bar\""), 6 + 75);
  EXPECT_GE(count(d, "<rect"), 2 * 6 + 75);
  // The name is text in its cell: the browser made no element of it.
  EXPECT_NE(d.find("&lt;b&gt;Bold&lt;/b&gt; &amp; \"co\""), std::string::npos);
  EXPECT_EQ(d.find("<b>Bold</b>"), std::string::npos);

  // The page in a 1280-pixel window: the wide tables end inside it, and nothing scrolls sideways.
  const fs::path frame = folder.path() / "frame.html";
  std::ofstream(frame)
      << "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" src=\"" << page
      << "\" style=\"width:1280px;height:900px;border:0\"></iframe><script>"
         "document.getElementById('f').onload=function(){var d=this.contentDocument,o=[];"
         "['students','grid','items','responses'].forEach(function(id){o.push(id+'='+Math.ceil("
         "d.getElementById(id).getBoundingClientRect().right))});"
         "o.push('page='+d.documentElement.scrollWidth);var p=document.createElement('pre');"
         "p.id='widths';p.textContent=o.join(' ');document.body.appendChild(p)};</script>"
         "</body></html>";
  const e2e::PipeRun measured =
      browse(browser, profile,
             {"--allow-file-access-from-files", "--virtual-time-budget=5000", "--dump-dom",
              "file://" + frame.string()});
  ASSERT_EQ(measured.status, 0) << measured.err;
  const std::size_t widths = measured.out.find("<pre id=\"widths\">");
  ASSERT_NE(widths, std::string::npos) << measured.out.substr(0, 2000);
  std::istringstream figures(
      measured.out.substr(widths + 17, measured.out.find('<', widths + 17) - widths - 17));
  for (std::string figure; figures >> figure;) {
    SCOPED_TRACE(figure);
    const int width = std::stoi(figure.substr(figure.find('=') + 1));
    EXPECT_GT(width, 300);
    EXPECT_LE(width, 1280);
  }

  // Printed, the page is A4 in landscape (842 x 595 points).
  const fs::path pdf = folder.path() / "page.pdf";
  const e2e::PipeRun printed =
      browse(browser, profile, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string(), page});
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::ifstream pdf_file(pdf, std::ios::binary);
  const std::string pdf_bytes(std::istreambuf_iterator<char>(pdf_file), {});
  const std::size_t box = pdf_bytes.find("/MediaBox [0 0 ");
  ASSERT_NE(box, std::string::npos);
  EXPECT_EQ(pdf_bytes.substr(box + 15, 6), "841.91") << pdf_bytes.substr(box, 40);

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

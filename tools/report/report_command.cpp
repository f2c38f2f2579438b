// The command line of the class report: the course, the students' folders and where the files go.
#include <sys/stat.h>

#include <map>
#include <ostream>
#include <system_error>
#include <utility>

#include "platform/file_store.h"
#include "report/class_report.h"

namespace class_report {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "usage: orq_class_report COURSE FOLDER... [-o OUT]\n";
constexpr const char* kHelp =
    "Reads the score file of each student FOLDER against the item table and question banks of\n"
    "the course folder COURSE, and writes into OUT (by default the current folder):\n"
    "  students.csv       one row per student: mode, counts, percent, time used, per group and "
    "topic\n"
    "  topics.csv         the class per topic\n"
    "  items.csv          per question: the share of each choice, facility, discrimination, flags\n"
    "  class_report.html  the three tables with bar charts, on one page\n"
    "A folder whose score file is missing or broken is listed as FOLDER: MESSAGE and left out.\n"
    "A folder named twice, by any path, is counted once.\n"
    "Nothing is written into a student folder.\n"
    "\n"
    "Exit status: 0 every folder read, 1 some folder not read or the course unreadable, 2 a usage\n"
    "error.\n";

int usage_error(std::ostream& err, const std::string& why) {
  err << "orq_class_report: " << why << "\n" << kUsage;
  return 2;
}

// Whether `inner` is `outer` or lies inside it, on the disk as it stands.
bool within(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  const fs::path b = fs::weakly_canonical(outer, ec);
  if (ec) return false;
  auto i = a.begin();
  for (auto o = b.begin(); o != b.end(); ++o, ++i)
    if (i == a.end() || *i != *o) return *o == "" && std::next(o) == b.end();
  return true;
}

}  // namespace

int run_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && args[0] == "--help") {
    out << kUsage << "\n" << kHelp;
    return 0;
  }
  std::vector<std::string> operands;
  std::string out_dir = ".";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 == args.size()) return usage_error(err, "-o needs a folder");
      out_dir = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return usage_error(err, "unknown option " + args[i]);
    } else {
      operands.push_back(args[i]);
    }
  }
  if (operands.size() < 2)
    return usage_error(err, "a course folder and student folders are needed");
  for (std::size_t i = 1; i < operands.size(); ++i)
    if (within(out_dir, operands[i]))
      return usage_error(err, "the report would be written into the student folder " + operands[i]);

  ClassReport report;
  if (const std::optional<std::string> why = load_course(report, operands[0])) {
    out << *why << "\n";
    return 1;
  }
  // A folder named twice (or by two paths, through a link) is one student: counted once.
  std::map<std::pair<dev_t, ino_t>, std::string> seen;
  for (std::size_t i = 1; i < operands.size(); ++i) {
    struct stat st {};
    if (::stat(operands[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      const auto [first, fresh] = seen.try_emplace({st.st_dev, st.st_ino}, operands[i]);
      if (!fresh) {
        err << "orq_class_report: " << operands[i] << ": the same folder as " << first->second
            << "; counted once\n";
        continue;
      }
    }
    add_student(report, operands[i]);
  }
  for (const std::string& note : report.notes) out << note << "\n";
  for (const FolderError& e : report.errors) out << e.folder << ": " << e.message << "\n";

  std::error_code ec;
  fs::create_directories(out_dir, ec);
  // One file at a time, so that only one of them is held in memory.
  using Maker = std::string (*)(const ClassReport&);
  const std::pair<const char*, Maker> files[] = {
      {"students.csv", students_csv},
      {"topics.csv", topics_csv},
      {"items.csv", items_csv},
      {"class_report.html", report_html},
  };
  for (const auto& [name, make] : files) {
    const std::string path = (fs::path(out_dir) / name).string();
    if (platform::replace_file(path.c_str(), make(report)) != platform::StoreResult::kStored) {
      out << path << ": cannot be written\n";
      return 1;
    }
  }
  return report.errors.empty() ? 0 : 1;
}

}  // namespace class_report
